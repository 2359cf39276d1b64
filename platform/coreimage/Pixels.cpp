#include "platform/coreimage/Pixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreimage/Nodes.h"

namespace ci {

float srgbToLinear(float v) {
  const float a = std::fabs(v);
  const float r = a <= 0.04045f ? a / 12.92f : std::pow((a + 0.055f) / 1.055f, 2.4f);
  return v < 0 ? -r : r;
}

float linearToSrgb(float v) {
  const float a = std::fabs(v);
  const float r = a <= 0.0031308f ? a * 12.92f : 1.055f * std::pow(a, 1.0f / 2.4f) - 0.055f;
  return v < 0 ? -r : r;
}

namespace {

// Clamp to [lo, hi] that sends NaN to lo, so stored bytes and table indices stay in range.
inline float clampSafe(float v, float lo, float hi) { return v > lo ? (v < hi ? v : hi) : lo; }

const std::array<float, 256>& srgb8ToLinear() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = srgbToLinear(i / 255.0f);
    return t;
  }();
  return table;
}

constexpr int kEncodeSteps = 65535;
// Linear value in [0, 1] quantised to 1/65535 → sRGB byte.
const std::vector<std::uint8_t>& linearToSrgb8() {
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> t(kEncodeSteps + 1);
    for (int i = 0; i <= kEncodeSteps; ++i)
      t[i] = static_cast<std::uint8_t>(std::lround(
          std::clamp(linearToSrgb(static_cast<float>(i) / kEncodeSteps), 0.0f, 1.0f) * 255.0f));
    return t;
  }();
  return table;
}

}  // namespace

Encoding Encoding::of(const cg::ColorSpaceRef& space) {
  if (!space) return {Kind::None, nullptr};
  if (space->encodesLike(*cg::ColorSpace::linearSRGB()) ||
      space->encodesLike(*cg::ColorSpace::extendedLinearSRGB()))
    return {Kind::Linear, space};
  if (space->encodesLike(*cg::ColorSpace::sRGB()) ||
      space->encodesLike(*cg::ColorSpace::extendedSRGB()))
    return {Kind::SRGB, space};
  return {Kind::Other, space};
}

cg::PixelFormat pixelFormat(Format f) {
  switch (f) {
    case Format::RGBA8:
      return cg::PixelFormat::rgba8();
    case Format::BGRA8:
      return cg::PixelFormat::bgra8();
    case Format::RGBAh:
      return cg::PixelFormat::rgbaHalf();
    case Format::RGBAf:
      return cg::PixelFormat::rgbaFloat();
  }
  return cg::PixelFormat::rgba8();
}

void decodeRow(const cg::PixelLayout& l, const std::uint8_t* src, const Encoding& enc, float* dst,
               int n) {
  const bool srgb = enc.kind == Encoding::Kind::SRGB;
  if (l.type == cg::PixelLayout::Type::U8 && l.colorComponents == 3 &&
      (enc.kind != Encoding::Kind::Other)) {
    // 8-bit RGB(A) in any order: table lookups, no pow per pixel.
    const auto& lut = srgb8ToLinear();
    const int ch = l.channels, ri = l.color[0], gi = l.color[1], bi = l.color[2], ai = l.alpha;
    for (int i = 0; i < n; ++i, src += ch, dst += 4) {
      const int a8 = ai >= 0 ? src[ai] : 255;
      const float a = a8 / 255.0f;
      const int r = src[ri], g = src[gi], b = src[bi];
      if (!srgb) {
        dst[0] = r / 255.0f, dst[1] = g / 255.0f, dst[2] = b / 255.0f, dst[3] = a;
        if (!l.premultiplied) dst[0] *= a, dst[1] *= a, dst[2] *= a;
      } else if (a8 == 255 || !l.premultiplied) {
        dst[0] = lut[r] * a, dst[1] = lut[g] * a, dst[2] = lut[b] * a, dst[3] = a;
      } else if (a8 == 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
      } else {
        dst[0] = srgbToLinear(r / 255.0f / a) * a;
        dst[1] = srgbToLinear(g / 255.0f / a) * a;
        dst[2] = srgbToLinear(b / 255.0f / a) * a;
        dst[3] = a;
      }
    }
    return;
  }
  if ((l.type == cg::PixelLayout::Type::F32 || l.type == cg::PixelLayout::Type::Half) &&
      l.premultiplied && l.channels == 4 && l.color[0] == 0 && l.color[1] == 1 && l.color[2] == 2 &&
      l.alpha == 3 && (enc.kind == Encoding::Kind::None || enc.kind == Encoding::Kind::Linear)) {
    if (l.type == cg::PixelLayout::Type::F32) {
      std::memcpy(dst, src, sizeof(float) * 4 * n);
    } else {
      for (int i = 0; i < 4 * n; ++i) {
        std::uint16_t h;
        std::memcpy(&h, src + 2 * i, 2);
        dst[i] = cg::halfToFloat(h);
      }
    }
    return;
  }
  // Any other layout or space: straight floats, convert, premultiply.
  cg::unpackRow(l, src, dst, static_cast<std::size_t>(n));
  if (enc.kind == Encoding::Kind::SRGB) {
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) dst[4 * i + c] = srgbToLinear(dst[4 * i + c]);
  } else if (enc.kind == Encoding::Kind::Other) {
    enc.space->toLinearSRGB(dst, static_cast<std::size_t>(n));
  }
  for (int i = 0; i < n; ++i) {
    const float a = dst[4 * i + 3];
    dst[4 * i] *= a, dst[4 * i + 1] *= a, dst[4 * i + 2] *= a;
  }
}

