#pragma once

// Helpers for point-operation row kernels (internal to coreimage, the GPU layer's look-up and
// the kernels registered with them).

#include <cstdint>
#include <cstring>
#include <limits>

#ifdef __AVX2__
#include <immintrin.h>
#endif

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

constexpr float kLumaR = 0.2125f, kLumaG = 0.7154f, kLumaB = 0.0721f;

// Runs f(r, g, b) on unpremultiplied colour and premultiplies again; alpha is kept.
template <class F>
inline void mapUnpremultiplied(const Row& row, F f) {
  const float* s = row.in[0];
  float* o = row.out;
  for (int i = 0; i < row.n; ++i, s += 4, o += 4) {
    const float a = s[3];
    const float k = a > 0 ? 1.0f / a : 0.0f;
    float c[3] = {s[0] * k, s[1] * k, s[2] * k};
    f(c);
    o[0] = c[0] * a, o[1] = c[1] * a, o[2] = c[2] * a, o[3] = a;
  }
}

// A point-operation image over `in` with its extent.
inline Image pointImage(const Image& in, RowFn fn, std::vector<float> params) {
  return Image(makeRowNode({in.node()}, fn, std::move(params), in.extent()), in.sampling());
}

// Eight-lane vectors for row kernels: plain arithmetic on them compiles to one AVX operation
// or two SSE ones. Comparisons give all-ones lanes; `a ? b : c` selects per lane.
using F8 = float __attribute__((vector_size(32)));
using I8 = std::int32_t __attribute__((vector_size(32)));
using U8 = std::uint32_t __attribute__((vector_size(32)));

