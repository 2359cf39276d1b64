#include "platform/coreimage/Blur.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#ifdef __SSE__
#include <immintrin.h>
#endif

#include "platform/coreimage/Nodes.h"
#include "platform/coreimage/Pixels.h"

namespace ci {

namespace {

constexpr double kDirectBelow = 3.0;  // sigma under which the exact kernel is used
// Sigmas from which the box passes run at a half and at a quarter of the resolution: the blur
// is then so wide that the result stays within a level or so of 8 bits of the full one.
constexpr double kHalfFrom = 8.0, kQuarterFrom = 32.0;
// Regions at a quarter of the resolution up to this many pixels (16 MiB of floats, a 12 MP
// picture's blur) are held in floats: each of their pixels stands for 16 of the result, and
// their round trip through half floats costs more than the memory it saves.
constexpr long long kSmallQuarterPixels = 1LL << 20;

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Plain vectors the compiler maps onto the target's registers (two SSE halves on baseline).
typedef float V16 __attribute__((vector_size(64)));
typedef float V8 __attribute__((vector_size(32)));
typedef float V4 __attribute__((vector_size(16)));

template <class V>
inline void load(V& v, const float* p) {
  std::memcpy(&v, p, sizeof v);
}
template <class V>
inline void store(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}

// Stores a line of eight pixels (p 16-byte aligned) past the caches; streamed() orders such
// stores before any that follow, as another thread that reads them needs.
inline void streamLine(float* p, const V8* o) {
#ifdef __SSE__
  const float* f = reinterpret_cast<const float*>(o);
  for (int k = 0; k < 32; k += 4) _mm_stream_ps(p + k, _mm_loadu_ps(f + k));
#else
  std::memcpy(p, o, 32 * sizeof(float));
#endif
}
inline void streamed() {
#ifdef __SSE__
  _mm_sfence();
#endif
}

// The colour of eight RGBA pixels (px[0..7]) packed into three vectors, R, G, B of each in turn.
inline void packColour(const V4* px, V8* rgb) {
  const V8 p01 = __builtin_shufflevector(px[0], px[1], 0, 1, 2, 4, 5, 6, 0, 0);
  const V8 p23 = __builtin_shufflevector(px[2], px[3], 0, 1, 2, 4, 5, 6, 0, 0);
  const V8 p45 = __builtin_shufflevector(px[4], px[5], 0, 1, 2, 4, 5, 6, 0, 0);
  const V8 p67 = __builtin_shufflevector(px[6], px[7], 0, 1, 2, 4, 5, 6, 0, 0);
  rgb[0] = __builtin_shufflevector(p01, p23, 0, 1, 2, 3, 4, 5, 8, 9);
  rgb[1] = __builtin_shufflevector(p23, p45, 2, 3, 4, 5, 8, 9, 10, 11);
  rgb[2] = __builtin_shufflevector(p45, p67, 4, 5, 8, 9, 10, 11, 12, 13);
}
// The reverse: pixel g's colour in the first three lanes of px[g] (the fourth is the next one's
// red, or for the last a copy of its blue).
inline void unpackColour(const V8* rgb, V4* px) {
  px[0] = __builtin_shufflevector(rgb[0], rgb[0], 0, 1, 2, 3);
  px[1] = __builtin_shufflevector(rgb[0], rgb[0], 3, 4, 5, 6);
  px[2] = __builtin_shufflevector(rgb[0], rgb[1], 6, 7, 8, 9);
  px[3] = __builtin_shufflevector(rgb[1], rgb[1], 1, 2, 3, 4);
  px[4] = __builtin_shufflevector(rgb[1], rgb[1], 4, 5, 6, 7);
  px[5] = __builtin_shufflevector(rgb[1], rgb[2], 7, 8, 9, 10);
  px[6] = __builtin_shufflevector(rgb[2], rgb[2], 2, 3, 4, 5);
  px[7] = __builtin_shufflevector(rgb[2], rgb[2], 5, 6, 7, 7);
}
// Eight pixels of three channels (R, G, B of each in turn, rgb[0..2]) as eight RGBA pixels with
// alpha 1 (rgba[0..3]).
inline void withOpaqueAlpha(const V8* rgb, V8* rgba) {
  const V8 one = V8{} + 1.0f;
  const V8 p23 = __builtin_shufflevector(rgb[0], rgb[1], 6, 7, 8, 9, 10, 11, 0, 0);
  const V8 p45 = __builtin_shufflevector(rgb[1], rgb[2], 4, 5, 6, 7, 8, 9, 0, 0);
  const V8 p67 = __builtin_shufflevector(rgb[2], rgb[2], 2, 3, 4, 5, 6, 7, 0, 0);
  rgba[0] = __builtin_shufflevector(rgb[0], one, 0, 1, 2, 8, 3, 4, 5, 8);
  rgba[1] = __builtin_shufflevector(p23, one, 0, 1, 2, 8, 3, 4, 5, 8);
  rgba[2] = __builtin_shufflevector(p45, one, 0, 1, 2, 8, 3, 4, 5, 8);
  rgba[3] = __builtin_shufflevector(p67, one, 0, 1, 2, 8, 3, 4, 5, 8);
}

// ---- Exact kernel ----------------------------------------------------------------------------

// acc[t] = Σ_k w[k] x(k + s·t) for t < K, w symmetric with 2S+1 taps: the centre tap, then the
// folded pairs (k, 2S−k), k stepping by Step from each start below Step. When s equals Step a
// step slides each side's window of K samples by one, so it loads two samples, not 2K. The order
// of the sums depends on Step only, so every variant gives a lane the same result.
template <class V, int K, int s, int Step, class X>
inline void foldTaps(X x, int S, const float* w, V (&acc)[K]) {
  const float wc = w[S];
#pragma GCC unroll 8
  for (int t = 0; t < K; ++t) {
    V c;
    x(S + s * t, c);
    acc[t] = wc * c;
  }
  for (int p = 0; p < Step && p < S; ++p) {
    V lo[K], hi[K];
#pragma GCC unroll 8
    for (int t = 0; t < K; ++t) x(p + s * t, lo[t]), x(2 * S - p + s * t, hi[t]);
    for (int k = p;;) {
      const float wk = w[k];
#pragma GCC unroll 8
      for (int t = 0; t < K; ++t) acc[t] += wk * (lo[t] + hi[t]);
      k += Step;
      if (k >= S) break;
      if constexpr (s == Step) {
#pragma GCC unroll 8
        for (int t = 0; t + 1 < K; ++t) lo[t] = lo[t + 1];
#pragma GCC unroll 8
        for (int t = K - 1; t > 0; --t) hi[t] = hi[t - 1];
        x(k + s * (K - 1), lo[K - 1]);
        x(2 * S - k, hi[0]);
      } else {
#pragma GCC unroll 8
        for (int t = 0; t < K; ++t) x(k + s * t, lo[t]), x(2 * S - k + s * t, hi[t]);
      }
    }
  }
}

// Across: out[0, n) = Σ_k w[k] src[i + 4k] (n a multiple of 4), eight pixels at a time (each
// ymm-sized output two pixels on from the last, so the taps alternate between two windows).
void convolveAcross(const float* src, float* out, int n, int S, const float* w) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    V8 acc[4];
    foldTaps<V8, 4, 2, 2>([&](int q, V8& v) { load(v, src + i + 4 * q); }, S, w, acc);
#pragma GCC unroll 4
    for (int t = 0; t < 4; ++t) store(out + i + 8 * t, acc[t]);
  }
  for (; i < n; i += 4) {
    V4 acc[1];
    foldTaps<V4, 1, 1, 2>([&](int q, V4& v) { load(v, src + i + 4 * q); }, S, w, acc);
    store(out + i, acc[0]);
  }
}

