/*
 * Converts rows of pixels between their stored formats and straight RGBA floats. PixelLayout::of
 * first resolves a format into component positions, or rejects it; unpackRow and packRow then use
 * that layout, choosing a template by component type once per row so that the inner loops do not
 * branch on it. Half-float components go through the two bit-level conversions here. The hooks at
 * the end configure LeakSanitizer and are independent of the rest.
 */
#include "platform/graphics/PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace cg {

bool PixelFormat::hasAlpha() const {
  switch (info.alpha) {
    case AlphaInfo::PremultipliedLast:
    case AlphaInfo::PremultipliedFirst:
    case AlphaInfo::Last:
    case AlphaInfo::First:
    case AlphaInfo::Only:
      return true;
    default:
      return false;
  }
}

// Finds positions in logical order first and applies the 32-bit reversal last. For premultiplied
// BGRA, alpha-first gives colours 1, 2, 3 and alpha 0; the reversal turns them into 2, 1, 0 and 3,
// so blue is the first byte. `colorComponents` is ignored for alpha-only formats.
std::optional<PixelLayout> PixelLayout::of(const PixelFormat& f, int colorComponents) {
  PixelLayout l;
  const AlphaInfo a = f.info.alpha;
  const int bpc = f.bitsPerComponent;
  if (f.info.floatComponents) {
    if (bpc == 16)
      l.type = Type::Half;
    else if (bpc == 32)
      l.type = Type::F32;
    else
      return std::nullopt;
  } else if (bpc == 8) {
    l.type = Type::U8;
  } else if (bpc == 16) {
    l.type = f.info.byteOrder == ByteOrder::Big16 ? Type::U16Swapped : Type::U16;
  } else {
    return std::nullopt;
  }
  if (a == AlphaInfo::Only) {
    l.colorComponents = 0;
    l.channels = 1;
    l.alpha = 0;
    l.color[0] = l.color[1] = l.color[2] = -1;
  } else {
    if (colorComponents != 1 && colorComponents != 3) return std::nullopt;
    l.colorComponents = colorComponents;
    const bool extra = a != AlphaInfo::None;
    l.channels = colorComponents + (extra ? 1 : 0);
    const bool first = a == AlphaInfo::PremultipliedFirst || a == AlphaInfo::First ||
                       a == AlphaInfo::NoneSkipFirst;
    const int c0 = first && extra ? 1 : 0;
    // Gray points all three entries at the same component, so unpacking fills R, G and B without a
    // special case.
    for (int i = 0; i < 3; ++i) l.color[i] = colorComponents == 1 ? c0 : c0 + i;
    const bool hasAlpha = a == AlphaInfo::PremultipliedFirst || a == AlphaInfo::PremultipliedLast ||
                          a == AlphaInfo::First || a == AlphaInfo::Last;
    l.alpha = hasAlpha ? (first ? 0 : colorComponents) : -1;
    l.premultiplied = a == AlphaInfo::PremultipliedFirst || a == AlphaInfo::PremultipliedLast;
  }
  const int size = bpc / 8;
  // The declared pixel size must match the components exactly. An RGBA format asked for one colour
  // has two channels, 16 bits against 32, and is rejected.
  if (f.bitsPerPixel != l.channels * bpc) return std::nullopt;
  // 32-bit little order on four 8-bit components reverses them in memory.
  if (f.info.byteOrder == ByteOrder::Little32) {
    if (size != 1 || l.channels != 4) return std::nullopt;
    for (int& c : l.color) c = 3 - c;
    if (l.alpha >= 0) l.alpha = 3 - l.alpha;
  }
  return l;
}