void encodeRow(const float* src, Format format, const Encoding& enc, std::uint8_t* dst, int n) {
  const bool srgb = enc.kind == Encoding::Kind::SRGB;
  const bool other = enc.kind == Encoding::Kind::Other;
  const bool identity = enc.kind == Encoding::Kind::None || enc.kind == Encoding::Kind::Linear;
  if (other) {
    // Unpremultiply, convert through the colour space, and pack (premultiplying again).
    std::vector<float> tmp(src, src + 4 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      float* p = tmp.data() + 4 * i;
      const float k = p[3] > 0 ? 1.0f / p[3] : 0.0f;
      p[0] *= k, p[1] *= k, p[2] *= k;
    }
    enc.space->fromLinearSRGB(tmp.data(), static_cast<std::size_t>(n));
    cg::packRow(*cg::PixelLayout::of(pixelFormat(format), 3), tmp.data(), dst,
                static_cast<std::size_t>(n));
    return;
  }
  if (format == Format::RGBA8 || format == Format::BGRA8) {
    const bool bgra = format == Format::BGRA8;
    const auto& lut = linearToSrgb8();
    for (int i = 0; i < n; ++i) {
      float px[4] = {src[4 * i], src[4 * i + 1], src[4 * i + 2], src[4 * i + 3]};
      const float a = clampSafe(px[3], 0.0f, 1.0f);
      std::uint8_t* d = dst + 4 * i;
      std::uint8_t c[3];
      if (!(a > 0)) {
        c[0] = c[1] = c[2] = 0;
      } else if (!srgb) {
        for (int k = 0; k < 3; ++k)
          c[k] = static_cast<std::uint8_t>(clampSafe(px[k], 0.0f, a) * 255.0f + 0.5f);
      } else if (a >= 254.5f / 255) {
        // Opaque in 8 bits: the table on the unpremultiplied value.
        const float inv = 1.0f / a;
        for (int k = 0; k < 3; ++k)
          c[k] = lut[static_cast<int>(clampSafe(px[k] * inv, 0.0f, 1.0f) * kEncodeSteps + 0.5f)];
      } else {
        for (int k = 0; k < 3; ++k) {
          const float v = clampSafe(px[k] / a, 0.0f, 1.0f);
          c[k] =
              static_cast<std::uint8_t>(clampSafe(linearToSrgb(v) * a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
      }
      d[bgra ? 2 : 0] = c[0], d[1] = c[1], d[bgra ? 0 : 2] = c[2];
      d[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
    return;
  }
  // Float formats keep extended range.
  for (int i = 0; i < n; ++i) {
    float px[4] = {src[4 * i], src[4 * i + 1], src[4 * i + 2], src[4 * i + 3]};
    if (!identity) {
      const float a = px[3];
      if (a > 0) {
        for (int k = 0; k < 3; ++k) px[k] = linearToSrgb(px[k] / a) * a;
      }
    }
    if (format == Format::RGBAf) {
      std::memcpy(dst + 16 * i, px, 16);
    } else {
      for (int k = 0; k < 4; ++k) {
        const std::uint16_t h = cg::floatToHalf(px[k]);
        std::memcpy(dst + 8 * i + 2 * k, &h, 2);
      }
    }
  }
}

}  // namespace ci
