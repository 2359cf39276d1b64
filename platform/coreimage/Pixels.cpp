#include "platform/coreimage/Pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#if defined(__x86_64__)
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

// The bits of the first linear value of each sRGB byte from 1 to 255 at [b] (positive floats
// order as their bits), from 2^-13 up; [0] is 0 and [256] past every float.
const std::array<std::uint32_t, 257>& srgb8Thresholds() {
  static const std::array<std::uint32_t, 257> first = [] {
    const std::uint32_t lowest = std::uint32_t{kEncodeFirstBucket} << 16;
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    std::array<std::uint32_t, 257> t{};
    for (int b = 1; b <= 255; ++b) {
      std::uint32_t lo = lowest, hi = one;
      while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (roundedSrgb8(std::bit_cast<float>(mid)) >= b)
          hi = mid;
        else
          lo = mid + 1;
      }
      t[b] = lo;
    }
    t[256] = ~0u;
    return t;
  }();
  return first;
}

const std::vector<std::int32_t>& linearToSrgb8() {
  static const std::vector<std::int32_t> table = [] {
    const std::uint32_t lowest = std::uint32_t{kEncodeFirstBucket} << 16;
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    const auto& first = srgb8Thresholds();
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

#if defined(__x86_64__)
// The 16-pixel ways, compiled for the instructions they use whatever the build's level, and run
// only where cpuRuns() finds them.
#define MIRVOK_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#define MIRVOK_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))
// GCC 12 takes the undefined vectors inside its AVX-512 intrinsics for uninitialised reads.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

// A table of 256 four-byte entries as four planes of bytes, byte k of every entry in plane k: a
// plane fills four 512-bit registers, which byte permutes read 64 entries at a time.
struct BytePlanes {
  alignas(64) std::uint8_t plane[4][256];
  template <class T>
  explicit BytePlanes(const std::array<T, 256>& t) {
    static_assert(sizeof(T) == 4);
    for (int i = 0; i < 256; ++i) {
      std::uint8_t b[4];
      std::memcpy(b, &t[i], sizeof b);
      for (int k = 0; k < 4; ++k) plane[k][i] = b[k];
    }
  }
};

const BytePlanes& srgb8ToLinearPlanes() {
  static const BytePlanes p(srgb8ToLinear());
  return p;
}
const BytePlanes& unit8Planes() {
  static const BytePlanes p(unit8());
  return p;
}
// The bits from which a value's sRGB byte is b + 1 at [b], for b up to 254.
const BytePlanes& nextSrgb8ThresholdPlanes() {
  static const BytePlanes p([] {
    std::array<std::uint32_t, 256> next{};
    std::copy_n(srgb8Thresholds().begin() + 1, 256, next.begin());
    return next;
  }());
  return p;
}

// One plane's bytes of the entries at the 64 indices x (`upper` where they are 128 or more),
// from the plane's four quarters.
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline __m512i planeBytes(__m512i x, __mmask64 upper,
                                                                    __m512i q0, __m512i q1,
                                                                    __m512i q2, __m512i q3) {
  return _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(q0, x, q1),
                                _mm512_permutex2var_epi8(q2, x, q3));
}

// A table's byte planes in sixteen registers: plane k's entries 64 q to 64 q + 63 in t<k><q>.
struct PlaneRegisters {
  __m512i t00, t01, t02, t03, t10, t11, t12, t13, t20, t21, t22, t23, t30, t31, t32, t33;
};

[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline PlaneRegisters registersOf(
    const BytePlanes& table) {
  const auto* p = reinterpret_cast<const __m512i*>(&table.plane[0][0]);
  return {p[0], p[1], p[2],  p[3],  p[4],  p[5],  p[6],  p[7],
          p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]};
}

// Byte 4 at(j, l) at byte 16 l + 4 j + c: a byte order for lookUp that puts pixel at(j, l) of
// 16 in lane l of register j, before the channels' places are added.
template <class At>
constexpr std::array<std::uint8_t, 64> pixelsAt(At at) {
  std::array<std::uint8_t, 64> order{};
  for (int l = 0; l < 4; ++l)
    for (int j = 0; j < 4; ++j)
      for (int c = 0; c < 4; ++c)
        order[16 * l + 4 * j + c] = static_cast<std::uint8_t>(4 * at(j, l));
  return order;
}
// Pixels 4 j to 4 j + 3 in register j.
alignas(64) constexpr auto kInPixelOrder = pixelsAt([](int j, int l) { return 4 * j + l; });
// Pixel j of blocks 0 to 3 of 4 pixels in register j.
alignas(64) constexpr auto kBlocksOf4 = pixelsAt([](int j, int l) { return 4 * l + j; });
// Pixel j % 2 of blocks 0 to 3 (j < 2), or 4 to 7, of 2 pixels in register j.
alignas(64) constexpr auto kBlocksOf2 = pixelsAt([](int j, int l) {
  return 8 * (j / 2) + 2 * l + j % 2;
});

// A byte order of pixelsAt with channel c of each pixel taken from its byte pos[c].
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline __m512i reorderOf(
    const std::array<std::uint8_t, 64>& pixels, const int (&pos)[4]) {
  const int places = pos[0] | pos[1] << 8 | pos[2] << 16 | pos[3] << 24;
  return _mm512_add_epi8(_mm512_load_si512(pixels.data()), _mm512_set1_epi32(places));
}

// Sixteen four-byte pixels w through the table, four floats each: unpacking the four planes'
// bytes within 128-bit lanes leaves the pixel `reorder` puts at bytes 16 l + 4 j to
// 16 l + 4 j + 3 in lane l of register j.
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline void lookUp(const PlaneRegisters& t, __m512i w,
                                                             __m512i reorder, __m512& f0,
                                                             __m512& f1, __m512& f2, __m512& f3) {
  const __m512i x = _mm512_permutexvar_epi8(reorder, w);
  const __mmask64 upper = _mm512_movepi8_mask(x);  // indices from 128 on
  const __m512i b0 = planeBytes(x, upper, t.t00, t.t01, t.t02, t.t03);
  const __m512i b1 = planeBytes(x, upper, t.t10, t.t11, t.t12, t.t13);
  const __m512i b2 = planeBytes(x, upper, t.t20, t.t21, t.t22, t.t23);
  const __m512i b3 = planeBytes(x, upper, t.t30, t.t31, t.t32, t.t33);
  const __m512i lo01 = _mm512_unpacklo_epi8(b0, b1), hi01 = _mm512_unpackhi_epi8(b0, b1);
  const __m512i lo23 = _mm512_unpacklo_epi8(b2, b3), hi23 = _mm512_unpackhi_epi8(b2, b3);
  f0 = _mm512_castsi512_ps(_mm512_unpacklo_epi16(lo01, lo23));
  f1 = _mm512_castsi512_ps(_mm512_unpackhi_epi16(lo01, lo23));
  f2 = _mm512_castsi512_ps(_mm512_unpacklo_epi16(hi01, hi23));
  f3 = _mm512_castsi512_ps(_mm512_unpackhi_epi16(hi01, hi23));
}

// Sixteen four-byte pixels w to 64 floats at dst in pixel order (`reorder` from
// kInPixelOrder), the lanes of `alphaLanes` 1 instead, only those of `kept` stored.
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline void decodeBlock(const PlaneRegisters& t,
                                                                  __m512i w, __m512i reorder,
                                                                  __mmask16 alphaLanes, float* dst,
                                                                  __mmask64 kept) {
  __m512 f0, f1, f2, f3;
  lookUp(t, w, reorder, f0, f1, f2, f3);
  const __m512 one = _mm512_set1_ps(1.0f);
  f0 = _mm512_mask_mov_ps(f0, alphaLanes, one), f1 = _mm512_mask_mov_ps(f1, alphaLanes, one);
  f2 = _mm512_mask_mov_ps(f2, alphaLanes, one), f3 = _mm512_mask_mov_ps(f3, alphaLanes, one);
  if (kept == ~__mmask64{0}) {
    _mm512_storeu_ps(dst, f0), _mm512_storeu_ps(dst + 16, f1);
    _mm512_storeu_ps(dst + 32, f2), _mm512_storeu_ps(dst + 48, f3);
  } else {
    _mm512_mask_storeu_ps(dst, static_cast<__mmask16>(kept), f0);
    _mm512_mask_storeu_ps(dst + 16, static_cast<__mmask16>(kept >> 16), f1);
    _mm512_mask_storeu_ps(dst + 32, static_cast<__mmask16>(kept >> 32), f2);
    _mm512_mask_storeu_ps(dst + 48, static_cast<__mmask16>(kept >> 48), f3);
  }
}

// The first n (below 64) of 64 lanes.
constexpr std::uint64_t firstLanes(int n) { return (std::uint64_t{1} << n) - 1; }

// Whether the bytes of w under `mask` are all 255.
[[gnu::always_inline]] MIRVOK_AVX512 inline bool all255Under(__m512i w, std::uint64_t mask) {
  return (_mm512_cmpeq_epi8_mask(w, _mm512_set1_epi8(-1)) & mask) == mask;
}

// Four-byte pixels through `table` in blocks of 16, the last one short where it needs to be:
// channel c of a pixel is the entry of its byte at pos[c], alpha 1 instead where alphaOne. A
// whole block with a byte under the mask `mustBe255` (of its 64) below 255 goes to
// other(src, dst) as two blocks of 8; a short one so ends the run. Returns the pixels done.
template <class Other>
MIRVOK_AVX512_VBMI int decodeByPermutes(const std::uint8_t* src, float* dst, int n,
                                        const BytePlanes& table, const int (&pos)[4], bool alphaOne,
                                        std::uint64_t mustBe255, const Other& other) {
  const PlaneRegisters t = registersOf(table);
  const __m512i reorder = reorderOf(kInPixelOrder, pos);
  const __mmask16 alphaLanes = alphaOne ? 0x8888 : 0;
  int i = 0;
  for (; i + 16 <= n; i += 16, src += 64, dst += 64) {
    const __m512i w = _mm512_loadu_si512(src);
    if (!all255Under(w, mustBe255)) {
      other(src, dst);
      other(src + 32, dst + 32);
      continue;
    }
    decodeBlock(t, w, reorder, alphaLanes, dst, ~__mmask64{0});
  }
  if (i < n) {
    // The last pixels, bytes of 255 after them; masked loads and stores touch none past them.
    const __m512i w = _mm512_mask_loadu_epi8(_mm512_set1_epi8(-1), firstLanes(4 * (n - i)), src);
    if (!all255Under(w, mustBe255)) return i;
    decodeBlock(t, w, reorder, alphaLanes, dst, firstLanes(4 * (n - i)));
    i = n;
  }
  return i;
}

// addOpaqueSRGB8Blocks for blocks of f = 2 or 4 pixels, 16 pixels at a time: the reorder puts
// the k-th pixels of four blocks in the four lanes of one register, so each block's sum takes
// its pixels in order. Returns the blocks done.
MIRVOK_AVX512_VBMI int addBlocksByPermutes(const std::uint8_t* src, int f, int n, float* sums,
                                           const int (&pos)[4]) {
  const PlaneRegisters t = registersOf(srgb8ToLinearPlanes());
  const __m512i reorder = reorderOf(f == 4 ? kBlocksOf4 : kBlocksOf2, pos);
  const __m512 one = _mm512_set1_ps(1.0f);
  const int per = 16 / f;  // blocks in 16 pixels
  int b = 0;
  for (; b + per <= n; b += per, src += 64) {
    __m512 f0, f1, f2, f3;
    lookUp(t, _mm512_loadu_si512(src), reorder, f0, f1, f2, f3);
    f0 = _mm512_mask_mov_ps(f0, 0x8888, one), f1 = _mm512_mask_mov_ps(f1, 0x8888, one);
    f2 = _mm512_mask_mov_ps(f2, 0x8888, one), f3 = _mm512_mask_mov_ps(f3, 0x8888, one);
    float* const s = sums + 4 * b;
    if (f == 4) {
      const __m512 sum = _mm512_loadu_ps(s);
      _mm512_storeu_ps(
          s, _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(_mm512_add_ps(sum, f0), f1), f2), f3));
    } else {
      const __m512 lo = _mm512_loadu_ps(s), hi = _mm512_loadu_ps(s + 16);
      _mm512_storeu_ps(s, _mm512_add_ps(_mm512_add_ps(lo, f0), f1));
      _mm512_storeu_ps(s + 16, _mm512_add_ps(_mm512_add_ps(hi, f2), f3));
    }
  }
  return b;
}

