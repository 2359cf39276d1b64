#include "platform/coreimage/Pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__F16C__)
#include <immintrin.h>
#endif

#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/PointOps.h"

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

const std::array<float, 256>& unit8() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = i / 255.0f;
    return t;
  }();
  return table;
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

// A transfer function on [0, 1] sampled at 1/4096 and read with linear interpolation: within
// 2e-5 of the function (far less away from black), at a fraction of the cost of pow.
class Curve {
 public:
  static constexpr int kSteps = 4096;
  explicit Curve(float (*f)(float)) {
    for (int i = 0; i <= kSteps; ++i) t_[i] = f(static_cast<float>(i) / kSteps);
    t_[kSteps + 1] = t_[kSteps];
  }
  // v in [0, 1].
  float operator()(float v) const {
    const float x = v * kSteps;
    const int i = static_cast<int>(x);
    return t_[i] + (x - static_cast<float>(i)) * (t_[i + 1] - t_[i]);
  }

 private:
  std::array<float, kSteps + 2> t_;
};

const Curve& toLinearCurve() {
  static const Curve c(srgbToLinear);
  return c;
}
const Curve& toSrgbCurve() {
  static const Curve c(linearToSrgb);
  return c;
}

// The sRGB byte of a linear value, rounded from double precision.
int roundedSrgb8(float v) {
  const double a = v;
  const double s = a <= 0.0031308 ? a * 12.92 : 1.055 * std::pow(a, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
}

// Opaque linear values → sRGB bytes, each the correctly rounded byte of the curve, from a table
// that stays in the first-level cache. Values fall in buckets by their top 16 bits (exponent and
// seven mantissa bits, from 2^-13, which and all below give 0, up to 1). A bucket is narrower
// than the step between two bytes' thresholds, so it holds at most one: its entry is its first
// byte times 2^16 plus 2^16 less the threshold's low 16 bits (0 without one), so adding a
// value's low 16 bits carries into the byte exactly from the threshold on.
constexpr std::int32_t kEncodeFirstBucket = 0x3900;  // 2^-13
constexpr float kEncodeLowestValue = 1.0f / 8192;

const std::vector<std::int32_t>& linearToSrgb8() {
  static const std::vector<std::int32_t> table = [] {
    const std::uint32_t lowest = std::uint32_t{kEncodeFirstBucket} << 16;
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    // The first bits of each byte from 1 to 255 (positive floats order as their bits).
    std::array<std::uint32_t, 257> first{};
    for (int b = 1; b <= 255; ++b) {
      std::uint32_t lo = lowest, hi = one;
      while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (roundedSrgb8(std::bit_cast<float>(mid)) >= b)
          hi = mid;
        else
          lo = mid + 1;
      }
      first[b] = lo;
    }
    first[256] = ~0u;
    std::vector<std::int32_t> t(((one - lowest) >> 16) + 1);
    for (std::size_t k = 0; k < t.size(); ++k) {
      const std::uint32_t start = lowest + (static_cast<std::uint32_t>(k) << 16);
      const int byte = roundedSrgb8(std::bit_cast<float>(start));
      const std::uint32_t past = std::min<std::uint32_t>(first[byte + 1] - start, 0x10000);
      t[k] = static_cast<std::int32_t>((static_cast<std::uint32_t>(byte) << 16) + 0x10000 - past);
    }
    return t;
  }();
  return table;
}

// The sRGB byte of an opaque linear value (NaN and below 2^-13 give 0, above 1 give 255).
[[gnu::always_inline]] inline std::uint8_t srgb8Of(const std::int32_t* table, float v) {
  const auto bits = std::bit_cast<std::int32_t>(clampSafe(v, kEncodeLowestValue, 1.0f));
  return static_cast<std::uint8_t>(((bits & 0xffff) + table[(bits >> 16) - kEncodeFirstBucket]) >>
                                   16);
}

// srgb8Of in each lane.
[[gnu::always_inline]] inline I8 srgb8Of(const std::int32_t* table, F8 v,
                                         [[maybe_unused]] TableLoads loads) {
  I8 bits;
  const F8 c = vclamp(v, splat(kEncodeLowestValue), splat(1));
  std::memcpy(&bits, &c, sizeof bits);
  const I8 bucket = bits >> 16;
  I8 e;
#ifdef __AVX2__
  if (loads == TableLoads::Gather) {
    // The table's address less its first bucket's offset, so the bucket is the index.
    const auto* base = reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(table) -
                                                    kEncodeFirstBucket * sizeof(std::int32_t));
    e = (I8)_mm256_i32gather_epi32(base, (__m256i)bucket, 4);
  } else
