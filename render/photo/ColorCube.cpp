/*
 * Converts the picture into the caller's colour space before reading any entry, since the cube's
 * values must be in that space; a failed check or conversion ends early with nothing.
 */
#include "render/photo/ColorCube.h"

#include <cstring>
#include <memory>

#include "platform/graphics/Image.h"

namespace mirvok {

std::optional<std::vector<uint8_t>> ColorCube::cubeData(const ui::Image& image, int64_t n,
                                                        const cg::ColorSpaceRef& colorSpace) {
  const int64_t w = image.pixelWidth(), h = image.pixelHeight();
  if (n <= 0 || w <= 0 || w != h || w % n != 0 || (w / n) * (w / n) < n || !colorSpace)
    return std::nullopt;
  if (image.pixels().size() < size_t(w * h * 4)) return std::nullopt;
  auto data = std::make_shared<std::vector<uint8_t>>(image.pixels());
  const auto source = cg::Image::make(size_t(w), size_t(h), size_t(w) * 4, cg::PixelFormat::rgba8(),
                                      cg::ColorSpace::sRGB(), data);
  const auto bitmap = source ? source->converted(cg::PixelFormat::rgba8(), colorSpace) : nullptr;
  if (!bitmap) return std::nullopt;
  const int64_t tiles = w / n;
  std::vector<float> cube(size_t(n * n * n) * 4, 0.0f);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* row = bitmap->row(size_t(y));
    for (int64_t x = 0; x < w; ++x) {
      // Tiles run left to right, then down, one per blue level. With n = 64 and w = 512 there are
      // 8 a row, so pixel (130, 70) has blue 1 × 8 + 2 = 10, green 6 and red 2.
      const int64_t blue = (y / n) * tiles + x / n;
      // Spare tiles are skipped, as their index would run past the cube: n = 32 and w = 192 give
      // 36 tiles, of which the last four go unread.
      if (blue >= n) continue;
      const int64_t index = blue * n * n + (y % n) * n + (x % n);
      for (int c = 0; c < 4; ++c) cube[size_t(index) * 4 + c] = row[x * 4 + c] / 255.0f;
    }
  }
  std::vector<uint8_t> bytes(cube.size() * sizeof(float));
  std::memcpy(bytes.data(), cube.data(), bytes.size());
  return bytes;
}

}  // namespace mirvok
