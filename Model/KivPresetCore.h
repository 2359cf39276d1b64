#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/TextLayerModel.h"
#include "platform/coredata/ManagedObjectID.h"

namespace mirvok {

class KivPreset;
struct PresetParams;

// The store of saved photo edits, on the shared view context (main thread). Lists are newest
// first by created_at. A failed save rolls the context back and reports the failure.
class KivPresetCore {
 public:
  // Origin "own" or none.
  static std::vector<std::shared_ptr<KivPreset>> fetchOwnPresets();
  static std::vector<std::shared_ptr<KivPreset>> fetchLinkPresets();
  static std::vector<std::shared_ptr<KivPreset>> fetchAllPresets();

  // Saves the editor's edit (its PresetParams snapshot) as a new record with `name` and the
  // origin `source`; the record's ID, or nothing when the save failed.
  static std::optional<cd::ManagedObjectID> savePreset(const PresetParams& editor,
                                                       const std::string& name,
                                                       const std::string& source);
  // Overwrites the record's edit; name, date, origin, catalog ID, thumbnail, collections and the
  // legacy text attributes keep their values.
  static bool updatePreset(const std::shared_ptr<KivPreset>& preset, const PresetParams& editor);
  static bool renamePreset(const std::shared_ptr<KivPreset>& preset, const std::string& to);
  static bool setSource(const std::shared_ptr<KivPreset>& preset, const std::string& to);
  static bool deletePreset(const std::shared_ptr<KivPreset>& preset);
  // The record registered under the ID, or nullptr (deleted, unknown, another entity).
  static std::shared_ptr<KivPreset> preset(const cd::ManagedObjectID& withID);

  // Once (until "clearedLegacyPresetThumbnails" is set): clears the thumbnails older versions
  // kept in each record.
  static void clearLegacyThumbnailsOnce();

  // The layer that a row's legacy single text stands for: none when the text, trimmed of white
  // space and line breaks, is empty; else one centred layer with the trimmed text.
  static std::vector<TextLayerModel> legacyTextLayers(const KivPreset& preset);
};

}  // namespace mirvok
