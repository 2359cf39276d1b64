#pragma once

// Synthetic pictures for the graphics tests.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"

namespace cg::test {

// w × h RGBA8 image (straight alpha unless told) with a distinct value per pixel and channel.
inline ImageRef gradient(size_t w, size_t h, AlphaInfo alpha = AlphaInfo::NoneSkipLast,
                         ColorSpaceRef cs = ColorSpace::sRGB()) {
  auto b = Bitmap::make(w, h, PixelFormat::rgba8(alpha), cs);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = b->row(y) + x * 4;
      p[0] = uint8_t(x * 255 / (w > 1 ? w - 1 : 1));
      p[1] = uint8_t(y * 255 / (h > 1 ? h - 1 : 1));
      p[2] = uint8_t((x * 7 + y * 13) & 0xff);
      p[3] = alpha == AlphaInfo::NoneSkipLast ? 255 : uint8_t(128 + (x + y) % 128);
      if (alpha == AlphaInfo::PremultipliedLast)
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * p[3] / 255);
    }
  return b->takeImage();
}

// Pixel (x, y) as straight RGBA floats in the image's space.
inline std::array<float, 4> pixelAt(const Image& img, size_t x, size_t y) {
  std::vector<float> row(img.width() * 4);
  img.readRow(y, row.data());
  return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
}

}  // namespace cg::test

#include <unistd.h>
#include <filesystem>
#include <string>

namespace cg::test {

// A folder of this test process's own under the temporary directory (test processes of
// several build trees may run at once), removed when the process that made it exits.
inline std::filesystem::path scratchDir() {
  struct Scratch {
    pid_t owner = ::getpid();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mirvok-graphics-" + std::to_string(owner));
    ~Scratch() {
      std::error_code ignored;
      if (::getpid() == owner) std::filesystem::remove_all(dir, ignored);
    }
  };
  static const Scratch scratch;
  std::filesystem::create_directories(scratch.dir);
  return scratch.dir;
}

}  // namespace cg::test