// Down: K output rows (out[t], n floats each) from the input rows rows[t + k].
template <int K>
void convolveDown(const float* const* rows, float* const* out, int n, int S, const float* w) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    V8 acc[K];
    foldTaps<V8, K, 1, 1>([&](int q, V8& v) { load(v, rows[q] + i); }, S, w, acc);
#pragma GCC unroll 4
    for (int t = 0; t < K; ++t) store(out[t] + i, acc[t]);
  }
  for (; i < n; i += 4) {
    V4 acc[K];
    foldTaps<V4, K, 1, 1>([&](int q, V4& v) { load(v, rows[q] + i); }, S, w, acc);
#pragma GCC unroll 4
    for (int t = 0; t < K; ++t) store(out[t] + i, acc[t]);
  }
}

// ---- Box passes ------------------------------------------------------------------------------

// Three "extended box" passes (box of radius r plus weight alpha at ±(r+1)) whose variances
// add up to sigma² exactly.
struct BoxPass {
  int r = 0;
  float alpha = 0;
};
BoxPass boxPass(double sigma) {
  const double v = sigma * sigma / 3;
  int r = static_cast<int>(std::floor(0.5 * (std::sqrt(12 * v + 1) - 1)));
  while ((r + 1) * (r + 2) / 3.0 <= v) ++r;
  while (r > 0 && r * (r + 1) / 3.0 > v) --r;
  const double a = (2 * r + 1) * (v - r * (r + 1) / 3.0) / (2 * ((r + 1.0) * (r + 1) - v));
  return {r, static_cast<float>(std::clamp(a, 0.0, 1.0))};
}

constexpr int kChunk = 16;  // lines each pass advances at a time

// Lines kept per ring: a pass reads its input up to D lines ahead of its output.
int ringLines(const BoxPass& b) { return static_cast<int>(std::bit_ceil(kChunk + 2u * b.r + 3)); }

// Three box passes down a block of B floats a line (a multiple of 8), resumable: source line j
// (of n0) is src(j), output line j goes to emit(j, o) as B / 8 vectors of eight. advance(t0) is
// told that source lines up to t0 are available (each call at most kChunk more than the last)
// and runs each pass as far as they allow. Each pass keeps its running sum in registers and
// writes its lines into a ring of `ring` lines, so the working set stays small however long the
// lines are. A line is held in vectors of sixteen and, for what is left, of eight: as wide as
// the target's registers go. The arithmetic of a lane is the same whatever the block or the
// vectors, so results do not depend on how columns or rows are grouped.
template <int B>
class BoxCascade {
  static_assert(B % 8 == 0);
  static constexpr int W = B / 16;        // vectors of sixteen a line
  static constexpr int R = (B % 16) / 8;  // and of eight after them
  struct Line {
    std::array<V16, W> w;
    std::array<V8, R> r;
  };

 public:
  BoxCascade(int n0, const BoxPass& b, float* rings, int ring)
      : r_(b.r),
        D_(2 * b.r + 2),
        n1_(n0 - D_),
        n2_(n1_ - D_),
        n3_(n2_ - D_),
        inv_(1.0f / (2 * b.r + 1 + 2 * b.alpha)),
        ali_(b.alpha * inv_),
        mask_(static_cast<unsigned>(ring) - 1),
        ring1_(rings),
        ring2_(rings + static_cast<std::ptrdiff_t>(ring) * B) {}

  bool done() const { return c3_ >= n3_; }
  // Output lines emitted so far.
  int emitted() const { return c3_; }

  template <class Src, class Emit>
  void advance(int t0, Src src, Emit emit) {
    auto line1 = [this](int j) { return ring1_ + (static_cast<unsigned>(j) & mask_) * B; };
    auto line2 = [this](int j) { return ring2_ + (static_cast<unsigned>(j) & mask_) * B; };
    const int t1 = std::min(n1_, t0 - D_);
    if (t1 > c1_) {
      if (c1_ == 0) start(s1_, src);
      run(s1_, src, into(line1), c1_, t1);
      c1_ = t1;
    }
    const int t2 = std::min(n2_, c1_ - D_);
    if (t2 > c2_) {
      if (c2_ == 0) start(s2_, line1);
      run(s2_, line1, into(line2), c2_, t2);
      c2_ = t2;
    }
    const int t3 = std::min(n3_, c2_ - D_);
    if (t3 > c3_) {
      if (c3_ == 0) start(s3_, line2);
      const auto out = [&](int j, const Line& o) {
        V8 o8[B / 8];
        eights(o, o8);
        emit(j, o8);
      };
      run(s3_, line2, out, c3_, t3);
      c3_ = t3;
    }
  }

 private:
  static void read(Line& x, const float* p) {
#pragma GCC unroll 8
    for (int m = 0; m < W; ++m) load(x.w[m], p + 16 * m);
#pragma GCC unroll 8
    for (int m = 0; m < R; ++m) load(x.r[m], p + 16 * W + 8 * m);
  }
  // The line as vectors of eight, in order.
  static void eights(const Line& x, V8* o) {
#pragma GCC unroll 8
    for (int m = 0; m < W; ++m) {
      o[2 * m] = __builtin_shufflevector(x.w[m], x.w[m], 0, 1, 2, 3, 4, 5, 6, 7);
      o[2 * m + 1] = __builtin_shufflevector(x.w[m], x.w[m], 8, 9, 10, 11, 12, 13, 14, 15);
    }
#pragma GCC unroll 8
    for (int m = 0; m < R; ++m) o[2 * W + m] = x.r[m];
  }
  template <class In>
  void start(Line& s, In in) const {
    s = Line{};
    for (int k = 1; k <= 2 * r_ + 1; ++k) {
      Line x;
      read(x, in(k));
#pragma GCC unroll 8
      for (int m = 0; m < W; ++m) s.w[m] += x.w[m];
#pragma GCC unroll 8
      for (int m = 0; m < R; ++m) s.r[m] += x.r[m];
    }
#pragma GCC unroll 8
    for (int m = 0; m < W; ++m) s.w[m] *= inv_;
#pragma GCC unroll 8
    for (int m = 0; m < R; ++m) s.r[m] *= inv_;
  }
  // The running sum is kept scaled by inv: out = s + (alpha·inv)(lo + hi), s += inv(hi − next),
  // and the sample that leaves next step stays in registers.
  template <class In, class Out>
  void run(Line& sum, In in, Out emit, int from, int to) const {
    const int D = D_;
    const float inv = inv_, ali = ali_;
    Line s = sum, l;
    read(l, in(from));
    for (int j = from; j < to; ++j) {
      Line n, h, o;
      read(n, in(j + 1));
      read(h, in(j + D));
#pragma GCC unroll 8
      for (int m = 0; m < W; ++m) {
        o.w[m] = s.w[m] + ali * (l.w[m] + h.w[m]);
        s.w[m] += inv * (h.w[m] - n.w[m]);
      }
#pragma GCC unroll 8
      for (int m = 0; m < R; ++m) {
        o.r[m] = s.r[m] + ali * (l.r[m] + h.r[m]);
        s.r[m] += inv * (h.r[m] - n.r[m]);
      }
      l = n;
      emit(j, o);
    }
    sum = s;
  }
  template <class LineAt>
  static auto into(LineAt line) {
    return [=](int j, const Line& o) {
      float* p = line(j);
#pragma GCC unroll 8
      for (int m = 0; m < W; ++m) store(p + 16 * m, o.w[m]);
#pragma GCC unroll 8
      for (int m = 0; m < R; ++m) store(p + 16 * W + 8 * m, o.r[m]);
    };
  }