// 255 times the sRGB curve at linear values v in [2^-13, 1] (bits `bits`), within 0.26: 12.92 v
// at the foot, else 1.055 v^(1/2.4) - 0.055 from v's exponent (a power by a permute of 16
// values read at its low four bits) and a quadratic in its mantissa.
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline __m512 srgb255Near(__m512 v, __m512i bits,
                                                                    __m512 powers) {
  const __m512 m = _mm512_castsi512_ps(_mm512_ternarylogic_epi32(
      bits, _mm512_set1_epi32(0x007fffff), _mm512_set1_epi32(0x3f800000), 0xea));  // in [1, 2)
  const __m512 t = _mm512_sub_ps(m, _mm512_set1_ps(1.5f));
  __m512 p = _mm512_set1_ps(-0.065857792f);
  p = _mm512_fmadd_ps(p, t, _mm512_set1_ps(0.33329444f));
  p = _mm512_fmadd_ps(p, t, _mm512_set1_ps(1.1840536f));  // m^(5/12)
  const __m512 power = _mm512_permutexvar_ps(_mm512_srli_epi32(bits, 23), powers);
  const __m512 curve = _mm512_fmsub_ps(power, p, _mm512_set1_ps(255 * 0.055f));
  const __mmask16 foot = _mm512_cmp_ps_mask(v, _mm512_set1_ps(0.0031308f), _CMP_LE_OQ);
  return _mm512_mask_mul_ps(curve, foot, v, _mm512_set1_ps(255 * 12.92f));
}

