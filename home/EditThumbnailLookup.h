#pragma once

#include <map>
#include <memory>
#include <string>

#include "Model/LightweightPreset.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The rendered preview of an edit among the edit thumbnails, under the key the thumbnail cache
// writes it with: the preset's stable key, so two edits of one name never share a picture.
// None when there is no picture for it.
std::shared_ptr<const ui::Image> presetThumbnail(
    const std::map<std::string, std::shared_ptr<const ui::Image>>& thumbnails,
    const LightweightPreset& preset);

}  // namespace mirvok
