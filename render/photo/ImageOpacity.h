#pragma once

#include "platform/coreimage/Image.h"

namespace mirvok {

// The image with its alpha multiplied by `opacity` (a colour matrix whose alpha vector is
// (0, 0, 0, opacity)); the colour stays.
ci::Image withOpacity(const ci::Image& image, float opacity);

}  // namespace mirvok
