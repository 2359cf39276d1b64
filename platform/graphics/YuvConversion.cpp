#include "platform/graphics/YuvConversion.h"

#include <cstring>
#include <initializer_list>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace cg {
namespace {

// Coefficients in 15-bit fixed point, for 8-bit R, G, B.
constexpr int kShift = 15;
constexpr int fixed(double v) { return int(v * (1 << kShift) + (v < 0 ? -0.5 : 0.5)); }
constexpr double kR = 0.2126, kB = 0.0722, kG = 1 - kR - kB;
constexpr double kLuma = 219.0 / 255, kChroma = 224.0 / 255;
constexpr int kYR = fixed(kR * kLuma), kYG = fixed(kG * kLuma), kYB = fixed(kB * kLuma);
constexpr int kUR = fixed(-kR / (2 * (1 - kB)) * kChroma),
              kUG = fixed(-kG / (2 * (1 - kB)) * kChroma), kUB = fixed(0.5 * kChroma);
constexpr int kVR = fixed(0.5 * kChroma), kVG = fixed(-kG / (2 * (1 - kR)) * kChroma),
              kVB = fixed(-kB / (2 * (1 - kR)) * kChroma);
// Offsets with rounding; chroma sums four pixels, so two more bits.
constexpr int kYBias = (16 << kShift) + (1 << (kShift - 1));
constexpr int kCBias = (128 << (kShift + 2)) + (1 << (kShift + 1));

// Eight lanes: plain arithmetic on them compiles to AVX operations.
using I8 = std::int32_t __attribute__((vector_size(32)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

// Eight pixels, or one, from BGRA bytes.
inline I8 load(const std::uint8_t* p) {
  I8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline int word(const std::uint8_t* p) {
  std::int32_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
inline void store(std::uint8_t* p, I8 v) {
  const Bytes8 b = __builtin_convertvector(v, Bytes8);
  std::memcpy(p, &b, sizeof b);
}

// Pixels are little-endian words: blue in the low byte.
template <class T>
T luma(T r, T g, T b) {
  return (kYR * r + kYG * g + kYB * b + kYBias) >> kShift;
}
template <class T>
T chromaU(T r, T g, T b) {
  return (kUR * r + kUG * g + kUB * b + kCBias) >> (kShift + 2);
}
template <class T>
T chromaV(T r, T g, T b) {
  return (kVR * r + kVG * g + kVB * b + kCBias) >> (kShift + 2);
}

void lumaRow(const std::uint8_t* s, std::uint8_t* y, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const I8 p = load(s + 4 * x);
    store(y + x, luma((p >> 16) & 255, (p >> 8) & 255, p & 255));
  }
  for (; x < width; ++x) {
    const int p = word(s + 4 * x);
    y[x] = std::uint8_t(luma((p >> 16) & 255, (p >> 8) & 255, p & 255));
  }
}

// The chroma sample of four pixels.
void chromaOfFour(std::initializer_list<const std::uint8_t*> pixels, std::uint8_t* u,
                  std::uint8_t* v) {
  int r = 0, g = 0, b = 0;
  for (const std::uint8_t* q : pixels) {
    const int p = word(q);
    r += (p >> 16) & 255, g += (p >> 8) & 255, b += p & 255;
  }
  *u = std::uint8_t(chromaU(r, g, b));
  *v = std::uint8_t(chromaV(r, g, b));
}

// Chroma of the pixel pairs of two rows.
void chromaRow(const std::uint8_t* s0, const std::uint8_t* s1, std::uint8_t* u, std::uint8_t* v,
               int count) {
  const I8 even{0, 2, 4, 6, 8, 10, 12, 14}, odd{1, 3, 5, 7, 9, 11, 13, 15};
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const I8 a0 = load(s0 + 8 * x), a1 = load(s0 + 8 * x + 32);
    const I8 b0 = load(s1 + 8 * x), b1 = load(s1 + 8 * x + 32);
    const I8 quad[4] = {__builtin_shuffle(a0, a1, even), __builtin_shuffle(a0, a1, odd),
                        __builtin_shuffle(b0, b1, even), __builtin_shuffle(b0, b1, odd)};
    // Red and blue summed in one word each (four bytes fit in 16 bits).
    I8 rb{}, g{};
    for (const I8& p : quad) rb += p & 0xff00ff, g += (p >> 8) & 255;
    const I8 r = rb >> 16, b = rb & 0xffff;
    store(u + x, chromaU(r, g, b));
    store(v + x, chromaV(r, g, b));
  }
  for (; x < count; ++x)
    chromaOfFour({s0 + 8 * x, s0 + 8 * x + 4, s1 + 8 * x, s1 + 8 * x + 4}, u + x, v + x);
}

// The inverse matrix in 16-bit fixed point, with rounding: luma scale and each chroma weight.
constexpr int kInverseShift = 16;
constexpr int inverseFixed(double v) {
  return int(v * (1 << kInverseShift) + (v < 0 ? -0.5 : 0.5));
}
constexpr int kLumaScale = inverseFixed(1 / kLuma);
constexpr int kCrToR = inverseFixed(2 * (1 - kR) / kChroma);
constexpr int kCbToG = inverseFixed(-2 * (1 - kB) * kB / kG / kChroma);
constexpr int kCrToG = inverseFixed(-2 * (1 - kR) * kR / kG / kChroma);
constexpr int kCbToB = inverseFixed(2 * (1 - kB) / kChroma);
constexpr int kInverseBias = 1 << (kInverseShift - 1);

template <class T>
T clampByte(T v) {
  return v < 0 ? T{} + 0 : v > 255 ? T{} + 255 : v;
}
// An opaque BGRA word of luma c (scaled, biased) and chroma d, e (centred on 0).
template <class T>
T bgraWord(T c, T d, T e) {
  const T r = clampByte((c + kCrToR * e) >> kInverseShift);
  const T g = clampByte((c + kCbToG * d + kCrToG * e) >> kInverseShift);
  const T b = clampByte((c + kCbToB * d) >> kInverseShift);
  return b | (g << 8) | (r << 16) | (T{} + int(0xff000000u));
}

}  // namespace

void yuv420RowToBgra(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int x,
                     int n, std::uint8_t* bgra) {
  int i = 0;
#if defined(__AVX2__)
  // Eight at a time from an even column: four chroma samples, each for two pixels.
  if (x % 2 == 0) {
    const auto widen = [](__m128i bytes) {
      const __m256i v = _mm256_cvtepu8_epi32(bytes);
      I8 w;
      std::memcpy(&w, &v, sizeof w);
      return w;
    };
    const auto chroma = [&](const std::uint8_t* p) {
      std::int32_t four;
      std::memcpy(&four, p, sizeof four);
      const __m128i b = _mm_cvtsi32_si128(four);
      return widen(_mm_unpacklo_epi8(b, b)) - 128;
    };
    for (; i + 8 <= n; i += 8) {
      const I8 c =
          (widen(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y + x + i))) - 16) * kLumaScale +
          kInverseBias;
      const I8 w = bgraWord(c, chroma(u + (x + i) / 2), chroma(v + (x + i) / 2));
      std::memcpy(bgra + 4 * i, &w, sizeof w);
    }
  }
#endif
  for (; i < n; ++i) {
    const int at = x + i;
    const int w =
        bgraWord((y[at] - 16) * kLumaScale + kInverseBias, u[at / 2] - 128, v[at / 2] - 128);
    std::memcpy(bgra + 4 * i, &w, sizeof w);
  }
}

void bgraToYuv420(const std::uint8_t* bgra, std::ptrdiff_t stride, int width, int height,
                  const Yuv420Planes& out) {
  for (int y = 0; y < height; y += 2) {
    const std::uint8_t* s0 = bgra + y * stride;
    const std::uint8_t* s1 = y + 1 < height ? s0 + stride : s0;  // a last odd row counts twice
    lumaRow(s0, out.y + y * out.yStride, width);
    if (s1 != s0) lumaRow(s1, out.y + (y + 1) * out.yStride, width);
    std::uint8_t* u = out.u + (y / 2) * out.uStride;
    std::uint8_t* v = out.v + (y / 2) * out.vStride;
    chromaRow(s0, s1, u, v, width / 2);
    if (width % 2) {  // and so does a last odd column
      const std::ptrdiff_t last = 4 * std::ptrdiff_t(width - 1);
      chromaOfFour({s0 + last, s0 + last, s1 + last, s1 + last}, u + width / 2, v + width / 2);
    }
  }
}

}  // namespace cg