// The last n (below 16) working pixels at src in four registers, opaque black after them; the
// masked loads touch none past them.
[[gnu::always_inline]] MIRVOK_AVX512 inline void loadOpaquePadded(const float* src, int n,
                                                                  __m512 (&x)[4]) {
  const __m512 black = _mm512_mask_mov_ps(_mm512_setzero_ps(), 0x8888, _mm512_set1_ps(1.0f));
  const std::uint64_t kept = firstLanes(4 * n);
  x[0] = _mm512_mask_loadu_ps(black, static_cast<__mmask16>(kept), src);
  x[1] = _mm512_mask_loadu_ps(black, static_cast<__mmask16>(kept >> 16), src + 16);
  x[2] = _mm512_mask_loadu_ps(black, static_cast<__mmask16>(kept >> 32), src + 32);
  x[3] = _mm512_mask_loadu_ps(black, static_cast<__mmask16>(kept >> 48), src + 48);
}

// What encodeBlockByPermutes reads, set up once a row.
struct EncodeRegisters {
  PlaneRegisters next;  // nextSrgb8ThresholdPlanes()
  __m512 powers;        // 255 × 1.055 × 2^(5 e / 12) for the exponent e = k - 15 at [k]
  __m512i reorder;      // pixel-ordered bytes to the order lookUp takes, pixels 4 j + l
  __m512i lowBytes;     // byte 0 of each lane of two registers, the second's after the first's
  __m512i swapRB;       // bytes 0 and 2 of each pixel swapped
};

