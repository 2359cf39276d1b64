#pragma once

#include <cstddef>

namespace ci {

// Core Image pixel formats (kCIFormat…). 8-bit formats hold premultiplied alpha.
enum class Format { RGBA8, BGRA8, RGBAh, RGBAf };

constexpr std::size_t bytesPerPixel(Format f) {
  switch (f) {
    case Format::RGBA8:
    case Format::BGRA8:
      return 4;
    case Format::RGBAh:
      return 8;
    case Format::RGBAf:
      return 16;
  }
  return 0;
}

}  // namespace ci
