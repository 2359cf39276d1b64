#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Image.h"

// Camera RAW through LibRaw.
namespace cg::raw {

struct Info {
  size_t width = 0, height = 0;  // developed size
  std::string make, model;
};

// The RAW type identifier ("com.adobe.raw-image" …) when LibRaw reads the data, else empty.
std::string typeOf(const uint8_t* data, size_t size);
// Throws ImageIOError for data LibRaw cannot read.
Info readInfo(const uint8_t* data, size_t size);
// Develops the RAW data to 8-bit sRGB at full size, or at half size when `maxPixelSize` is no
// more than half of it.
ImageRef decode(const uint8_t* data, size_t size, size_t maxPixelSize);
// The camera's embedded JPEG preview, or nullptr.
ImageRef embeddedThumbnail(const uint8_t* data, size_t size);

}  // namespace cg::raw