// The constants of EncodeRegisters, made once.
struct EncodeConstants {
  alignas(64) float powers[16] = {};
  alignas(64) std::uint8_t lowBytes[64], swapRB[64];
  EncodeConstants() {
    for (int k = 2; k < 16; ++k)
      powers[k] = static_cast<float>(255 * 1.055 * std::exp2(5.0 * (k - 15) / 12));
    for (int k = 0; k < 64; ++k) {
      lowBytes[k] = static_cast<std::uint8_t>(4 * (k % 32));
      swapRB[k] = static_cast<std::uint8_t>(k % 2 == 0 ? k ^ 2 : k);
    }
  }
};

MIRVOK_AVX512_VBMI inline EncodeRegisters encodeRegisters() {
  static const EncodeConstants k;
  const int inPlace[4] = {0, 1, 2, 3};
  return {registersOf(nextSrgb8ThresholdPlanes()), _mm512_load_ps(k.powers),
          reorderOf(kInPixelOrder, inPlace), _mm512_load_si512(k.lowBytes),
          _mm512_load_si512(k.swapRB)};
}

// Sixteen working pixels x0 to x3 to sRGB bytes (RGBA, or BGRA) if their alphas are all
// exactly 1, each byte the one srgb8Of gives: the curve's approximation gives the byte or the
// one below it, and the next byte's threshold, looked up by byte permutes, tells which.
[[gnu::always_inline]] MIRVOK_AVX512_VBMI inline bool encodeBlockByPermutes(
    const EncodeRegisters& r, __m512 x0, __m512 x1, __m512 x2, __m512 x3, bool bgra,
    __m512i& bytes) {
  const __m512 lowest = _mm512_set1_ps(kEncodeLowestValue), one = _mm512_set1_ps(1.0f);
  if (_mm512_mask_cmp_ps_mask(0x8888, x0, one, _CMP_NEQ_UQ) |
      _mm512_mask_cmp_ps_mask(0x8888, x1, one, _CMP_NEQ_UQ) |
      _mm512_mask_cmp_ps_mask(0x8888, x2, one, _CMP_NEQ_UQ) |
      _mm512_mask_cmp_ps_mask(0x8888, x3, one, _CMP_NEQ_UQ))
    return false;  // an alpha not 1
  const __m512 v0 = _mm512_min_ps(_mm512_max_ps(x0, lowest), one);
  const __m512 v1 = _mm512_min_ps(_mm512_max_ps(x1, lowest), one);
  const __m512 v2 = _mm512_min_ps(_mm512_max_ps(x2, lowest), one);
  const __m512 v3 = _mm512_min_ps(_mm512_max_ps(x3, lowest), one);
  const __m512i b0 = _mm512_castps_si512(v0), b1 = _mm512_castps_si512(v1);
  const __m512i b2 = _mm512_castps_si512(v2), b3 = _mm512_castps_si512(v3);
  const __m512i n0 = _mm512_cvttps_epi32(srgb255Near(v0, b0, r.powers));
  const __m512i n1 = _mm512_cvttps_epi32(srgb255Near(v1, b1, r.powers));
  const __m512i n2 = _mm512_cvttps_epi32(srgb255Near(v2, b2, r.powers));
  const __m512i n3 = _mm512_cvttps_epi32(srgb255Near(v3, b3, r.powers));
  // The candidate bytes in pixel order, up to 254.
  const __m512i c = _mm512_min_epu8(
      _mm512_mask_blend_epi8(0xffffffff00000000u, _mm512_permutex2var_epi8(n0, r.lowBytes, n1),
                             _mm512_permutex2var_epi8(n2, r.lowBytes, n3)),
      _mm512_set1_epi8(static_cast<char>(254)));
  __m512 t0, t1, t2, t3;
  lookUp(r.next, c, r.reorder, t0, t1, t2, t3);
  const __mmask64 up =
      static_cast<__mmask64>(_mm512_cmpge_epu32_mask(b0, _mm512_castps_si512(t0))) |
      static_cast<__mmask64>(_mm512_cmpge_epu32_mask(b1, _mm512_castps_si512(t1))) << 16 |
      static_cast<__mmask64>(_mm512_cmpge_epu32_mask(b2, _mm512_castps_si512(t2))) << 32 |
      static_cast<__mmask64>(_mm512_cmpge_epu32_mask(b3, _mm512_castps_si512(t3))) << 48;
  bytes = _mm512_mask_add_epi8(c, up, c, _mm512_set1_epi8(1));
  bytes = _mm512_mask_mov_epi8(bytes, 0x8888888888888888u, _mm512_set1_epi8(-1));  // alpha
  if (bgra) bytes = _mm512_shuffle_epi8(bytes, r.swapRB);
  return true;
}

