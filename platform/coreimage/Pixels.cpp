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

std::uint16_t floatToHalf(float f) {
  std::uint32_t x;
  std::memcpy(&x, &f, 4);
  const std::uint32_t sign = (x >> 16) & 0x8000u;
  const std::uint32_t absx = x & 0x7fffffffu;
  if (absx >= 0x7f800000u)
    return static_cast<std::uint16_t>(sign | (absx > 0x7f800000u ? 0x7e00u : 0x7c00u));
  if (absx >= 0x477ff000u) return static_cast<std::uint16_t>(sign | 0x7c00u);  // overflow → inf
  if (absx < 0x38800000u) {                                                    // subnormal half
    if (absx < 0x33000000u) return static_cast<std::uint16_t>(sign);
    const std::uint32_t mant = (absx & 0x7fffffu) | 0x800000u;
    const int shift = 126 - static_cast<int>(absx >> 23);
    std::uint32_t h = mant >> (shift + 1);
    const std::uint32_t rem = mant & ((1u << (shift + 1)) - 1);
    const std::uint32_t half = 1u << shift;
    if (rem > half || (rem == half && (h & 1))) ++h;
    return static_cast<std::uint16_t>(sign | h);
  }
  std::uint32_t h = ((absx - 0x38000000u) >> 13);
  const std::uint32_t rem = absx & 0x1fffu;
  if (rem > 0x1000u || (rem == 0x1000u && (h & 1))) ++h;
  return static_cast<std::uint16_t>(sign | h);
}

float halfToFloat(std::uint16_t h) {
  const std::uint32_t sign = (h & 0x8000u) << 16;
  std::uint32_t exp = (h >> 10) & 0x1f;
  std::uint32_t mant = h & 0x3ffu;
  std::uint32_t x;
  if (exp == 0) {
    if (mant == 0) {
      x = sign;
    } else {
      exp = 127 - 14;
      while (!(mant & 0x400u)) mant <<= 1, --exp;
      x = sign | (exp << 23) | ((mant & 0x3ffu) << 13);
    }
  } else if (exp == 31) {
    x = sign | 0x7f800000u | (mant << 13);
  } else {
    x = sign | ((exp + 112) << 23) | (mant << 13);
  }
  float f;
  std::memcpy(&f, &x, 4);
  return f;
}

namespace {

// Linear sRGB ↔ Display P3 (D65) primaries.
constexpr float kP3ToSrgb[9] = {1.2249401f, -0.2249404f, 0.0f,        -0.0420569f, 1.0420571f,
                                0.0f,       -0.0196376f, -0.0786361f, 1.0982735f};
constexpr float kSrgbToP3[9] = {0.8224621f, 0.1775380f, 0.0f,       0.0331941f, 0.9668058f,
                                0.0f,       0.0170827f, 0.0723974f, 0.9105199f};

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

inline void mat3(const float* m, float* px) {
  const float r = px[0], g = px[1], b = px[2];
  px[0] = m[0] * r + m[1] * g + m[2] * b;
  px[1] = m[3] * r + m[4] * g + m[5] * b;
  px[2] = m[6] * r + m[7] * g + m[8] * b;
}

// Working floats are premultiplied; colour conversion runs on unpremultiplied values.
void toWorking(float* px, int n, const ColorEncoding& enc, bool premultiplied, bool transferDone) {
  const bool srgb = enc.managed && enc.transfer == ColorEncoding::Transfer::SRGB && !transferDone;
  const bool p3 = enc.managed && enc.gamut == ColorEncoding::Gamut::DisplayP3;
  for (int i = 0; i < n; ++i, px += 4) {
    const float a = px[3];
    if (premultiplied && (srgb || p3) && a != 1.0f) {
      if (a <= 0) continue;
      px[0] /= a, px[1] /= a, px[2] /= a;
    }
    if (srgb) px[0] = srgbToLinear(px[0]), px[1] = srgbToLinear(px[1]), px[2] = srgbToLinear(px[2]);
    if (p3) mat3(kP3ToSrgb, px);
    if ((premultiplied && (srgb || p3)) || !premultiplied) {
      if (a != 1.0f) px[0] *= a, px[1] *= a, px[2] *= a;
    }
  }
}

}  // namespace