  int r_, D_, n1_, n2_, n3_;
  float inv_, ali_;
  unsigned mask_;
  float *ring1_, *ring2_;
  Line s1_{}, s2_{}, s3_{};
  int c1_ = 0, c2_ = 0, c3_ = 0;
};

// The three passes over n0 lines in one go: prep(c0, t0) makes source lines [c0, t0) available.
template <int B, class Prep, class Src, class Emit>
void boxThree(int n0, const BoxPass& b, float* rings, int ring, Prep prep, Src src, Emit emit) {
  BoxCascade<B> passes(n0, b, rings, ring);
  for (int c0 = 0; !passes.done();) {
    const int t0 = std::min(n0, c0 + kChunk);
    prep(c0, t0);
    passes.advance(t0, src, emit);
    c0 = t0;
  }
}

// ---- The node --------------------------------------------------------------------------------

class GaussianNode final : public Node {
 public:
  // `clampEdges`: the input is the source of a clamp-to-extent, so pixels outside its extent
  // repeat the edge; otherwise they are transparent. Either way only the input's own pixels
  // are read, so a large radius costs no large margin. `reduction`: the blur runs at 1/reduction
  // of the resolution; above 1 its result is no closer than half floats, so an input it holds
  // whole, and its result kept for a later pass, are held as half floats, unless the region is
  // a small one at a quarter of the resolution.
  // An opaque input whose edges repeat (or that has none) gives an opaque result: the box
  // passes then blur R, G and B only and write alpha 1.
  GaussianNode(const NodePtr& in, double sigma, bool clampEdges, const cg::Rect& extent,
               int reduction = 1)
      : Node(extent, {in}),
        reduction_(reduction),
        clamp_(clampEdges),
        finite_(!in->extent().isInfinite()),
        colourOnly_(in->opaque() && (clampEdges || !finite_)),
        src_(in->pixelExtent()) {
    if (sigma < kDirectBelow) {
      const int s = gaussianOutset(sigma);
      weights_.resize(2 * s + 1);
      double total = 0;
      for (int k = -s; k <= s; ++k)
        total += weights_[k + s] = std::exp(-k * k / (2 * sigma * sigma));
      for (auto& w : weights_) w = static_cast<float>(w / total);
      support_ = s;
    } else {
      box_ = boxPass(sigma);
      support_ = 3 * (box_.r + 1);
    }
  }

  IRect regionOfInterest(int, const IRect& out) const override {
    const IRect r = out.outset(support_, support_);
    if (!finite_) return r;
    if (!clamp_) return r.intersect(src_);
    return clampInto(r);
  }
  // Box passes keep running sums, whose rounding depends on where a run starts: they render
  // their whole region at once, so the result does not depend on tiling.
  bool needsWholeRegion() const override { return weights_.empty(); }
  void render(const Buf& out, const Buf* in) const override {
    if (!weights_.empty()) return direct(out, in[0]);
    boxes(out, in[0].rect, &in[0], nullptr, [](int n, const std::function<void(int)>& fn) {
      for (int i = 0; i < n; ++i) fn(i);
    });
  }
  void renderWhole(const Buf& out, const Buf* in, const ParallelFor& par) const override {
    if (!weights_.empty()) return direct(out, in[0]);
    boxes(out, in[0].rect, &in[0], nullptr, par);
  }
  bool readsInputRows() const override { return weights_.empty(); }
  bool keepsHalves(const IRect& region) const override { return inHalves(region); }
  void renderWholeFromRows(const Buf& out, const InputRows& in,
                           const ParallelFor& par) const override {
    boxes(out, in.rect, nullptr, &in, par);
  }
  bool renderWholeToSink(const IRect& out, const Buf* in, const InputRows* rows,
                         const ParallelFor& par, const TileSink& sink,
                         const SRGB8Target* target) const override {
    if (!weights_.empty()) return false;
    return boxes(Buf{nullptr, 0, out}, in ? in->rect : rows->rect, in, rows, par, &sink, false,
                 target);
  }

 private:
  IRect clampInto(const IRect& r) const {
    auto cx = [&](long long v) { return std::clamp<long long>(v, src_.x, src_.maxX() - 1); };
    auto cy = [&](long long v) { return std::clamp<long long>(v, src_.y, src_.maxY() - 1); };
    return IRect::fromEdges(cx(r.x), cy(r.y), cx(r.maxX() - 1) + 1, cy(r.maxY() - 1) + 1);
  }
  // Pixels of the input that exist: a wider buffer (a kept region) holds zeros beyond.
  IRect valid(const IRect& in) const { return finite_ ? in.intersect(src_) : in; }
  IRect valid(const Buf& in) const { return valid(in.rect); }
  bool inHalves(const IRect& region) const {
    return reduction_ < 4 || region.area() > kSmallQuarterPixels;
  }

