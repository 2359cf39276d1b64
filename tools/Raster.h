#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// An 8-bit picture, rows top to bottom, `channels` interleaved bytes per pixel
// (1 grey, 3 RGB, 4 RGBA, straight alpha).
struct Raster {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<uint8_t> pixels;

  Raster() = default;
  Raster(int w, int h, int c) : width(w), height(h), channels(c), pixels(size_t(w) * h * c, 0) {}

  uint8_t* at(int x, int y) { return &pixels[(size_t(y) * width + x) * channels]; }
  const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * channels]; }
};

}  // namespace tools
