#include "platform/gpu/BitmapValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gpu {

std::vector<float> storedValues(const cg::Image& image, bool isOpaque) {
  const std::size_t w = image.width(), h = image.height();
  std::vector<float> values(w * h * 4);
  // Reading a row in the image's own space converts nothing; alpha comes back straight.
  for (std::size_t y = 0; y < h; ++y) image.readRow(y, values.data() + y * w * 4);
  if (isOpaque)
    for (std::size_t i = 3; i < values.size(); i += 4) values[i] = 1.0f;
  return values;
}

ci::Image recipeOfBitmap(const cg::Image& image, bool isOpaque) {
  const std::size_t w = image.width(), h = image.height();
  if (w == 0 || h == 0) return ci::Image();
  const std::vector<float> v = storedValues(image, isOpaque);
  std::vector<std::uint8_t> bytes(w * h * 4);
  for (std::size_t i = 0; i < w * h; ++i) {
    const float a = std::clamp(v[i * 4 + 3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
      bytes[i * 4 + c] =
          static_cast<std::uint8_t>(std::lround(std::clamp(v[i * 4 + c], 0.0f, 1.0f) * a * 255));
    bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
  }
  return ci::Image::fromBitmapData(std::move(bytes), w * 4, cg::Size{double(w), double(h)},
                                   ci::Format::RGBA8, cg::ColorSpace::sRGB());
}

}  // namespace gpu