  // Exact kernel, one tile, in strips of kStrip columns: input rows blurred across into a ring
  // (one line per input row; an edge row serves all the rows it stands for), then down four
  // rows at a time, so a strip's lines stay in L1.
  void direct(const Buf& out, const Buf& in) const {
    const int S = support_;
    const int w = out.rect.w, h = out.rect.h;
    const int Y0 = out.rect.y - S;
    const IRect V = valid(in);
    if (V.empty() || (!clamp_ && (Y0 + h + 2 * S <= V.y || Y0 >= V.maxY()))) return out.fill(0);
    constexpr int kStrip = 64, K = 4;
    const int cap = 2 * S + K;
    // Lines an odd number of cache lines apart, so the rows read down do not share L1 sets.
    const std::size_t lineFloats = 16 * ((static_cast<std::size_t>(kStrip + 3) / 4) | 1);
    thread_local std::vector<float> ring, padded, zero;
    thread_local std::vector<int> tag;
    thread_local std::vector<const float*> down;
    ring.resize(cap * lineFloats);
    padded.resize(4 * static_cast<std::size_t>(kStrip + 2 * S));
    if (!clamp_) zero.assign(4 * kStrip, 0.0f);
    down.resize(h + 2 * S);
    const float* const wt = weights_.data();

    for (int sx = 0; sx < w; sx += kStrip) {
      const int sw = std::min(kStrip, w - sx);
      const int X0 = out.rect.x + sx - S, len0 = sw + 2 * S;
      const int a0 = std::clamp(V.x - X0, 0, len0);
      const int a1 = std::clamp(V.maxX() - X0, a0, len0);
      const bool padCols = a0 > 0 || a1 < len0;
      tag.assign(cap, INT_MIN);
      // Input row y (inside V), blurred across.
      auto line = [&](int y) -> const float* {
        const int slot = (y - V.y) % cap;
        float* d = ring.data() + slot * lineFloats;
        if (tag[slot] == y) return d;
        tag[slot] = y;
        const float* src;
        if (padCols) {
          float* p = padded.data();
          const float* first = in.at(V.x, y);
          const float* last = in.at(V.maxX() - 1, y);
          for (int i = 0; i < a0; ++i)
            for (int c = 0; c < 4; ++c) p[4 * i + c] = clamp_ ? first[c] : 0.0f;
          if (a1 > a0) std::copy_n(in.at(X0 + a0, y), 4 * (a1 - a0), p + 4 * a0);
          for (int i = a1; i < len0; ++i)
            for (int c = 0; c < 4; ++c) p[4 * i + c] = clamp_ ? last[c] : 0.0f;
          src = p;
        } else {
          src = in.at(X0, y);
        }
        convolveAcross(src, d, 4 * sw, S, wt);
        return d;
      };
      auto fill = [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
          const int sy = Y0 + j;
          if (sy >= V.y && sy < V.maxY())
            down[j] = line(sy);
          else
            down[j] = clamp_ ? line(std::clamp(sy, V.y, V.maxY() - 1)) : zero.data();
        }
      };
      fill(0, 2 * S);
      int y = 0;
      for (; y + K <= h; y += K) {
        fill(y + 2 * S, y + 2 * S + K);
        float* o[K];
        for (int t = 0; t < K; ++t) o[t] = out.row(out.rect.y + y + t) + 4 * sx;
        convolveDown<K>(down.data() + y, o, 4 * sw, S, wt);
      }
      for (; y < h; ++y) {
        fill(y + 2 * S, y + 2 * S + 1);
        float* o[1] = {out.row(out.rect.y + y) + 4 * sx};
        convolveDown<1>(down.data() + y, o, 4 * sw, S, wt);
      }
    }
  }

  // Box passes over the whole region. Across, input rows go in groups of eight whose pixels
  // are interleaved, so each step is eight independent pixels; the result goes to lines for
  // each block of eight columns, which the passes down read in order.
  // Mostly the region runs in strips of columns, one strip per job, across and down together:
  // each block keeps a ring of the lines across that the passes down still read, so nothing
  // between the passes leaves the cache. A blur so wide that a strip would blur across far
  // more columns for its neighbours than for itself runs across whole rows first, into a
  // buffer, then down each block.
  // The input is a rendered region (`in`) or rows rendered as the passes across ask for them.
  // With a sink, `out` has no pixels: each strip's rows go to the sink as the passes down finish
  // them, from a few lines that stay in cache; where the region does not run in strips it
  // returns false at once. Given a `target`, the rows of a blur of colour alone (an opaque
  // picture) are encoded into it instead of going to the sink.
  bool boxes(const Buf& out, const IRect& inRect, const Buf* in, const InputRows* rows,
             const ParallelFor& par, const TileSink* sink = nullptr, bool rowsHeld = false,
             const SRGB8Target* target = nullptr) const {
    return colourOnly_ ? boxesOf<3>(out, inRect, in, rows, par, sink, rowsHeld, target)
                       : boxesOf<4>(out, inRect, in, rows, par, sink, rowsHeld, target);
  }
  // The box passes over C channels of each pixel: R, G, B and A, or R, G and B with alpha 1.
  template <int C>
  bool boxesOf(const Buf& out, const IRect& inRect, const Buf* in, const InputRows* rows,
               const ParallelFor& par, const TileSink* sink, bool rowsHeld,
               const SRGB8Target* target) const {
    const int S = support_;
    const int w = out.rect.w, h = out.rect.h;
    const int X0 = out.rect.x - S, Y0 = out.rect.y - S;
    const int rowsNeeded = h + 2 * S;
    const IRect V = valid(inRect);
    auto zeros = [&] { return sink ? false : (out.fill(0), true); };
    if (V.empty()) return zeros();
    // Input rows that carry pixels; the others are zero or repeat an edge row.
    const int ry0 = std::max(Y0, V.y), ry1 = std::min(Y0 + rowsNeeded, V.maxY());
    const int inside = std::max(0, ry1 - ry0);
    if (!clamp_ && inside == 0) return zeros();
    const int tmpRows = inside > 0 ? inside : 1;
    const int firstRow = inside > 0 ? ry0 : std::clamp(Y0, V.y, V.maxY() - 1);
    // Rows per group across and columns per block down: lines of 48 or 64 floats, so that each
    // pass's step, which waits on the last, carries as many lanes as the registers hold.
    constexpr int G = 16;
    constexpr int L = C * G;          // floats per line of a group or block
    constexpr int kBandRows = 2 * G;  // input rows rendered at a time
    const int ring = ringLines(box_);
    const unsigned mask = static_cast<unsigned>(ring) - 1;
    auto slot = [=](float* lines, int j) { return lines + (static_cast<unsigned>(j) & mask) * L; };
    // Strips wide enough that the columns each one blurs across for its neighbours cost
    // little, and enough of them to share out: 64 to 256 columns, whole blocks.
    const int stripEights = std::clamp(std::max((w + 127) / 128, (S + 3) / 4), 8, 32);
    const int stripW = G * ((8 * stripEights + G - 1) / G);
    const bool inStrips = 2 * S <= stripW;
    if (sink && !inStrips) return false;
    if (rows && !rowsHeld && inside > 0 && inStrips && 16 * S > stripW) {
      // Strips would render much of their input twice: render it once, in bands of rows.
      const IRect r{V.x, firstRow, V.w, tmpRows};
      const bool halfInput = reduction_ > 1 && inHalves(r);
      const std::size_t floats = static_cast<std::size_t>(r.area()) * 4;
      PixelBlock whole(halfInput ? (floats + 1) / 2 : floats);
      const Buf input{whole.data(), static_cast<std::ptrdiff_t>(r.w) * 4, r};
      auto* const halves = reinterpret_cast<std::uint16_t*>(whole.data());
      auto halfRow = [&](int y) { return halves + static_cast<std::size_t>(y - r.y) * r.w * 4; };
      par((r.h + kBandRows - 1) / kBandRows, [&](int k) {
        const int y = r.y + k * kBandRows;
        const IRect b{r.x, y, r.w, std::min(kBandRows, r.maxY() - y)};
        if (!halfInput) return rows->fill(input.view(b));
        thread_local std::vector<float> band;
        band.resize(static_cast<std::size_t>(b.area()) * 4);
        const Buf f{band.data(), static_cast<std::ptrdiff_t>(r.w) * 4, b};
        rows->fill(f);
        for (int j = b.y; j < b.maxY(); ++j) toHalves(f.row(j), halfRow(j), 4 * r.w);
      });
      if (!halfInput) return boxes(out, r, &input, nullptr, par, sink, false, target);
      const InputRows held{r, [&](const Buf& dst) {
                             for (int j = dst.rect.y; j < dst.rect.maxY(); ++j)
                               fromHalves(halfRow(j) + 4 * (dst.rect.x - r.x), dst.row(j),
                                          4 * dst.rect.w);
                           }};
      return boxes(out, r, nullptr, &held, par, sink, true, target);
    }

    // Line across for each row down: an input row, an edge row repeated, or zeros.
    static constexpr float kZeros[L] = {};
    std::vector<int> lineOf(rowsNeeded);
    for (int j = 0; j < rowsNeeded; ++j) {
      const int y = Y0 + j;
      if (y >= ry0 && y < ry1)
        lineOf[j] = y - ry0;
      else
        lineOf[j] = clamp_ ? std::clamp(y, firstRow, firstRow + tmpRows - 1) - firstRow : -1;
    }
    // Large results bypass the cache: they are read again only after the whole region.
    const bool stream = !sink && static_cast<long long>(w) * h * 16 > (16ll << 20) &&
                        reinterpret_cast<std::uintptr_t>(out.data) % 16 == 0;

    // Lines across of the blocks: input row q of block b at data + b · blockFloats + (q & mask) ·
    // L.
    struct Lines {
      float* data;
      std::size_t blockFloats;
      unsigned mask;
      float* at(int b, int q) const {
        return data + b * blockFloats + (static_cast<unsigned>(q) & mask) * L;
      }
    };
    // The input columns [X, X + n) read, at least one (an edge that repeats): [x0, x1).
    auto columns = [&](int X, int n, int& x0, int& x1) {
      x0 = std::min(std::max(X, V.x), V.maxX() - 1);
      x1 = std::max(std::min(X + n, V.maxX()), x0 + 1);
    };
    // Input rows from `base` (up to kBandRows) over columns [x0, x1), rendered or in place.
    auto band = [&](int base, int x0, int x1) {
      if (!rows) return *in;
      thread_local std::vector<float> pixels;
      const int n = std::min(kBandRows, tmpRows - base);
      pixels.resize(static_cast<std::size_t>(n) * (x1 - x0) * 4);
      const Buf b{pixels.data(), static_cast<std::ptrdiff_t>(x1 - x0) * 4,
                  IRect{x0, firstRow + base, x1 - x0, n}};
      rows->fill(b);
      return b;
    };
    // Input rows [base, base + G) from src, columns [X, X + n + 2S) blurred across into the
    // lines of output columns [X + S, X + S + n).
    auto acrossGroup = [&](const Buf& src, int base, int X, int n, const Lines& lines) {
      const int count = std::min(G, tmpRows - base);
      int x0, x1;
      columns(X, n + 2 * S, x0, x1);
      const float* rowAt[G];
      for (int g = 0; g < G; ++g) rowAt[g] = src.at(x0, firstRow + base + std::min(g, count - 1));
      thread_local std::vector<float> scratch;
      scratch.resize(3 * static_cast<std::size_t>(ring) * L);
      float* const gathered = scratch.data();
      float* const rings = gathered + static_cast<std::ptrdiff_t>(ring) * L;
      auto prep = [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
          const int x = X + j;
          float* d = slot(gathered, j);
          if ((x < V.x || x >= V.maxX()) && !clamp_) {
            for (int q = 0; q < L; q += 8) store(d + q, V8{});
            continue;
          }
          const int i = std::clamp(x, x0, x1 - 1) - x0;
          if constexpr (C == 4) {
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) std::memcpy(d + 4 * g, rowAt[g] + 4 * i, 16);
          } else {
            V4 px[G];
            V8 rgb[3 * G / 8];
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) load(px[g], rowAt[g] + 4 * i);
#pragma GCC unroll 2
            for (int e = 0; e < G / 8; ++e) packColour(px + 8 * e, rgb + 3 * e);
#pragma GCC unroll 8
            for (int m = 0; m < 3 * G / 8; ++m) store(d + 8 * m, rgb[m]);
          }
        }
      };
      // Each vector holds a pixel of two rows of the group. A group starts at a multiple of G
      // and a ring holds a multiple of G lines, so the group's lines follow one another.
      auto emit = [&](int j, const V8* o) {
        float* const d = lines.at(j / G, base) + C * (j % G);
        if constexpr (C == 3) {
          // Whole vectors, each one float too long: that float lands where the line's next
          // pixel goes, which is written later.
          if (count == G && j % G != G - 1 && j + 1 < n) {
            V4 px[G];
#pragma GCC unroll 2
            for (int e = 0; e < G / 8; ++e) unpackColour(o + 3 * e, px + 8 * e);
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) store(d + g * L, px[g]);
            return;
          }
        }
        const char* const px = reinterpret_cast<const char*>(o);
        if (count == G) {
#pragma GCC unroll 16
          for (int g = 0; g < G; ++g) std::memcpy(d + g * L, px + 4 * C * g, 4 * C);
        } else {
          for (int g = 0; g < count; ++g) std::memcpy(d + g * L, px + 4 * C * g, 4 * C);
        }
      };
      boxThree<L>(
          n + 2 * S, box_, rings, ring, prep,
          [&](int j) -> const float* { return slot(gathered, j); }, emit);
    };
    // The passes down block b of `lines` (of a strip sw wide) advanced to row t0; output row j
    // of the strip goes to first + (j − j0) · stride, as RGBA pixels or, `colourAlone`
    // (std::true_type), as the colour the passes leave, three floats a pixel.
    auto downTo = [&](BoxCascade<L>& passes, const Lines& lines, int b, int sw, int t0,
                      float* first, std::ptrdiff_t stride, int j0, auto colourAlone) {
      auto src = [&](int j) { return lineOf[j] < 0 ? kZeros : lines.at(b, lineOf[j]); };
      constexpr int floats = colourAlone ? 3 : 4;  // a pixel
      float* const col = first + floats * G * b;
      const int pixels = std::min(G, sw - b * G);
      // A line of the block as its RGBA pixels, or as it is.
      auto rgba = [&](const V8* o, V8* opaque) -> const V8* {
        if constexpr (C == 4 || colourAlone) return o;
#pragma GCC unroll 2
        for (int e = 0; e < G / 8; ++e) withOpaqueAlpha(o + 3 * e, opaque + 4 * e);
        return opaque;
      };
      if (pixels < G) {
        // A last, narrower block: whole lines computed, its pixels stored.
        passes.advance(t0, src, [&](int j, const V8* o) {
          V8 p[G / 2];
          std::memcpy(col + (j - j0) * stride, rgba(o, p),
                      4 * static_cast<std::size_t>(floats * pixels));
        });
      } else if constexpr (colourAlone) {
        passes.advance(
            t0, src, [&](int j, const V8* o) { std::memcpy(col + (j - j0) * stride, o, 12 * G); });
      } else if (stream) {
        passes.advance(t0, src, [&](int j, const V8* o) {
          V8 p[G / 2];
          const V8* q = rgba(o, p);
#pragma GCC unroll 2
          for (int e = 0; e < G / 8; ++e) streamLine(col + (j - j0) * stride + 32 * e, q + 4 * e);
        });
      } else {
        passes.advance(t0, src, [&](int j, const V8* o) {
          V8 p[G / 2];
          const V8* q = rgba(o, p);
#pragma GCC unroll 8
          for (int m = 0; m < G / 2; ++m) store(col + (j - j0) * stride + 8 * m, q[m]);
        });
      }
    };
    // With a target, a blur of colour alone hands the target's encoding that colour.
    const bool encodes = C == 3 && target;

    if (!inStrips) {
      const int blocks = (w + G - 1) / G;
      const std::size_t blockFloats = static_cast<std::size_t>(tmpRows) * L;
      PixelBlock tmp(blocks * blockFloats);
      const Lines lines{tmp.data(), blockFloats, ~0u};
      if (w % G) std::fill_n(lines.at(blocks - 1, 0), blockFloats, 0.0f);
      par((tmpRows + kBandRows - 1) / kBandRows, [&](int k) {
        const int base = k * kBandRows;
        int x0, x1;
        columns(X0, w + 2 * S, x0, x1);
        const Buf src = band(base, x0, x1);
        for (int g = base; g < std::min(tmpRows, base + kBandRows); g += G)
          acrossGroup(src, g, X0, w, lines);
      });
      par(blocks, [&](int b) {
        thread_local std::vector<float> rings;
        rings.resize(2 * static_cast<std::size_t>(ring) * L);
        BoxCascade<L> passes(rowsNeeded, box_, rings.data(), ring);
        for (int t0 = 0; !passes.done();)
          downTo(passes, lines, b, w, t0 += kChunk, out.row(out.rect.y), out.stride, 0,
                 std::false_type{});
        if (stream) streamed();
      });
      return true;
    }

    // Lines of a block's ring across: those the passes down still read plus those the groups
    // across add ahead of them.
    const int across = static_cast<int>(std::bit_ceil(2u * kChunk + 2 * box_.r + 2 + G));
    par((w + stripW - 1) / stripW, [&](int strip) {
      const int sx = strip * stripW, sw = std::min(stripW, w - sx);
      const int blocks = (sw + G - 1) / G;
      const std::size_t blockFloats = static_cast<std::size_t>(across) * L;
      thread_local std::vector<float> acrossLines, downRings;
      acrossLines.resize(blocks * blockFloats);
      const Lines lines{acrossLines.data(), blockFloats, static_cast<unsigned>(across) - 1};
      if (sw % G) std::fill_n(lines.at(blocks - 1, 0), blockFloats, 0.0f);
      downRings.resize(blocks * 2 * static_cast<std::size_t>(ring) * L);
      std::vector<BoxCascade<L>> down;
      down.reserve(blocks);
      for (int b = 0; b < blocks; ++b)
        down.emplace_back(rowsNeeded, box_, downRings.data() + b * 2 * std::size_t(ring) * L, ring);
      int x0, x1;
      columns(X0 + sx, sw + 2 * S, x0, x1);
      // The sink's rows: as many as the passes down finish in one step.
      thread_local std::vector<float> finished;
      if (sink) finished.resize(static_cast<std::size_t>(kChunk) * 4 * sw);
      Buf src;
      int groupsDone = 0;
      for (int c0 = 0; c0 < rowsNeeded;) {
        const int t0 = std::min(rowsNeeded, c0 + kChunk);
        int need = -1;
        for (int j = c0; j < t0; ++j) need = std::max(need, lineOf[j]);
        for (; groupsDone * G <= need; ++groupsDone) {
          const int base = groupsDone * G;
          if (base % kBandRows == 0) src = band(base, x0, x1);
          acrossGroup(src, base, X0 + sx, sw, lines);
        }
        if (sink && encodes) {
          const int j0 = down[0].emitted();
          for (int b = 0; b < blocks; ++b)
            downTo(down[b], lines, b, sw, t0, finished.data(), 3 * sw, j0, std::true_type{});
          for (int k = 0; k < down[0].emitted() - j0; ++k)
            encodeOpaqueRGB(finished.data() + 3 * static_cast<std::size_t>(sw) * k, sw,
                            target->bgra, target->at(out.rect.x + sx, out.rect.y + j0 + k));
        } else if (sink) {
          const int j0 = down[0].emitted();
          for (int b = 0; b < blocks; ++b)
            downTo(down[b], lines, b, sw, t0, finished.data(), 4 * sw, j0, std::false_type{});
          if (const int n = down[0].emitted() - j0; n > 0)
            (*sink)(Buf{finished.data(), 4 * static_cast<std::ptrdiff_t>(sw),
                        IRect{out.rect.x + sx, out.rect.y + j0, sw, n}});
        } else {
          for (int b = 0; b < blocks; ++b)
            downTo(down[b], lines, b, sw, t0, out.row(out.rect.y) + 4 * sx, out.stride, 0,
                   std::false_type{});
        }
        c0 = t0;
      }
      if (stream) streamed();
    });
    return true;
  }

  std::vector<float> weights_;
  BoxPass box_;
  int support_ = 0;
  int reduction_;
  bool clamp_, finite_, colourOnly_;
  IRect src_;
};

