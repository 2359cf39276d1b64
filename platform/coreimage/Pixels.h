#pragma once

// Conversion between stored pixels and working pixels (internal to coreimage).

#include <array>
#include <cstdint>

#include "platform/coreimage/Format.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/PixelFormat.h"

namespace ci {

// How stored values relate to the linear sRGB working space, resolved once per source or
// destination: no colour management, linear sRGB, sRGB (fast paths), or another space.
struct Encoding {
  enum class Kind { None, Linear, SRGB, Other };
  Kind kind = Kind::None;
  cg::ColorSpaceRef space;
  static Encoding of(const cg::ColorSpaceRef& space);
};

// n stored pixels of `layout` → premultiplied linear-sRGB working floats.
void decodeRow(const cg::PixelLayout& layout, const std::uint8_t* src, const Encoding& enc,
               float* dst, int n);
// n working floats → stored pixels of a Core Image format (8-bit formats clamp and round).
void encodeRow(const float* src, Format format, const Encoding& enc, std::uint8_t* dst, int n);

cg::PixelFormat pixelFormat(Format f);

// i / 255 for each byte value i: an unconverted byte's working value.
const std::array<float, 256>& unit8();

}  // namespace ci