#endif
  {
    for (int j = 0; j < 8; ++j) e[j] = table[bucket[j] - kEncodeFirstBucket];
  }
  return ((bits & 0xffff) + e) >> 16;
}

// Eight RGBA8 pixels to floats: each colour byte through `color`, alpha through `alpha` (or 1).
[[gnu::always_inline]] inline void decodeRGBA8Block(const std::uint8_t* src, const float* color,
                                                    const float* alpha, float* dst,
                                                    TableLoads loads) {
  if (loads == TableLoads::Scalar) {
    for (int j = 0; j < 8; ++j, src += 4, dst += 4) {
      const float px[4] = {color[src[0]], color[src[1]], color[src[2]],
                           alpha ? alpha[src[3]] : 1.0f};
      std::memcpy(dst, px, sizeof px);
    }
    return;
  }
  I8 w;
  std::memcpy(&w, src, sizeof w);
  w = __builtin_shuffle(w, I8{kPlanarLane[0], kPlanarLane[1], kPlanarLane[2], kPlanarLane[3],
                              kPlanarLane[4], kPlanarLane[5], kPlanarLane[6], kPlanarLane[7]});
  storePlanar(
      dst, {gatherF8(color, w & 0xff), gatherF8(color, w >> 8 & 0xff),
            gatherF8(color, w >> 16 & 0xff), alpha ? gatherF8(alpha, w >> 24 & 0xff) : splat(1)});
}

#ifdef __AVX2__
// The faster way for `work` (which reads a table with the loads it is given) to read it, by the
// least of a few short runs of each: the least is what a run takes when nothing else takes the
// core. Gathers only where they win clearly.
template <class Work>
TableLoads fasterLoads(Work work) {
  constexpr int kRounds = 7;
  const auto time = [&](TableLoads loads) {
    const auto start = std::chrono::steady_clock::now();
    work(loads);
    return std::chrono::steady_clock::now() - start;
  };
  auto gather = std::chrono::steady_clock::duration::max(), scalar = gather;
  for (int r = 0; r < kRounds; ++r) {
    gather = std::min(gather, time(TableLoads::Gather));
    scalar = std::min(scalar, time(TableLoads::Scalar));
  }
  return gather * 10 < scalar * 9 ? TableLoads::Gather : TableLoads::Scalar;
}

// Each conversion timed as it runs: a row of opaque 8-bit sRGB pixels decoded, and encoded back.
TableLoadChoice measuredTableLoads() {
  constexpr int kPixels = 2048;
  std::vector<std::uint8_t> bytes(kPixels * 4);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = k % 4 == 3 ? 255 : std::uint8_t(k / 12 + (k * 7919) % 13);
  std::vector<float> floats(kPixels * 4);
  const cg::PixelLayout layout = *cg::PixelLayout::of(cg::PixelFormat::rgba8(), 3);
  const Encoding srgb = Encoding::of(cg::ColorSpace::sRGB());
  TableLoadChoice c;
  c.decode = fasterLoads([&](TableLoads loads) {
    decodeRow(layout, bytes.data(), srgb, floats.data(), kPixels, loads);
    asm volatile("" : : "r"(floats.data()) : "memory");
  });
  c.encode = fasterLoads([&](TableLoads loads) {
    encodeRow(floats.data(), Format::RGBA8, srgb, bytes.data(), kPixels, loads);
    asm volatile("" : : "r"(bytes.data()) : "memory");
  });
  return c;
}
#endif

}  // namespace

const TableLoadChoice& tableLoads() {
  static const TableLoadChoice chosen = [] {
#ifdef __AVX2__
    const char* set = std::getenv("MIRVOK_TABLE_LOADS");
    if (set && std::strcmp(set, "gather") == 0)
      return TableLoadChoice{TableLoads::Gather, TableLoads::Gather};
    if (set && std::strcmp(set, "scalar") == 0) return TableLoadChoice{};
    return measuredTableLoads();
#else
    return TableLoadChoice{};  // no vector gathers
#endif
  }();
  return chosen;
}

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