// ---- Reduced resolution ----------------------------------------------------------------------

// Averages of f × f blocks: pixel (i, j) stands for input pixels [f i, f i + f) × [f j, f j + f).
// It runs tile by tile, so a wide blur never holds its input at full resolution. With
// `clampEdges` the input is the source of a clamp-to-extent: pixels outside its extent repeat
// the edge, read in place rather than through a copy of the clamped picture. A clamped input
// that stores 8-bit sRGB is read from its bytes, decoded as the sums take them, so it is never
// rendered into floats of its own.
class BlockAverageNode final : public Node {
 public:
  BlockAverageNode(const NodePtr& in, int f, bool clampEdges)
      : Node(clampEdges ? cg::Rect::infinite() : shrunk(in->extent(), f), {in}),
        f_(f),
        clamp_(clampEdges),
        src_(in->pixelExtent()),
        stored_(clampEdges ? StoredSRGB8::of(in) : std::nullopt),
        opaqueBytes_(stored_ && stored_->layout().alpha < 0 && stored_->layout().channels == 4) {}
  // Clamped, every block averages pixels of the input; the sum of a power of two of ones over
  // that power is exactly 1.
  bool opaque() const override {
    return clamp_ && (f_ & (f_ - 1)) == 0 && !src_.empty() && inputs()[0]->opaque();
  }
  IRect regionOfInterest(int, const IRect& out) const override {
    const long long f = f_;
    const IRect r = IRect::fromEdges(f * out.x, f * out.y, f * out.maxX(), f * out.maxY());
    if (!clamp_) return r;
    if (r.empty() || src_.empty()) return {};
    auto cx = [&](long long v) { return std::clamp<long long>(v, src_.x, src_.maxX() - 1); };
    auto cy = [&](long long v) { return std::clamp<long long>(v, src_.y, src_.maxY() - 1); };
    return IRect::fromEdges(cx(r.x), cy(r.y), cx(r.maxX() - 1) + 1, cy(r.maxY() - 1) + 1);
  }
  bool readsInputItself(int) const override { return stored_.has_value(); }
  void render(const Buf& out, const Buf* in) const override {
    if (clamp_ && src_.empty()) return out.fill(0);
    if (stored_) {
      switch (f_) {
        case 2:
          return averageStored<2>(out);
        case 4:
          return averageStored<4>(out);
        default:
          return averageStored<0>(out);
      }
    }
    switch (f_) {
      case 2:
        return average<2>(out, in[0]);
      case 4:
        return average<4>(out, in[0]);
      default:
        return average<0>(out, in[0]);
    }
  }

