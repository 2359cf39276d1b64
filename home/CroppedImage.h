#pragma once

#include <memory>

#include "Model/CropperState.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The crop box of `state` cut out of the picture as the cropper showed it (moved, zoomed,
// straightened, turned), as a new upright picture of at most the limits; the picture itself
// when it cannot be cut (a side of 1 point or less, an unusable state, or an output that is
// not finite or under 1 pixel); nullptr when the cut's pixels cannot be made (past the
// bitmap limits or out of memory).
std::shared_ptr<const ui::Image> croppedImage(const std::shared_ptr<const ui::Image>& image,
                                              const CropperState& state,
                                              const CropOutputLimits& limits = {});

}  // namespace mirvok
