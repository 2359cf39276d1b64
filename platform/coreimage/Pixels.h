#pragma once

// Conversion between stored pixel formats and working pixels (internal to coreimage).

#include <cstdint>

#include "platform/coreimage/Format.h"

namespace ci {

std::uint16_t floatToHalf(float f);
float halfToFloat(std::uint16_t h);

// n stored pixels → premultiplied linear-sRGB working floats.
void decodeRow(const std::uint8_t* src, Format format, const ColorEncoding& enc, bool premultiplied,
               float* dst, int n);
// n working floats → stored pixels (8-bit formats are clamped and rounded).
void encodeRow(const float* src, Format format, const ColorEncoding& enc, std::uint8_t* dst, int n);

}  // namespace ci