 private:
  // F: the block side fixed when compiled (0: f_). Rows and columns outside the input's
  // pixels are those of its edge when clamping; the sums run in the same order either way.
  template <int F>
  void average(const Buf& out, const Buf& in) const {
    const int f = F ? F : f_;
    const float inv = 1.0f / static_cast<float>(f * f);
    const int y0 = clamp_ ? src_.y : INT_MIN, y1 = clamp_ ? src_.maxY() - 1 : INT_MAX;
    const int x0 = clamp_ ? src_.x : INT_MIN, x1 = clamp_ ? src_.maxX() - 1 : INT_MAX;
    // Output columns whose blocks lie inside the input's columns, read straight.
    const int inFrom =
        clamp_ ? std::clamp(floorDiv(x0 + f - 1, f), out.rect.x, out.rect.maxX()) : out.rect.x;
    const int inTo =
        clamp_ ? std::clamp(floorDiv(x1 + 1, f), inFrom, out.rect.maxX()) : out.rect.maxX();
    auto edgeBlock = [&](int i, int j, float* o) {
      V4 sum{};
      for (int y = j * f; y < (j + 1) * f; ++y) {
        const int sy = std::clamp(y, y0, y1);
        for (int k = 0; k < f; ++k) {
          V4 v;
          load(v, in.at(std::clamp(i * f + k, x0, x1), sy));
          sum += v;
        }
      }
      store(o, sum * inv);
    };
    // Two pixels at a time, each vector half summing one block in the same order as one alone.
    for (int j = out.rect.y; j < out.rect.maxY(); ++j) {
      float* o = out.row(j);
      int i = out.rect.x;
      for (; i < inFrom; ++i, o += 4) edgeBlock(i, j, o);
      for (; i + 2 <= inTo; i += 2, o += 8) {
        V8 sum{};
        for (int y = j * f; y < (j + 1) * f; ++y) {
          const float* p = in.at(i * f, std::clamp(y, y0, y1));
          for (int k = 0; k < f; ++k) {
            V4 a, b;
            load(a, p + 4 * k), load(b, p + 4 * (f + k));
            sum += __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
          }
        }
        store(o, sum * inv);
      }
      for (; i < out.rect.maxX(); ++i, o += 4) edgeBlock(i, j, o);
    }
  }
  // The clamped sums of average(), in the same order, from the input's stored pixels: each
  // source row of a run of blocks summed from its bytes where it has no alpha, else decoded
  // into a line that stays in cache and summed from there.
  template <int F>
  void averageStored(const Buf& out) const {
    constexpr int kBlocks = 128;  // blocks a line serves
    const int f = F ? F : f_;
    const float inv = 1.0f / static_cast<float>(f * f);
    const int y0 = src_.y, y1 = src_.maxY() - 1, x0 = src_.x, x1 = src_.maxX() - 1;
    // Output columns whose blocks lie inside the input's columns.
    const int inFrom = std::clamp(floorDiv(x0 + f - 1, f), out.rect.x, out.rect.maxX());
    const int inTo = std::clamp(floorDiv(x1 + 1, f), inFrom, out.rect.maxX());
    thread_local std::vector<float> line;
    thread_local std::vector<std::uint8_t> scratch;
    line.resize(4 * static_cast<std::size_t>(kBlocks) * f);
    scratch.resize(4 * static_cast<std::size_t>(kBlocks) * f);
    // Source columns [c0, c1) of row y, decoded into the line.
    auto decoded = [&](int c0, int c1, int y) {
      const int sy = std::clamp(y, y0, y1);
      stored_->decode(stored_->pixels(c0, sy, c1 - c0, scratch.data()), line.data(), c1 - c0);
      return line.data();
    };
    // Blocks [ia, ib) of row j that reach past the input's columns, from one line of each of
    // their source rows: the few columns next to the edge they repeat.
    thread_local std::vector<float> edgeLines;
    auto edgeBlocks = [&](int ia, int ib, int j, float* o) {
      if (ia >= ib) return;
      const int c0 = std::clamp(ia * f, x0, x1), c1 = std::clamp(ib * f - 1, x0, x1) + 1;
      const std::size_t lineFloats = 4 * static_cast<std::size_t>(c1 - c0);
      edgeLines.resize(lineFloats * f);
      for (int t = 0; t < f; ++t) {
        decoded(c0, c1, j * f + t);
        std::copy_n(line.data(), lineFloats, edgeLines.data() + lineFloats * t);
      }
      for (int i = ia; i < ib; ++i, o += 4) {
        V4 sum{};
        for (int t = 0; t < f; ++t)
          for (int k = 0; k < f; ++k) {
            V4 v;
            load(v, edgeLines.data() + lineFloats * t + 4 * (std::clamp(i * f + k, x0, x1) - c0));
            sum += v;
          }
        store(o, sum * inv);
      }
    };
    for (int j = out.rect.y; j < out.rect.maxY(); ++j) {
      float* o = out.row(j);
      edgeBlocks(out.rect.x, inFrom, j, o);
      o += 4 * static_cast<std::ptrdiff_t>(inFrom - out.rect.x);
      for (int i = inFrom, n; i < inTo; i += n) {
        n = std::min(kBlocks, inTo - i);
        const int c0 = i * f, c1 = (i + n) * f;
        // The same columns of the next row of blocks, a row of the picture apart, are fetched
        // meanwhile.
        if (j + 1 < out.rect.maxY())
          for (int y = (j + 1) * f; y < (j + 2) * f; ++y)
            stored_->prefetch(c0, std::clamp(y, y0, y1), c1 - c0);
        V4 sum[kBlocks] = {};
        for (int y = j * f; y < (j + 1) * f; ++y) {
          if (opaqueBytes_) {
            const std::uint8_t* const bytes =
                stored_->pixels(c0, std::clamp(y, y0, y1), c1 - c0, scratch.data());
            addOpaqueSRGB8Blocks(stored_->layout(), bytes, f, n, reinterpret_cast<float*>(sum));
            continue;
          }
          const float* p = decoded(c0, c1, y);
          for (int b = 0; b < n; ++b)
            for (int k = 0; k < f; ++k, p += 4) {
              V4 v;
              load(v, p);
              sum[b] += v;
            }
        }
        for (int b = 0; b < n; ++b, o += 4) store(o, sum[b] * inv);
      }
      edgeBlocks(inTo, out.rect.maxX(), j, o);
    }
  }
  static cg::Rect shrunk(const cg::Rect& e, int f) {
    if (e.isEmpty() || e.isInfinite()) return e;
    const double x0 = std::floor(e.minX() / f), y0 = std::floor(e.minY() / f);
    return cg::Rect(x0, y0, std::ceil(e.maxX() / f) - x0, std::ceil(e.maxY() / f) - y0);
  }
  int f_;
  bool clamp_;
  IRect src_;
  std::optional<StoredSRGB8> stored_;
  bool opaqueBytes_;  // the stored pixels have no alpha: their sums need no decoded row
};