uint16_t floatToHalf(float f) {
  const uint32_t x = std::bit_cast<uint32_t>(f);
  const uint32_t sign = (x >> 16) & 0x8000u;
  // Changes the exponent bias from float's 127 to half's 15. The result may fall outside the half
  // range, which the next cases sort out.
  const int32_t exp = int32_t((x >> 23) & 0xff) - 127 + 15;
  uint32_t mant = x & 0x7fffffu;
  // Infinity stays infinity. A NaN gets a fixed non-zero mantissa, as shifting its own could leave
  // zero and turn it into infinity.
  if (((x >> 23) & 0xff) == 0xff) return uint16_t(sign | 0x7c00u | (mant ? 0x200u : 0));
  if (exp >= 31) return uint16_t(sign | 0x7c00u);
  if (exp <= 0) {
    // Below 2^-25, less than half the smallest half-float step, the value rounds to a zero that
    // keeps its sign.
    if (exp < -10) return uint16_t(sign);
    // Subnormal halves have no implied leading bit, so it is made explicit before shifting. For
    // 2^-24, exp is -9 and shift is 23, which leaves h = 1, the smallest non-zero half.
    mant |= 0x800000u;
    const int shift = 14 - exp;
    uint32_t h = mant >> shift;
    const uint32_t rem = mant & ((1u << shift) - 1), half = 1u << (shift - 1);
    // Rounds to nearest, ties to even. A carry up to 0x400 is correct as it stands: that is the
    // smallest normal half.
    if (rem > half || (rem == half && (h & 1))) ++h;
    return uint16_t(sign | h);
  }
  uint32_t h = (uint32_t(exp) << 10) | (mant >> 13);
  const uint32_t rem = mant & 0x1fffu;
  // For 65520, h is 0x7bff with an exact tie; being odd it rounds up to 0x7c00, which is infinity.
  if (rem > 0x1000u || (rem == 0x1000u && (h & 1))) ++h;  // may carry into the exponent
  return uint16_t(sign | h);
}

float halfToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000u) << 16;
  const uint32_t exp = (h >> 10) & 0x1f, mant = h & 0x3ffu;
  if (exp == 0) {
    // Zero and subnormals are mant × 2^-24. Negating the float, rather than setting bits, also
    // preserves -0.
    const float v = std::ldexp(float(mant), -24);
    return sign ? -v : v;
  }
  if (exp == 31) return std::bit_cast<float>(sign | 0x7f800000u | (mant << 13));
  // 112 is the difference of the biases, 127 - 15: 0x3c00 has exponent 15, which becomes 127 and
  // gives 1.0.
  return std::bit_cast<float>(sign | ((exp + 112) << 23) | (mant << 13));
}