// Working pixels of alpha exactly 1 → sRGB bytes (RGBA, or BGRA) by encodeBlockByPermutes, in
// blocks of 16, the last one short where it needs to be. A whole block with another alpha goes
// to other(i) as two blocks of 8; a short one so ends the run. Returns the pixels done.
template <class Other>
MIRVOK_AVX512_VBMI int encodeOpaqueByPermutes(const float* src, std::uint8_t* dst, int n, bool bgra,
                                              const Other& other) {
  const EncodeRegisters r = encodeRegisters();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const float* p = src + 4 * i;
    __m512i bytes;
    if (encodeBlockByPermutes(r, _mm512_loadu_ps(p), _mm512_loadu_ps(p + 16),
                              _mm512_loadu_ps(p + 32), _mm512_loadu_ps(p + 48), bgra, bytes))
      _mm512_storeu_si512(dst + 4 * i, bytes);
    else
      other(i), other(i + 8);
  }
  if (i < n) {
    __m512 x[4];
    loadOpaquePadded(src + 4 * i, n - i, x);
    __m512i bytes;
    if (!encodeBlockByPermutes(r, x[0], x[1], x[2], x[3], bgra, bytes)) return i;
    _mm512_mask_storeu_epi8(dst + 4 * i, firstLanes(4 * (n - i)), bytes);
    i = n;
  }
  return i;
}

// srgb8Of in each of 16 lanes, by a gather or one load per lane.
[[gnu::always_inline]] MIRVOK_AVX512 inline __m512i srgb8Of16(const std::int32_t* table, __m512 v,
                                                              bool gather) {
  const __m512 lowest = _mm512_set1_ps(kEncodeLowestValue), one = _mm512_set1_ps(1.0f);
  const __m512i bits = _mm512_castps_si512(_mm512_min_ps(_mm512_max_ps(v, lowest), one));
  const __m512i bucket = _mm512_srli_epi32(bits, 16);
  // The table's address less its first bucket's offset, so the bucket is the index.
  const auto* base = reinterpret_cast<const int*>(reinterpret_cast<std::uintptr_t>(table) -
                                                  kEncodeFirstBucket * sizeof(std::int32_t));
  __m512i e;
  if (gather) {
    e = _mm512_i32gather_epi32(bucket, base, 4);
  } else {
    alignas(64) std::int32_t k[16], entry[16];
    _mm512_store_si512(k, bucket);
    for (int j = 0; j < 16; ++j) entry[j] = base[k[j]];
    e = _mm512_load_si512(entry);
  }
  const __m512i low = _mm512_and_si512(bits, _mm512_set1_epi32(0xffff));
  return _mm512_srli_epi32(_mm512_add_epi32(low, e), 16);
}

// Sixteen working pixels v0 to v3 to sRGB words (RGBA, or BGRA, in memory order) in `words`, if
// their alphas are all exactly 1: srgb8Of in each lane by 16-lane gathers or one load per lane.
[[gnu::always_inline]] MIRVOK_AVX512 inline bool encodeBlock(__m512 v0, __m512 v1, __m512 v2,
                                                             __m512 v3, const std::int32_t* table,
                                                             bool bgra, bool gather,
                                                             __m512i& words) {
  // Pixel k of 8 has its red and green in lanes k and 8 + k of one register, its blue and alpha
  // in another; two such registers then give one channel of 16 pixels.
  const __m512i redGreen =
      _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
  const __m512i blueAlpha = _mm512_add_epi32(redGreen, _mm512_set1_epi32(2));
  const __m512i first = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  const __m512i second = _mm512_add_epi32(first, _mm512_set1_epi32(8));
  const __m512 rg0 = _mm512_permutex2var_ps(v0, redGreen, v1);
  const __m512 rg1 = _mm512_permutex2var_ps(v2, redGreen, v3);
  const __m512 ba0 = _mm512_permutex2var_ps(v0, blueAlpha, v1);
  const __m512 ba1 = _mm512_permutex2var_ps(v2, blueAlpha, v3);
  const __m512 one = _mm512_set1_ps(1.0f);
  if (_mm512_cmpeq_ps_mask(_mm512_permutex2var_ps(ba0, second, ba1), one) != 0xffff) return false;
  const __m512i r = srgb8Of16(table, _mm512_permutex2var_ps(rg0, first, rg1), gather);
  const __m512i g = srgb8Of16(table, _mm512_permutex2var_ps(rg0, second, rg1), gather);
  const __m512i b = srgb8Of16(table, _mm512_permutex2var_ps(ba0, first, ba1), gather);
  words = _mm512_or_si512(_mm512_or_si512(bgra ? b : r, _mm512_slli_epi32(g, 8)),
                          _mm512_or_si512(_mm512_slli_epi32(bgra ? r : b, 16),
                                          _mm512_set1_epi32(static_cast<int>(0xff000000u))));
  return true;
}