// A picture at 1/f of the resolution interpolated back linearly: pixel x's centre lies at
// (x + 0.5) / f − 0.5 in low-resolution pixel centres.
class InterpolateUpNode final : public Node {
 public:
  InterpolateUpNode(const NodePtr& low, int f, const cg::Rect& extent)
      : Node(extent, {low}), f_(f) {}
  IRect regionOfInterest(int, const IRect& out) const override {
    return IRect::fromEdges(floorDiv(out.x, f_) - 1, floorDiv(out.y, f_) - 1,
                            floorDiv(out.maxX() - 1, f_) + 2, floorDiv(out.maxY() - 1, f_) + 2);
  }
  // Each low-resolution row is interpolated across once (into a ring of two lines), two
  // pixels at a time, and each output row lies between two of them. The next row to be read
  // is fetched into the cache meanwhile: the low-resolution picture is too large to be there.
  void render(const Buf& out, const Buf* in) const override {
    const Buf& low = in[0];
    const int w = out.rect.w;
    thread_local std::vector<std::ptrdiff_t> offsets;
    thread_local std::vector<float> weights, lines;  // weights: each pixel's, four times
    offsets.resize(w);
    weights.resize(4 * static_cast<std::size_t>(w));
    lines.resize(2 * 4 * static_cast<std::size_t>(w));
    std::ptrdiff_t* const offset = offsets.data();
    float* const weight = weights.data();
    for (int k = 0; k < w; ++k) {
      int i;
      float t;
      tap(out.rect.x + k, i, t);
      offset[k] = 4 * static_cast<std::ptrdiff_t>(i - low.rect.x);
      for (int c = 0; c < 4; ++c) weight[4 * k + c] = t;
    }
    // What a row's pixels span, from the first's left tap to the last's right one.
    const std::size_t span =
        sizeof(float) * static_cast<std::size_t>(offset[w - 1] + 8 - offset[0]);
    int tag[2] = {INT_MIN, INT_MIN};
    auto across = [&](int j) -> const float* {
      float* line = lines.data() + 4 * static_cast<std::size_t>(w) * (j & 1);
      if (tag[j & 1] == j) return line;
      tag[j & 1] = j;
      if (j + 2 < low.rect.maxY()) prefetchRow(low.row(j + 2) + offset[0], span);
      const float* r = low.row(j);
      int k = 0;
      for (; k + 2 <= w; k += 2) {
        V4 a0, b0, a1, b1;
        load(a0, r + offset[k]), load(b0, r + offset[k] + 4);
        load(a1, r + offset[k + 1]), load(b1, r + offset[k + 1] + 4);
        const V8 p0 = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 4, 5, 6, 7);
        const V8 p1 = __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 4, 5, 6, 7);
        V8 t;
        load(t, weight + 4 * k);
        store(line + 4 * k, p0 + t * (p1 - p0));
      }
      for (; k < w; ++k) {
        V4 p0, p1, t;
        load(p0, r + offset[k]), load(p1, r + offset[k] + 4), load(t, weight + 4 * k);
        store(line + 4 * k, p0 + t * (p1 - p0));
      }
      return line;
    };
    for (int y = out.rect.y; y < out.rect.maxY(); ++y) {
      int j;
      float v;
      tap(y, j, v);
      const float* top = across(j);
      const float* bottom = across(j + 1);
      float* o = out.row(y);
      int k = 0;
      for (; k + 16 <= 4 * w; k += 16) {
        V16 a, b;
        load(a, top + k), load(b, bottom + k);
        store(o + k, a + v * (b - a));
      }
      for (; k < 4 * w; k += 4) {
        V4 a, b;
        load(a, top + k), load(b, bottom + k);
        store(o + k, a + v * (b - a));
      }
    }
  }

 private:
  void tap(int x, int& i, float& t) const {
    const double u = (x + 0.5) / f_ - 0.5;
    i = static_cast<int>(std::floor(u));
    t = static_cast<float>(u - i);
  }
  int f_;
};

}  // namespace

