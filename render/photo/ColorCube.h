#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/ColorSpace.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// Converts a tiled lookup picture into colour-cube data (N³ RGBA float entries, red fastest).
struct ColorCube {
  // The picture must be square with a side that is a multiple of N, holding at least N tiles;
  // nothing otherwise, or when N is not positive.
  static std::optional<std::vector<uint8_t>> cubeData(const ui::Image& image, int64_t dimension,
                                                      const cg::ColorSpaceRef& colorSpace);
};

}  // namespace mirvok