// Working pixels of alpha exactly 1 → sRGB bytes (RGBA, or BGRA) in blocks of 16, the last one
// short where it needs to be. A whole block with another alpha goes to other(i) as two blocks
// of 8; a short one so ends the run. Returns the pixels done.
template <class Other>
MIRVOK_AVX512 int encodeOpaqueBy16(const float* src, std::uint8_t* dst, int n,
                                   const std::int32_t* table, bool bgra, bool gather, const Other& other) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const float* p = src + 4 * i;
    __m512i words;
    if (encodeBlock(_mm512_loadu_ps(p), _mm512_loadu_ps(p + 16), _mm512_loadu_ps(p + 32),
                    _mm512_loadu_ps(p + 48), table, bgra, gather, words)) {
      _mm512_storeu_si512(dst + 4 * i, words);
    } else {
      other(i);
      other(i + 8);
    }
  }
  if (i < n) {
    __m512 x[4];
    loadOpaquePadded(src + 4 * i, n - i, x);
    __m512i words;
    if (!encodeBlock(x[0], x[1], x[2], x[3], table, bgra, gather, words)) return i;
    _mm512_mask_storeu_epi8(dst + 4 * i, firstLanes(4 * (n - i)), words);
    i = n;
  }
  return i;
}
#pragma GCC diagnostic pop
#endif

// The fastest of `ways` (those the CPU runs, Scalar first) for `work` (which reads a table with
// the loads it is given), by the least of a few short runs of each: the least is what a run
// takes when nothing else takes the core. Another way than one load per lane only where it
// wins clearly.
template <class Work>
TableLoads fastestLoads(std::initializer_list<TableLoads> ways, Work work) {
  constexpr int kRounds = 7;
  std::vector<TableLoads> run;
  for (const TableLoads w : ways)
    if (cpuRuns(w)) run.push_back(w);
  if (run.size() < 2) return TableLoads::Scalar;
  std::vector<std::chrono::steady_clock::duration> least(
      run.size(), std::chrono::steady_clock::duration::max());
  for (int r = 0; r < kRounds; ++r)
    for (std::size_t k = 0; k < run.size(); ++k) {
      const auto start = std::chrono::steady_clock::now();
      work(run[k]);
      least[k] = std::min(least[k], std::chrono::steady_clock::now() - start);
    }
  std::size_t best = 0;
  for (std::size_t k = 1; k < run.size(); ++k)
    if (least[k] * 10 < least[best] * 9) best = k;
  return run[best];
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
  c.decode = fastestLoads({TableLoads::Scalar, TableLoads::Gather, TableLoads::Permute},
                          [&](TableLoads loads) {
                            decodeRow(layout, bytes.data(), srgb, floats.data(), kPixels, loads);
                            asm volatile("" : : "r"(floats.data()) : "memory");
                          });
  c.encode =
      fastestLoads({TableLoads::Scalar, TableLoads::Gather, TableLoads::Gather16,
                    TableLoads::Scalar16, TableLoads::Permute},
                   [&](TableLoads loads) {
                     encodeRow(floats.data(), Format::RGBA8, srgb, bytes.data(), kPixels, loads);
                     asm volatile("" : : "r"(bytes.data()) : "memory");
                   });
  return c;
}

}  // namespace

bool cpuRuns(TableLoads loads) {
#if defined(__x86_64__)
  static const bool avx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  }();
  static const bool vbmi = avx512 && __builtin_cpu_supports("avx512vbmi");
#else
  constexpr bool avx512 = false, vbmi = false;
#endif
  switch (loads) {
    case TableLoads::Scalar:
      return true;
    case TableLoads::Gather:
#ifdef __AVX2__
      return true;
#else
      return false;
#endif
    case TableLoads::Permute:
      return vbmi;
    case TableLoads::Gather16:
    case TableLoads::Scalar16:
      return avx512;
  }
  return false;
}