void decodeRow(const std::uint8_t* src, Format format, const ColorEncoding& enc, bool premultiplied,
               float* dst, int n) {
  switch (format) {
    case Format::RGBA8:
    case Format::BGRA8: {
      const bool bgra = format == Format::BGRA8;
      const bool srgb = enc.managed && enc.transfer == ColorEncoding::Transfer::SRGB;
      const bool p3 = enc.managed && enc.gamut == ColorEncoding::Gamut::DisplayP3;
      const auto& lut = srgb8ToLinear();
      for (int i = 0; i < n; ++i) {
        const std::uint8_t* s = src + 4 * i;
        float* d = dst + 4 * i;
        const int r = bgra ? s[2] : s[0], g = s[1], b = bgra ? s[0] : s[2], a8 = s[3];
        const float a = a8 / 255.0f;
        if (!srgb) {
          d[0] = r / 255.0f, d[1] = g / 255.0f, d[2] = b / 255.0f, d[3] = a;
          if (!premultiplied) d[0] *= a, d[1] *= a, d[2] *= a;
        } else if (a8 == 255 || !premultiplied) {
          d[0] = lut[r], d[1] = lut[g], d[2] = lut[b], d[3] = a;
          if (a8 != 255) d[0] *= a, d[1] *= a, d[2] *= a;
        } else if (a8 == 0) {
          d[0] = d[1] = d[2] = d[3] = 0;
        } else {
          d[0] = srgbToLinear(r / 255.0f / a) * a;
          d[1] = srgbToLinear(g / 255.0f / a) * a;
          d[2] = srgbToLinear(b / 255.0f / a) * a;
          d[3] = a;
        }
        if (p3) {
          if (a > 0 && a != 1.0f) d[0] /= a, d[1] /= a, d[2] /= a;
          mat3(kP3ToSrgb, d);
          if (a != 1.0f) d[0] *= a, d[1] *= a, d[2] *= a;
        }
      }
      return;
    }
    case Format::RGBAh: {
      const auto* s = reinterpret_cast<const std::uint8_t*>(src);
      for (int i = 0; i < 4 * n; ++i) {
        std::uint16_t h;
        std::memcpy(&h, s + 2 * i, 2);
        dst[i] = halfToFloat(h);
      }
      break;
    }
    case Format::RGBAf:
      std::memcpy(dst, src, sizeof(float) * 4 * n);
      break;
  }
  if (!enc.isIdentity() || !premultiplied) toWorking(dst, n, enc, premultiplied, false);
}

void encodeRow(const float* src, Format format, const ColorEncoding& enc, std::uint8_t* dst,
               int n) {
  const bool srgb = enc.managed && enc.transfer == ColorEncoding::Transfer::SRGB;
  const bool p3 = enc.managed && enc.gamut == ColorEncoding::Gamut::DisplayP3;
  if (format == Format::RGBA8 || format == Format::BGRA8) {
    const bool bgra = format == Format::BGRA8;
    const auto& lut = linearToSrgb8();
    for (int i = 0; i < n; ++i) {
      float px[4] = {src[4 * i], src[4 * i + 1], src[4 * i + 2], src[4 * i + 3]};
      const float a = std::clamp(px[3], 0.0f, 1.0f);
      std::uint8_t* d = dst + 4 * i;
      std::uint8_t c[3];
      if (!(a > 0)) {
        c[0] = c[1] = c[2] = 0;
      } else if (!srgb && !p3) {
        for (int k = 0; k < 3; ++k)
          c[k] = static_cast<std::uint8_t>(std::clamp(px[k], 0.0f, a) * 255.0f + 0.5f);
      } else {
        const float inv = 1.0f / a;
        px[0] *= inv, px[1] *= inv, px[2] *= inv;
        if (p3) mat3(kSrgbToP3, px);
        for (int k = 0; k < 3; ++k) {
          const float v = std::clamp(px[k], 0.0f, 1.0f);
          float e;
          if (srgb && a == 1.0f) {
            c[k] = lut[static_cast<int>(v * kEncodeSteps + 0.5f)];
            continue;
          }
          e = srgb ? linearToSrgb(v) : v;
          c[k] = static_cast<std::uint8_t>(std::clamp(e * a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
      }
      d[bgra ? 2 : 0] = c[0], d[1] = c[1], d[bgra ? 0 : 2] = c[2];
      d[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
    return;
  }
  // Float formats keep extended range; only colour management changes values.
  auto convert = [&](const float* s, float* px) {
    px[0] = s[0], px[1] = s[1], px[2] = s[2], px[3] = s[3];
    if (enc.isIdentity()) return;
    const float a = px[3];
    if (a != 1.0f) {
      if (!(a > 0)) return;
      px[0] /= a, px[1] /= a, px[2] /= a;
    }
    if (p3) mat3(kSrgbToP3, px);
    if (srgb) px[0] = linearToSrgb(px[0]), px[1] = linearToSrgb(px[1]), px[2] = linearToSrgb(px[2]);
    if (a != 1.0f) px[0] *= a, px[1] *= a, px[2] *= a;
  };
  for (int i = 0; i < n; ++i) {
    float px[4];
    convert(src + 4 * i, px);
    if (format == Format::RGBAf) {
      std::memcpy(dst + 16 * i, px, 16);
    } else {
      for (int k = 0; k < 4; ++k) {
        const std::uint16_t h = floatToHalf(px[k]);
        std::memcpy(dst + 8 * i + 2 * k, &h, 2);
      }
    }
  }
}

}  // namespace ci
