#pragma once

#include "platform/uikit/Color.h"

namespace mirvok::QCropper {

// The cropper's accent: the colour "ColorNEON" of the bundle, a fixed yellow when the bundle
// has none.
ui::Color highlightColor();

}  // namespace mirvok::QCropper
