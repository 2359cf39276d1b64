#pragma once

// Reading bitmaps as stored values (internal to gpu).

#include <vector>

#include "platform/coreimage/Image.h"
#include "platform/graphics/Image.h"

namespace gpu {

// Straight RGBA values of the bitmap as stored (no colour management), rows top to bottom.
std::vector<float> storedValues(const cg::Image& image, bool isOpaque);

// A Core Image recipe of the bitmap whose stored values are read as sRGB-encoded colour.
ci::Image recipeOfBitmap(const cg::ImageRef& image, bool isOpaque);

}  // namespace gpu