const TableLoadChoice& tableLoads() {
  static const TableLoadChoice chosen = [] {
    const char* set = std::getenv("MIRVOK_TABLE_LOADS");
    if (set && std::strcmp(set, "gather") == 0)
      return cpuRuns(TableLoads::Gather) ? TableLoadChoice{TableLoads::Gather, TableLoads::Gather}
                                         : TableLoadChoice{};
    if (set && std::strcmp(set, "scalar") == 0) return TableLoadChoice{};
    return measuredTableLoads();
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
                          float* sums, TableLoads loads) {
  const float* lut = srgb8ToLinear().data();
  const int sr = 8 * l.color[0], sg = 8 * l.color[1], sb = 8 * l.color[2];
#if defined(__x86_64__)
  if (loads == TableLoads::Permute && cpuRuns(loads) && (f == 2 || f == 4)) {
    const int b = addBlocksByPermutes(src, f, n, sums, {l.color[0], l.color[1], l.color[2], 3});
    src += 4 * static_cast<std::ptrdiff_t>(f) * b, sums += 4 * b, n -= b;
  }
#endif
  // Each pixel's word once, its bytes by shifts: a load a colour byte would cost more.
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
    const bool permute = loads == TableLoads::Permute && cpuRuns(loads);
    if (loads != TableLoads::Gather) loads = TableLoads::Scalar;  // for blocks of 8
    if (!srgb && rgba) {
      // Premultiplied RGBA read unconverted: each byte over 255.
      const auto block = [&](const std::uint8_t* src, float* dst) __attribute__((always_inline)) {
        decodeRGBA8Block(src, unit.data(), unit.data(), dst, loads);
      };
#if defined(__x86_64__)
      if (permute) {
        i = decodeByPermutes(src, dst, n, unit8Planes(), {0, 1, 2, 3}, false, 0, block);
        src += 4 * i, dst += 4 * i;
      }
#endif
      for (; i + 8 <= n; i += 8, src += 32, dst += 32) block(src, dst);
    } else if (srgb && ch == 4) {
      // Blocks of 8 pixels: table lookups alone when every alpha is 255 (or not premultiplied).
      const auto block = [&](const std::uint8_t* src, float* dst) __attribute__((always_inline)) {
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
          return;
        }
        if (rgba) {
          decodeRGBA8Block(src, lutp, nullptr, dst, loads);
          return;
        }
        for (int j = 0; j < 8; ++j) {
          const float a = ai >= 0 ? unit[src[4 * j + ai]] : 1.0f;
          dst[4 * j] = lut[src[4 * j + ri]] * a, dst[4 * j + 1] = lut[src[4 * j + gi]] * a;
          dst[4 * j + 2] = lut[src[4 * j + bi]] * a, dst[4 * j + 3] = a;
        }
      };
#if defined(__x86_64__)
      if (permute) {
        // Blocks of 16 whose alphas are all 255 (or that have none): the table alone, alpha 1.
        const std::uint64_t alphas = ai >= 0 ? 0x1111111111111111u << ai : 0;
        i = decodeByPermutes(src, dst, n, srgb8ToLinearPlanes(), {ri, gi, bi, ai >= 0 ? ai : 3},
                             true, alphas, block);
        src += 4 * i, dst += 4 * i;
      }
#endif
      for (; i + 8 <= n; i += 8, src += 32, dst += 32) block(src, dst);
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
    const bool by16 = srgb &&
                      (loads == TableLoads::Gather16 || loads == TableLoads::Scalar16 ||
                       loads == TableLoads::Permute) &&
                      cpuRuns(loads);
    const bool permute = loads == TableLoads::Permute, gather16 = loads == TableLoads::Gather16;
    loads = loads == TableLoads::Gather || gather16 ? TableLoads::Gather : TableLoads::Scalar;
    const I8 toPixelOrder{0, 4, 1, 5, 2, 6, 3, 7};
    RepeatedInverse inverse;
    const auto block = [&](int i) __attribute__((always_inline)) {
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
          return;
        }
        const F8 inv = inverse(a);  // all above 0
        c[0] = srgb8Of(table, p.r * inv, loads), c[1] = srgb8Of(table, p.g * inv, loads);
        c[2] = srgb8Of(table, p.b * inv, loads);
      }
      const I8 alpha = __builtin_convertvector(a * 255.0f + 0.5f, I8);
      const I8 words = (bgra ? c[2] : c[0]) | c[1] << 8 | (bgra ? c[0] : c[2]) << 16 | alpha << 24;
      const I8 ordered = __builtin_shuffle(words, toPixelOrder);
      std::memcpy(dst + 4 * i, &ordered, sizeof ordered);  // little-endian: R (or B) first
    };
    int i = 0;
#if defined(__x86_64__)
    // With sRGB, blocks of 16 whose alphas are all 1 need no division.
    if (by16 && permute) i = encodeOpaqueByPermutes(src, dst, n, bgra, block);
    if (by16 && !permute) i = encodeOpaqueBy16(src, dst, n, table, bgra, gather16, block);
#endif
    for (; i + 8 <= n; i += 8) block(i);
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

