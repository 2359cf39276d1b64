/*
 * Finds an edit's cached picture with one exact lookup by its stable key; a missing key gives
 * null.
 */
#include "home/EditThumbnailLookup.h"

namespace mirvok {

std::shared_ptr<const ui::Image> presetThumbnail(
    const std::map<std::string, std::shared_ptr<const ui::Image>>& thumbnails,
    const LightweightPreset& preset) {
  // An empty map is answered before the key is built.
  if (thumbnails.empty()) return nullptr;
  const auto it = thumbnails.find(preset.stableKey());
  return it == thumbnails.end() ? nullptr : it->second;
}

}  // namespace mirvok