inline F8 splat(float v) { return F8{} + v; }
inline F8 loadF8(const float* p) {
  F8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void storeF8(float* p, F8 v) { std::memcpy(p, &v, sizeof v); }
// One RGBA pixel's four channels.
using F4 = float __attribute__((vector_size(16)));
inline F4 loadF4(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void storeF4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
// The smaller and the larger of a and b; a where they are equal or either is NaN. (The compiler
// keeps such selects as a compare and a blend; the AVX minimum and maximum are the same select.)
#ifdef __AVX2__
inline F8 vmin(F8 a, F8 b) { return (F8)_mm256_min_ps((__m256)b, (__m256)a); }
inline F8 vmax(F8 a, F8 b) { return (F8)_mm256_max_ps((__m256)b, (__m256)a); }
#else
inline F8 vmin(F8 a, F8 b) { return b < a ? b : a; }
inline F8 vmax(F8 a, F8 b) { return a < b ? b : a; }
#endif
// Clamp (lo ≤ hi) that sends NaN to lo.
inline F8 vclamp(F8 v, F8 lo, F8 hi) { return vmin(hi, vmax(lo, v)); }
// The table entries at eight indices.
inline F8 gatherF8(const float* table, I8 index) {
#ifdef __AVX2__
  return (F8)_mm256_i32gather_ps(table, (__m256i)index, 4);
#else
  F8 v;
  for (int j = 0; j < 8; ++j) v[j] = table[index[j]];
  return v;
#endif
}
// Each lane, a whole number from 0 to 255, over 255 exactly as unit8() holds it.
inline F8 unitOf(F8 b) {
#if defined(__AVX2__) && defined(__FMA__)
  // The product by 1/255 is a bit off for some; one step of correction rounds all right.
  const __m256 r = _mm256_set1_ps(1 / 255.0f), q = _mm256_mul_ps(__m256(b), r);
  return F8(_mm256_fmadd_ps(_mm256_fnmadd_ps(q, _mm256_set1_ps(255.0f), __m256(b)), r, q));
#else
  return b / 255.0f;
#endif
}
// Whether every lane of a comparison result is set.
inline bool allLanes(I8 mask) {
#ifdef __AVX2__
  return _mm256_testc_si256((__m256i)mask, _mm256_set1_epi32(-1));
#else
  std::uint64_t w[4];
  std::memcpy(w, &mask, sizeof w);
  return (w[0] & w[1] & w[2] & w[3]) == ~std::uint64_t{0};
#endif
}
// 1 / a where a > 0, else 0.
inline F8 safeInverse(F8 a) {
  const auto pos = a > 0;
  return pos ? 1.0f / (pos ? a : 1.0f) : 0.0f;
}
// safeInverse of a row's alphas block by block, the last one's kept while they repeat (as those
// of a layer with one opacity, or an opaque one, do), which spares the division.
class RepeatedInverse {
 public:
  F8 operator()(F8 a) {
    if (!allLanes(a == a_)) a_ = a, inverse_ = safeInverse(a);
    return inverse_;
  }

 private:
  F8 a_ = splat(std::numeric_limits<float>::quiet_NaN()), inverse_{};
};

// Each pixel's alpha in all four of its lanes (two RGBA pixels per vector).
inline F8 alphaOf(F8 px) { return __builtin_shuffle(px, I8{3, 3, 3, 3, 7, 7, 7, 7}); }
// px with each pixel's alpha lane taken from `alpha`.
inline F8 withAlpha(F8 px, F8 alpha) {
  return __builtin_shuffle(px, alpha, I8{0, 1, 2, 11, 4, 5, 6, 15});
}

// Eight RGBA pixels as one vector per channel. Lane j holds pixel kPlanarLane[j] of the block.
struct Planar {
  F8 r, g, b, a;
};
constexpr int kPlanarLane[8] = {0, 2, 4, 6, 1, 3, 5, 7};

inline Planar loadPlanar(const float* p) {
  const F8 v0 = loadF8(p), v1 = loadF8(p + 8), v2 = loadF8(p + 16), v3 = loadF8(p + 24);
  const I8 lo{0, 8, 1, 9, 4, 12, 5, 13}, hi{2, 10, 3, 11, 6, 14, 7, 15};
  const I8 low2{0, 1, 8, 9, 4, 5, 12, 13}, high2{2, 3, 10, 11, 6, 7, 14, 15};
  const F8 t0 = __builtin_shuffle(v0, v1, lo), t1 = __builtin_shuffle(v0, v1, hi);
  const F8 t2 = __builtin_shuffle(v2, v3, lo), t3 = __builtin_shuffle(v2, v3, hi);
  return {__builtin_shuffle(t0, t2, low2), __builtin_shuffle(t0, t2, high2),
          __builtin_shuffle(t1, t3, low2), __builtin_shuffle(t1, t3, high2)};
}

inline void storePlanar(float* p, const Planar& q) {
  const I8 lo{0, 8, 1, 9, 4, 12, 5, 13}, hi{2, 10, 3, 11, 6, 14, 7, 15};
  const I8 low2{0, 1, 8, 9, 4, 5, 12, 13}, high2{2, 3, 10, 11, 6, 7, 14, 15};
  const F8 u0 = __builtin_shuffle(q.r, q.g, lo), u1 = __builtin_shuffle(q.b, q.a, lo);
  const F8 u2 = __builtin_shuffle(q.r, q.g, hi), u3 = __builtin_shuffle(q.b, q.a, hi);
  storeF8(p, __builtin_shuffle(u0, u1, low2));
  storeF8(p + 8, __builtin_shuffle(u0, u1, high2));
  storeF8(p + 16, __builtin_shuffle(u2, u3, low2));
  storeF8(p + 24, __builtin_shuffle(u2, u3, high2));
}

// Runs f(in, out, x) over the row in blocks of 8 pixels (32 floats): in[k] points at the
// block's pixels of input k, out at its output, x is the block's first column. A short last
// block is the row's last 8 pixels again when the row has 8 and the output shares no memory
// with the inputs (each pixel depends on its own inputs only, so those written twice come out
// the same); otherwise it runs on zero-padded copies. f always sees whole blocks.
template <int K, class F>
inline void forBlocks(const Row& r, F f) {
  const float* in[K > 0 ? K : 1] = {};
  int i = 0;
  for (; i + 8 <= r.n; i += 8) {
    for (int k = 0; k < K; ++k) in[k] = r.in[k] + 4 * i;
    f(in, r.out + 4 * i, r.x + i);
  }
  if (i == r.n) return;
  if (r.n >= 8) {
    const auto o0 = reinterpret_cast<std::uintptr_t>(r.out);
    const auto o1 = o0 + sizeof(float) * 4 * static_cast<std::size_t>(r.n);
    bool apart = true;
    for (int k = 0; k < K; ++k) {
      const auto i0 = reinterpret_cast<std::uintptr_t>(r.in[k]);
      apart = apart && (i0 >= o1 || i0 + (o1 - o0) <= o0);
    }
    if (apart) {
      i = r.n - 8;
      for (int k = 0; k < K; ++k) in[k] = r.in[k] + 4 * i;
      f(in, r.out + 4 * i, r.x + i);
      return;
    }
  }
  const std::size_t bytes = sizeof(float) * 4 * static_cast<std::size_t>(r.n - i);
  alignas(32) float pad[K > 0 ? K : 1][32] = {};
  alignas(32) float out[32];
  for (int k = 0; k < K; ++k) {
    std::memcpy(pad[k], r.in[k] + 4 * i, bytes);
    in[k] = pad[k];
  }
  f(in, out, r.x + i);
  std::memcpy(r.out + 4 * i, out, bytes);
}

}  // namespace ci
