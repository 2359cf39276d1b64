#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace cg {

namespace jpeg {

struct Info {
  size_t width = 0, height = 0;
  int components = 0;  // 1 gray, 3 YCbCr/RGB, 4 CMYK
  std::vector<uint8_t> icc;
  double dpiX = 72, dpiY = 72;
  bool hasJfif = false;
};

// Reads the header; throws ImageIOError for data that is no JPEG.
Info readInfo(const uint8_t* data, size_t size);

// Decodes RGBX (NoneSkipLast) or gray pixels. `scaleEighths` (1…8) asks the decoder for that
// many eighths of the full size. Throws ImageIOError for bad, truncated or oversized data.
ImageRef decode(const uint8_t* data, size_t size, int scaleEighths = 8);

struct EncodeOptions {
  double quality = 0.85;  // 0…1
  double dpiX = 72, dpiY = 72;
};
// Encodes an image (converted to 8-bit RGB or gray first); embeds the ICC profile unless the
// space is sRGB.
std::vector<uint8_t> encode(const Image& image, const EncodeOptions& options);
// The file encode() writes for a width × height picture whose pixels are in `colorSpace`, its
// rows taken from `source` a strip at a time, so the whole picture is never held. Throws
// ImageIOError when a strip is missing, of the wrong size, or cannot be encoded.
std::vector<uint8_t> encodeFromStrips(size_t width, size_t height, const ColorSpaceRef& colorSpace,
                                      const EncodeOptions& options, const StripSource& source);

}  // namespace jpeg
}  // namespace cg