void addOpaqueSRGB8Blocks(const cg::PixelLayout& l, const std::uint8_t* src, int f, int n,
                          float* sums) {
  // Each pixel's word once, its bytes by shifts: a load a colour byte would cost more.
  const float* lut = srgb8ToLinear().data();
  const int sr = 8 * l.color[0], sg = 8 * l.color[1], sb = 8 * l.color[2];
  for (int b = 0; b < n; ++b, sums += 4) {
    float r = sums[0], g = sums[1], bl = sums[2], a = sums[3];
    for (int k = 0; k < f; ++k, src += 4) {
      std::uint32_t w;
      std::memcpy(&w, src, sizeof w);
      r += lut[w >> sr & 0xff], g += lut[w >> sg & 0xff], bl += lut[w >> sb & 0xff], a += 1.0f;
    }
    sums[0] = r, sums[1] = g, sums[2] = bl, sums[3] = a;
  }
}

void decodeRow(const cg::PixelLayout& l, const std::uint8_t* src, const Encoding& enc, float* dst,
               int n, TableLoads loads) {
  const bool srgb = enc.kind == Encoding::Kind::SRGB;
  if (l.type == cg::PixelLayout::Type::U8 && l.colorComponents == 3 &&
      (enc.kind != Encoding::Kind::Other)) {
    // 8-bit RGB(A) in any order: table lookups, no pow per pixel.
    const auto& lut = srgb8ToLinear();
    const Curve& toLinear = toLinearCurve();
    const auto& unit = unit8();
    const int ch = l.channels, ri = l.color[0], gi = l.color[1], bi = l.color[2], ai = l.alpha;
    auto pixel = [&](const std::uint8_t* src, float* dst) {
      const int a8 = ai >= 0 ? src[ai] : 255;
      const float a = unit[a8];
      const int r = src[ri], g = src[gi], b = src[bi];
      if (!srgb) {
        dst[0] = unit[r], dst[1] = unit[g], dst[2] = unit[b], dst[3] = a;
        if (!l.premultiplied) dst[0] *= a, dst[1] *= a, dst[2] *= a;
      } else if (a8 == 255 || !l.premultiplied) {
        dst[0] = lut[r] * a, dst[1] = lut[g] * a, dst[2] = lut[b] * a, dst[3] = a;
      } else if (a8 == 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
      } else {
        // Partly transparent: the colour unpremultiplied, through the curve (values above 1,
        // which valid premultiplied bytes do not hold, through the function itself).
        const float k = 1.0f / a8;
        const float v[3] = {r * k, g * k, b * k};
        for (int c = 0; c < 3; ++c)
          dst[c] = (v[c] <= 1.0f ? toLinear(v[c]) : srgbToLinear(v[c])) * a;
        dst[3] = a;
      }
    };
    int i = 0;
    const float* lutp = lut.data();
    const bool rgba = ri == 0 && gi == 1 && bi == 2 && ai == 3 && l.premultiplied;
    if (!srgb && rgba) {
      // Premultiplied RGBA read unconverted: each byte over 255.
      for (; i + 8 <= n; i += 8, src += 32, dst += 32)
        decodeRGBA8Block(src, unit.data(), unit.data(), dst, loads);
    } else if (srgb && ch == 4) {
      // Blocks of 8 pixels: table lookups alone when every alpha is 255 (or not premultiplied).
      for (; i + 8 <= n; i += 8, src += 32, dst += 32) {
        bool straight = ai < 0 || !l.premultiplied;
        if (!straight) {
          // Eight alpha bytes at once: each pixel's word against its alpha byte's mask.
          I8 words;
          std::memcpy(&words, src, sizeof words);
          const I8 mask = I8{} + static_cast<std::int32_t>(0xffu << (8 * ai));
          straight = allLanes((words & mask) == mask);
        }
        if (!straight) {
          for (int j = 0; j < 8; ++j) pixel(src + 4 * j, dst + 4 * j);
          continue;
        }
        if (rgba) {
          decodeRGBA8Block(src, lutp, nullptr, dst, loads);
          continue;
        }
        for (int j = 0; j < 8; ++j) {
          const float a = ai >= 0 ? unit[src[4 * j + ai]] : 1.0f;
          dst[4 * j] = lut[src[4 * j + ri]] * a, dst[4 * j + 1] = lut[src[4 * j + gi]] * a;
          dst[4 * j + 2] = lut[src[4 * j + bi]] * a, dst[4 * j + 3] = a;
        }
      }
    }
    for (; i < n; ++i, src += ch, dst += 4) pixel(src, dst);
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

void encodeRow(const float* src, Format format, const Encoding& enc, std::uint8_t* dst, int n,
               TableLoads loads) {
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
    const std::int32_t* table = linearToSrgb8().data();
    const Curve& toSrgb = toSrgbCurve();
    auto pixel = [&](const float* px, std::uint8_t* d) {
      const float a = clampSafe(px[3], 0.0f, 1.0f);
      std::uint8_t c[3];
      if (!(a > 0)) {
        c[0] = c[1] = c[2] = 0;
      } else if (!srgb) {
        for (int k = 0; k < 3; ++k)
          c[k] = static_cast<std::uint8_t>(clampSafe(px[k], 0.0f, a) * 255.0f + 0.5f);
      } else if (a >= 254.5f / 255) {
        // Opaque in 8 bits: the table on the unpremultiplied value.
        const float inv = 1.0f / a;
        for (int k = 0; k < 3; ++k) c[k] = srgb8Of(table, px[k] * inv);
      } else {
        const float inv = 1.0f / a;
        for (int k = 0; k < 3; ++k) {
          const float v = clampSafe(px[k] * inv, 0.0f, 1.0f);
          c[k] = static_cast<std::uint8_t>(clampSafe(toSrgb(v) * a, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
      }
      d[bgra ? 2 : 0] = c[0], d[1] = c[1], d[bgra ? 0 : 2] = c[2];
      d[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    };
    // Blocks of 8 pixels: the arithmetic on vectors; with sRGB, blocks that are all opaque in
    // 8 bits take table lookups and the others go pixel by pixel.
    const I8 toPixelOrder{0, 4, 1, 5, 2, 6, 3, 7};
    RepeatedInverse inverse;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      const Planar p = loadPlanar(src + 4 * i);
      const F8 a = vclamp(p.a, F8{}, splat(1));
      I8 c[3];
      if (!srgb) {
        c[0] = __builtin_convertvector(vclamp(p.r, F8{}, a) * 255.0f + 0.5f, I8);
        c[1] = __builtin_convertvector(vclamp(p.g, F8{}, a) * 255.0f + 0.5f, I8);
        c[2] = __builtin_convertvector(vclamp(p.b, F8{}, a) * 255.0f + 0.5f, I8);
      } else {
        if (!allLanes(a >= 254.5f / 255)) {
          for (int j = 0; j < 8; ++j) pixel(src + 4 * (i + j), dst + 4 * (i + j));
          continue;
        }
        const F8 inv = inverse(a);  // all above 0
        c[0] = srgb8Of(table, p.r * inv, loads), c[1] = srgb8Of(table, p.g * inv, loads);
        c[2] = srgb8Of(table, p.b * inv, loads);
      }
      const I8 alpha = __builtin_convertvector(a * 255.0f + 0.5f, I8);
      const I8 words = (bgra ? c[2] : c[0]) | c[1] << 8 | (bgra ? c[0] : c[2]) << 16 | alpha << 24;
      const I8 ordered = __builtin_shuffle(words, toPixelOrder);
      std::memcpy(dst + 4 * i, &ordered, sizeof ordered);  // little-endian: R (or B) first
    }
    for (; i < n; ++i) pixel(src + 4 * i, dst + 4 * i);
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

// Half floats of n floats (a multiple of 4), out of range values held at the largest finite
// half. Whole pixels at 16-byte boundaries go straight to memory, past the caches: a kept frame
// is read back only by a later pass.
void toHalves(const float* src, std::uint16_t* dst, int n) {
  constexpr float kMax = 65504.0f;
  int i = 0;
#if defined(__F16C__)
  const __m256 lo = _mm256_set1_ps(-kMax), hi = _mm256_set1_ps(kMax);
  auto halves = [&](int at) {
    const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(src + at), lo), hi);
    return _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT);
  };
  if (n >= 8 && reinterpret_cast<std::uintptr_t>(dst) % 16 == 8) {
    const __m128 v =
        _mm_min_ps(_mm_max_ps(_mm_loadu_ps(src), _mm_set1_ps(-kMax)), _mm_set1_ps(kMax));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT));
    i = 4;
  }
  if (reinterpret_cast<std::uintptr_t>(dst + i) % 16 == 0) {
    for (; i + 8 <= n; i += 8) _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), halves(i));
    _mm_sfence();
  }
  for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), halves(i));
#endif
  for (; i < n; ++i) dst[i] = cg::floatToHalf(std::clamp(src[i], -kMax, kMax));
}

void fromHalves(const std::uint16_t* src, float* dst, int n) {
  int i = 0;
#if defined(__F16C__)
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(dst + i,
                     _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))));
#endif
  for (; i < n; ++i) dst[i] = cg::halfToFloat(src[i]);
}

}  // namespace ci
