#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/coredata/ManagedObjectID.h"

namespace mirvok {

class MirvokVideoPreset;
struct PresetParams;

// The store of saved video edits, on the shared view context (main thread). Lists are newest
// first by created_at; a failed fetch gives an empty list. A failed save rolls the context back
// and reports the failure.
class MirvokVideoPresetCore {
 public:
  static std::vector<std::shared_ptr<MirvokVideoPreset>> fetchOwnPresets();
  static std::vector<std::shared_ptr<MirvokVideoPreset>> fetchLinkPresets();
  static std::vector<std::shared_ptr<MirvokVideoPreset>> fetchAllPresets();

  // Writes the video fields of `params` into the record (no text layers, motion, straighten or
  // textures); does not save.
  static void writeParams(MirvokVideoPreset& preset, const PresetParams& params);
  // The new record's ID, or nothing when the save failed.
  static std::optional<cd::ManagedObjectID> savePreset(const PresetParams& params,
                                                       const std::string& name,
                                                       const std::string& source);
  static bool updatePreset(const std::shared_ptr<MirvokVideoPreset>& preset,
                           const PresetParams& params);
  static bool renamePreset(const std::shared_ptr<MirvokVideoPreset>& preset, const std::string& to);
  static bool setSource(const std::shared_ptr<MirvokVideoPreset>& preset, const std::string& to);
  static bool deletePreset(const std::shared_ptr<MirvokVideoPreset>& preset);
  static std::shared_ptr<MirvokVideoPreset> preset(const cd::ManagedObjectID& withID);
};

}  // namespace mirvok