int gaussianOutset(double sigma) {
  return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma - 1e-9)) : 0;
}

NodePtr makeGaussianNode(const NodePtr& in, double sigma) {
  const int s = gaussianOutset(sigma);
  const cg::Rect extent = in->extent().insetBy(-s, -s);
  if (sigma >= kHalfFrom) {
    // Averaging f × f blocks and interpolating back linearly add variances of about
    // (f² − 1) / 12 and f² / 6; the passes at low resolution make up the rest.
    const int f = sigma >= kQuarterFrom ? 4 : 2;
    const double low = std::sqrt(sigma * sigma - (f * f - 1) / 12.0 - f * f / 6.0) / f;
    const NodePtr source = clampSource(in);
    const NodePtr blocks = std::make_shared<BlockAverageNode>(source ? source : in, f, !!source);
    const int sl = gaussianOutset(low);
    const NodePtr blurred = std::make_shared<GaussianNode>(
        blocks, low, false, blocks->extent().insetBy(-sl, -sl), f);
    return std::make_shared<InterpolateUpNode>(blurred, f, extent);
  }
  if (NodePtr source = clampSource(in))
    return std::make_shared<GaussianNode>(source, sigma, true, extent);
  return std::make_shared<GaussianNode>(in, sigma, false, extent);
}

}  // namespace ci