namespace {

// Reads component i, counted in components and not bytes. Wider types are copied with memcpy
// because a row pointer need not be aligned for them.
template <PixelLayout::Type T>
inline float load(const uint8_t* p, int i) {
  if constexpr (T == PixelLayout::Type::U8) {
    return p[i] * (1.0f / 255);
  } else if constexpr (T == PixelLayout::Type::F32) {
    float v;
    std::memcpy(&v, p + i * 4, 4);
    return v;
  } else {
    uint16_t v;
    std::memcpy(&v, p + i * 2, 2);
    if constexpr (T == PixelLayout::Type::U16Swapped) v = uint16_t((v >> 8) | (v << 8));
    if constexpr (T == PixelLayout::Type::Half)
      return halfToFloat(v);
    else
      return v * (1.0f / 65535);
  }
}

// Clamps to [0, 1]; NaN becomes 0.
inline float unit(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

template <PixelLayout::Type T>
inline void store(uint8_t* p, int i, float v) {
  if constexpr (T == PixelLayout::Type::U8) {
    p[i] = uint8_t(unit(v) * 255.f + 0.5f);
  } else if constexpr (T == PixelLayout::Type::F32) {
    std::memcpy(p + i * 4, &v, 4);
  } else {
    uint16_t u = T == PixelLayout::Type::Half ? floatToHalf(v) : uint16_t(unit(v) * 65535.f + 0.5f);
    if constexpr (T == PixelLayout::Type::U16Swapped) u = uint16_t((u >> 8) | (u << 8));
    std::memcpy(p + i * 2, &u, 2);
  }
}

constexpr int sizeOf(PixelLayout::Type t) {
  return t == PixelLayout::Type::U8 ? 1 : t == PixelLayout::Type::F32 ? 4 : 2;
}

template <PixelLayout::Type T>
void unpackT(const PixelLayout& l, const uint8_t* src, float* out, size_t n) {
  const size_t stride = size_t(l.channels) * sizeOf(T);
  if (l.colorComponents == 0) {
    for (size_t x = 0; x < n; ++x, src += stride, out += 4) {
      out[0] = out[1] = out[2] = 0;
      out[3] = load<T>(src, 0);
    }
    return;
  }
  const int r = l.color[0], g = l.color[1], b = l.color[2], a = l.alpha;
  for (size_t x = 0; x < n; ++x, src += stride, out += 4) {
    out[0] = load<T>(src, r);
    out[1] = load<T>(src, g);
    out[2] = load<T>(src, b);
    out[3] = a >= 0 ? load<T>(src, a) : 1.0f;
  }
  if (l.premultiplied) {
    // The first loop moved `out` to the end of the row, so it is rewound for a second pass that
    // divides colour by alpha. Stored bytes 64 with alpha 128 give about 0.5.
    out -= n * 4;
    for (size_t x = 0; x < n; ++x, out += 4) {
      const float al = out[3];
      // Zero alpha makes the colour zero instead of dividing by zero.
      const float k = al > 0 ? 1 / al : 0;
      out[0] *= k, out[1] *= k, out[2] *= k;
    }
  }
}

template <PixelLayout::Type T>
void packT(const PixelLayout& l, const float* in, uint8_t* dst, size_t n) {
  const size_t stride = size_t(l.channels) * sizeOf(T);
  if (l.colorComponents == 0) {
    for (size_t x = 0; x < n; ++x, dst += stride, in += 4) store<T>(dst, 0, in[3]);
    return;
  }
  const int a = l.alpha;
  // A skip component gets "opaque".
  int skip = -1;
  // A channel that is neither colour nor alpha is the skipped one. In XRGB the colours use 1, 2
  // and 3, which leaves 0.
  if (a < 0 && l.channels > l.colorComponents) {
    bool used[4] = {};
    for (int c : l.color) used[c] = true;
    for (int c = 0; c < l.channels; ++c)
      if (!used[c]) skip = c;
  }
  for (size_t x = 0; x < n; ++x, dst += stride, in += 4) {
    const float al = a >= 0 ? in[3] : 1.0f;
    // Layouts that store straight colour, or no alpha at all, write the colour unscaled. The clamp
    // keeps an out-of-range float alpha from brightening or negating it.
    const float k = l.premultiplied ? std::clamp(al, 0.f, 1.f) : 1.0f;
    if (l.colorComponents == 1) {
      // RGB is reduced to gray by Rec. 709 luma weights. They add up to 1, so a pixel with equal
      // R, G and B keeps its value.
      store<T>(dst, l.color[0], (0.2126f * in[0] + 0.7152f * in[1] + 0.0722f * in[2]) * k);
    } else {
      store<T>(dst, l.color[0], in[0] * k);
      store<T>(dst, l.color[1], in[1] * k);
      store<T>(dst, l.color[2], in[2] * k);
    }
    if (a >= 0) store<T>(dst, a, al);
    if (skip >= 0) store<T>(dst, skip, 1.0f);
  }
}

}  // namespace

// `rgba` must have room for 4n floats whatever the layout, since missing components are filled in.
void unpackRow(const PixelLayout& l, const uint8_t* src, float* rgba, size_t n) {
  switch (l.type) {
    case PixelLayout::Type::U8:
      return unpackT<PixelLayout::Type::U8>(l, src, rgba, n);
    case PixelLayout::Type::U16:
      return unpackT<PixelLayout::Type::U16>(l, src, rgba, n);
    case PixelLayout::Type::U16Swapped:
      return unpackT<PixelLayout::Type::U16Swapped>(l, src, rgba, n);
    case PixelLayout::Type::Half:
      return unpackT<PixelLayout::Type::Half>(l, src, rgba, n);
    case PixelLayout::Type::F32:
      return unpackT<PixelLayout::Type::F32>(l, src, rgba, n);
  }
}

// Alpha-only layouts take just the fourth float of each pixel and discard the colour.
void packRow(const PixelLayout& l, const float* rgba, uint8_t* dst, size_t n) {
  switch (l.type) {
    case PixelLayout::Type::U8:
      return packT<PixelLayout::Type::U8>(l, rgba, dst, n);
    case PixelLayout::Type::U16:
      return packT<PixelLayout::Type::U16>(l, rgba, dst, n);
    case PixelLayout::Type::U16Swapped:
      return packT<PixelLayout::Type::U16Swapped>(l, rgba, dst, n);
    case PixelLayout::Type::Half:
      return packT<PixelLayout::Type::Half>(l, rgba, dst, n);
    case PixelLayout::Type::F32:
      return packT<PixelLayout::Type::F32>(l, rgba, dst, n);
  }
}

}  // namespace cg

// Fontconfig, Pango and x265 keep caches and tables for the life of the process in memory
// LeakSanitizer cannot trace (mmapped font caches, encoder globals): not leaks of ours. This
// file is linked by every user of the graphics library, so the hooks reach every test binary.
extern "C" const char* __lsan_default_suppressions() {
  // The LeakSanitizer runtime finds this function by its name, hence the C linkage. Each
  // newline-separated entry hides leaks whose stack trace matches that library name.
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libx265.so\n";
}
// Stops the runtime from printing the list of matched suppressions at exit.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
