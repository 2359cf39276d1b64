#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"

// HEIF and HEIC through libheif.
namespace cg::heif {

struct Info {
  size_t width = 0, height = 0;
  bool hasAlpha = false;
  int bitDepth = 8;
  std::vector<uint8_t> exif;  // starts with the TIFF header; empty when absent
  ColorSpaceRef colorSpace;
};

// Throws ImageIOError for data libheif cannot read.
Info readInfo(const uint8_t* data, size_t size);
// Decodes the primary image at 8 bits, stored orientation (no irot/imir applied). With
// `maxPixelSize` > 0, a stored thumbnail of the same picture whose longer side is at least that
// is decoded in its place.
ImageRef decode(const uint8_t* data, size_t size, size_t maxPixelSize = 0);

bool encoderAvailable();
// HEVC-coded HEIC at quality 0…1 with an optional EXIF block (TIFF header first). With
// `thumbnailMaxPixelSize` > 0 below the picture's longer side, a copy scaled to that longer side
// is stored as the primary image's thumbnail.
std::vector<uint8_t> encode(const Image& image, double quality, const std::vector<uint8_t>& exif,
                            size_t thumbnailMaxPixelSize = 0);

}  // namespace cg::heif
