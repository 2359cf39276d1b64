/*
 * Adds a name, origin, catalog ID and creation date to the edit attributes inherited from
 * VideoEditRow, using the same keyed accessors as MirvokVideo.
 */
#pragma once

#include <memory>
#include <vector>

#include "Model/VideoEditRow.h"
#include "platform/coredata/FetchRequest.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

// Declared only, because folders() merely returns pointers to it; callers that use a folder
// include EditFolder.h.
class EditFolder;

// One saved video edit.
class MirvokVideoPreset : public VideoEditRow {
 public:
  using VideoEditRow::VideoEditRow;
  static std::shared_ptr<MirvokVideoPreset> make(
      const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("MirvokVideoPreset"); }

  std::optional<std::string> presetName() const { return stringValue("presetName"); }
  void setPresetName(const std::optional<std::string>& v) { setString("presetName", v); }
  // Selects the list a preset appears in: "link" for fetchLinkPresets, "own" or nil for
  // fetchOwnPresets.
  std::optional<std::string> source() const { return stringValue("source"); }
  void setSource(const std::optional<std::string>& v) { setString("source", v); }
  std::optional<std::string> catalogID() const { return stringValue("catalogID"); }
  void setCatalogID(const std::optional<std::string>& v) { setString("catalogID", v); }
  std::optional<fnd::Date> created_at() const { return dateValue("created_at"); }
  void setCreated_at(const std::optional<fnd::Date>& v) { setDate("created_at", v); }

  // The collections that hold this edit (unordered).
  std::vector<std::shared_ptr<EditFolder>> folders() const;
};

}  // namespace mirvok
