#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Image.h"

// TIFF through libtiff.
namespace cg::tiff {

struct Info {
  size_t width = 0, height = 0;
  int bitsPerSample = 8, samplesPerPixel = 3;
  bool hasAlpha = false;
};

// Throws ImageIOError for data libtiff cannot read.
Info readInfo(const uint8_t* data, size_t size);
// First directory as 8-bit RGBA (premultiplied when it has alpha).
ImageRef decode(const uint8_t* data, size_t size);
// True when the first directory carries a DNGVersion tag.
bool isDNG(const uint8_t* data, size_t size);

}  // namespace cg::tiff
