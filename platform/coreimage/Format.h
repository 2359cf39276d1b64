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

// How pixel values relate to the working space (linear sRGB): the transfer function and the
// primaries of a colour space, or no colour management at all.
struct ColorEncoding {
  enum class Transfer { Linear, SRGB };
  enum class Gamut { SRGB, DisplayP3 };
  bool managed = true;
  Transfer transfer = Transfer::SRGB;
  Gamut gamut = Gamut::SRGB;

  static ColorEncoding none() { return {false, Transfer::Linear, Gamut::SRGB}; }
  static ColorEncoding sRGB() { return {true, Transfer::SRGB, Gamut::SRGB}; }
  static ColorEncoding linearSRGB() { return {true, Transfer::Linear, Gamut::SRGB}; }
  static ColorEncoding displayP3() { return {true, Transfer::SRGB, Gamut::DisplayP3}; }
  // True when values pass to and from the linear sRGB working space unchanged.
  bool isIdentity() const {
    return !managed || (transfer == Transfer::Linear && gamut == Gamut::SRGB);
  }
  friend bool operator==(const ColorEncoding&, const ColorEncoding&) = default;
};

}  // namespace ci
