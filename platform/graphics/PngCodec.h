#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"

namespace cg::png {

struct Info {
  size_t width = 0, height = 0;
  int bitDepth = 8;
  bool hasAlpha = false;
  bool gray = false;
  std::vector<uint8_t> icc;
  double dpiX = 72, dpiY = 72;
  bool hasDpi = false;
};

// Reads the header chunks; throws ImageIOError for data that is no PNG.
Info readInfo(const uint8_t* data, size_t size);

// Decodes to 8 or 16-bit RGBA (straight alpha), RGBX or gray. Throws ImageIOError for bad,
// truncated or oversized data.
ImageRef decode(const uint8_t* data, size_t size);

struct EncodeOptions {
  double dpiX = 0, dpiY = 0;  // 0 writes no pHYs chunk
  bool smallest = false;      // every filter and the strongest deflate: much slower
};
// Encodes without timestamps, so equal images give equal bytes. Deep images keep 16 bits.
std::vector<uint8_t> encode(const Image& image, const EncodeOptions& options);

}  // namespace cg::png
