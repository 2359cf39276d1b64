#pragma once

#include <optional>
#include <string>

#include "platform/coreimage/Image.h"

namespace mirvok {

// The look-up-table picture the camera uses for a look code; nothing for the codes the camera
// shows unchanged ("NO FILTER" and the looks it has no table for).
std::optional<std::string> cameraLookupTable(const std::string& lookID);

// The look of `lookID` at full strength over `image`; the image itself (logging "No filter
// found") when the camera has no table for it.
ci::Image applyCameraLook(const std::string& lookID, const ci::Image& image);

// (x, y) to (x, height − y) over the extent: on a landscape sensor frame, the left-right mirror
// of the upright picture.
ci::Image mirrorSensorFrame(const ci::Image& image);
// (x, y) to (width − x, y): the left-right mirror of an upright picture.
ci::Image mirrorUpright(const ci::Image& image);

}  // namespace mirvok
