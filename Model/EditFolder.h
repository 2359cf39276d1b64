/*
 * Typed access to one stored folder row. The scalar accessors go straight to the managed object by
 * attribute key and keep no copy in C++ members, so a read sees what was last set on the row. The
 * two edit lists are separate, one for photo presets and one for video presets, each with its own
 * insert, add and remove.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"

namespace cd {
class ManagedObjectContext;
}

namespace mirvok {

// Declared only: shared pointers to these classes are enough for the signatures below, and the
// header stays free of their includes.
class KivPreset;
class MirvokVideoPreset;

// A user's named collection of saved edits: one ordered list per media.
class EditFolder : public cd::ManagedObject {
 public:
  using cd::ManagedObject::ManagedObject;
  static std::shared_ptr<EditFolder> make(const std::shared_ptr<cd::ManagedObjectContext>& context);
  static cd::FetchRequest fetchRequest() { return cd::FetchRequest("EditFolder"); }

  std::optional<fnd::UUID> id() const { return uuidValue("id"); }
  void setId(const std::optional<fnd::UUID>& v) { setUuid("id", v); }
  std::optional<std::string> name() const { return stringValue("name"); }
  void setName(const std::optional<std::string>& v) { setString("name", v); }
  // A plain integer, unlike the optional properties around it, so a caller cannot tell an unset
  // position from a stored one.
  int64_t sortIndex() const { return integerValue("sortIndex"); }
  void setSortIndex(int64_t v) { setInteger("sortIndex", v); }
  std::optional<fnd::Date> createdAt() const { return dateValue("createdAt"); }
  void setCreatedAt(const std::optional<fnd::Date>& v) { setDate("createdAt", v); }
  std::optional<fnd::Date> updatedAt() const { return dateValue("updatedAt"); }
  void setUpdatedAt(const std::optional<fnd::Date>& v) { setDate("updatedAt", v); }

  // In the user's order. Adding an edit that is already there moves it to the given place.
  std::vector<std::shared_ptr<KivPreset>> photoEdits() const;
  void insertIntoPhotoEdits(const std::shared_ptr<KivPreset>& edit, size_t index);
  void addToPhotoEdits(const std::shared_ptr<KivPreset>& edit);
  void removeFromPhotoEdits(const std::shared_ptr<KivPreset>& edit);
  std::vector<std::shared_ptr<MirvokVideoPreset>> videoEdits() const;
  void insertIntoVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit, size_t index);
  void addToVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit);
  void removeFromVideoEdits(const std::shared_ptr<MirvokVideoPreset>& edit);
};

}  // namespace mirvok