#if defined(__x86_64__)
namespace {

// encodeOpaqueRGB in blocks of 16 pixels by encodeBlockByPermutes, each block's colour spread
// into four pixels a register with alpha 1. Returns the pixels done.
MIRVOK_AVX512_VBMI int encodeOpaqueRGBByPermutes(const float* rgb, int n, bool bgra,
                                                 std::uint8_t* dst) {
  const EncodeRegisters r = encodeRegisters();
  // Pixel p's channel k is float 3 p + k of the block's 48: pixels 4 j to 4 j + 3 of register j
  // from floats 12 j to 12 j + 11, of the block's first two registers (j < 2) or its last two.
  alignas(64) static const auto spread = [] {
    std::array<std::array<std::int32_t, 16>, 4> idx{};
    for (int j = 0; j < 4; ++j)
      for (int l = 0; l < 16; ++l) idx[j][l] = 12 * j + 3 * (l / 4) + std::min(l % 4, 2) - 16 * (j / 2);
    return idx;
  }();
  const __m512i s0 = _mm512_load_si512(spread[0].data()), s1 = _mm512_load_si512(spread[1].data());
  const __m512i s2 = _mm512_load_si512(spread[2].data()), s3 = _mm512_load_si512(spread[3].data());
  const __m512 one = _mm512_set1_ps(1.0f);
  int i = 0;
  for (; i + 16 <= n; i += 16, rgb += 48, dst += 64) {
    const __m512 a = _mm512_loadu_ps(rgb), b = _mm512_loadu_ps(rgb + 16),
                 c = _mm512_loadu_ps(rgb + 32);
    __m512i bytes = _mm512_setzero_si512();  // every alpha is 1, so it is always set
    encodeBlockByPermutes(r, _mm512_mask_mov_ps(_mm512_permutex2var_ps(a, s0, b), 0x8888, one),
                          _mm512_mask_mov_ps(_mm512_permutex2var_ps(a, s1, b), 0x8888, one),
                          _mm512_mask_mov_ps(_mm512_permutex2var_ps(b, s2, c), 0x8888, one),
                          _mm512_mask_mov_ps(_mm512_permutex2var_ps(b, s3, c), 0x8888, one), bgra,
                          bytes);
    _mm512_storeu_si512(dst, bytes);
  }
  return i;
}

}  // namespace
#endif

void encodeOpaqueRGB(const float* rgb, int n, bool bgra, std::uint8_t* dst, TableLoads loads) {
  int i = 0;
#if defined(__x86_64__)
  if (loads == TableLoads::Permute && cpuRuns(loads)) {
    i = encodeOpaqueRGBByPermutes(rgb, n, bgra, dst);
    rgb += 3 * i, dst += 4 * i;
  }
#endif
  loads = loads == TableLoads::Gather || loads == TableLoads::Gather16 ? TableLoads::Gather
                                                                       : TableLoads::Scalar;
  typedef std::uint8_t U8x8 __attribute__((vector_size(8)));
  typedef std::uint8_t U8x16 __attribute__((vector_size(16)));
  typedef std::uint8_t U8x32 __attribute__((vector_size(32)));
  const std::int32_t* table = linearToSrgb8().data();
  // Pixel p's alpha lane, which the shuffles fill with any byte, is then set to 255.
  U8x32 alpha{};
  for (int p = 0; p < 8; ++p) alpha[4 * p + 3] = 255;
  for (; i + 8 <= n; i += 8, rgb += 24, dst += 32) {
    // Eight pixels' 24 values in order, R G B of each in turn.
    const U8x8 a = __builtin_convertvector(srgb8Of(table, loadF8(rgb), loads), U8x8);
    const U8x8 b = __builtin_convertvector(srgb8Of(table, loadF8(rgb + 8), loads), U8x8);
    const U8x8 c = __builtin_convertvector(srgb8Of(table, loadF8(rgb + 16), loads), U8x8);
    const U8x16 ab =
        __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const U8x16 cc = __builtin_shufflevector(c, c, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const U8x32 px =
        bgra ? __builtin_shufflevector(ab, cc, 2, 1, 0, 0, 5, 4, 3, 0, 8, 7, 6, 0, 11, 10, 9, 0, 14,
                                       13, 12, 0, 17, 16, 15, 0, 20, 19, 18, 0, 23, 22, 21, 0)
             : __builtin_shufflevector(ab, cc, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0, 12,
                                       13, 14, 0, 15, 16, 17, 0, 18, 19, 20, 0, 21, 22, 23, 0);
    const U8x32 out = px | alpha;
    std::memcpy(dst, &out, sizeof out);
  }
  for (; i < n; ++i, rgb += 3, dst += 4) {
    const std::uint8_t r = srgb8Of(table, rgb[0]), g = srgb8Of(table, rgb[1]),
                       b = srgb8Of(table, rgb[2]);
    dst[0] = bgra ? b : r, dst[1] = g, dst[2] = bgra ? r : b, dst[3] = 255;
  }
}

}  // namespace ci
