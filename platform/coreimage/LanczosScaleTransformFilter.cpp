#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputScale", KeyType::Number, 1.0, 0.05, 1.5, "Scale"},
                       {"inputAspectRatio", KeyType::Number, 1.0, 0.05, 2.0, "Aspect Ratio"}};

constexpr double kLobes = 3;
constexpr int kTableFloats = 4096;  // largest per-axis weight table, built with the node

double lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1;
  if (x >= kLobes) return 0;
  const double px = M_PI * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Four floats; the unaligned form reads and writes rows at any float offset.
using V4 = float __attribute__((vector_size(16)));
using V4u = float __attribute__((vector_size(16), aligned(4), may_alias));

V4 load4(const float* p) { return *reinterpret_cast<const V4u*>(p); }
void store4(float* p, V4 v) { *reinterpret_cast<V4u*>(p) = v; }

// Eight floats as two halves, which every target keeps in registers.
struct V8 {
  V4 low{}, high{};
};
V8 load8(const float* p) { return {load4(p), load4(p + 4)}; }
void madd(V8& a, float k, const V8& v) { a.low += k * v.low, a.high += k * v.high; }

// Taps of one axis for a run of outputs: output o reads inputs start[o] … start[o] + count[o] − 1
// (offsets from the run's first input) with weights w[o × taps …].
struct Taps {
  std::vector<int> start, count;
  std::vector<float> w;
};

// Per-thread scratch, reused by every tile the thread renders.
struct Scratch {
  Taps x, y;
  std::vector<double> kernel, acc;
  std::vector<float> row, spare;
  std::vector<const float*> rows;
};

// The ratio p / q in lowest terms equal to `scale` to within rounding, with p at most
// `maxP`; {0, 0} when there is none.
std::pair<int, int> smallRatio(double scale, int maxP) {
  for (int p = 1; p <= maxP; ++p) {
    const double q = std::round(p / scale);
    if (q >= 1 && std::abs(q * scale - p) <= 1e-13 * p) return {p, static_cast<int>(q)};
  }
  return {0, 0};
}

struct Axis {
  double scale = 1;
  int lo = -IRect::kFar, hi = IRect::kFar;  // input pixel range to clamp into
  int taps = 1;                             // kernel taps per output before clamping
  double stepCos = 1, stepSin = 0, stepCos3 = 1, stepSin3 = 0;
  // When the scale is period / shift, output o + period has the weights of output o, moved by
  // shift inputs: one table of unclamped taps per phase serves outputs with |o| ≤ tableReach.
  int period = 0, shift = 0;
  double tableReach = 0;
  std::vector<int> tableStart, tableCount;
  std::vector<float> tableW;

  void init(double s, int clampLo, int clampHi) {
    scale = s, lo = clampLo, hi = clampHi;
    const double k = std::min(1.0, scale);
    taps = static_cast<int>(std::ceil(2 * support())) + 1;
    stepCos = std::cos(M_PI * k), stepSin = std::sin(M_PI * k);
    stepCos3 = std::cos(M_PI * k / kLobes), stepSin3 = std::sin(M_PI * k / kLobes);
    std::tie(period, shift) = smallRatio(scale, std::max(1, kTableFloats / taps));
    if (period == 0) return;
    // Where the phase table drifts from the exact centres by more than 1e-9 of a pixel.
    const double drift = std::abs(1 / scale - static_cast<double>(shift) / period);
    tableReach = drift > 0 ? 1e-9 / drift : 2.0 * IRect::kFar;
    tableStart.resize(period), tableCount.resize(period);
    tableW.assign(static_cast<std::size_t>(period) * taps, 0.0f);
    std::vector<double> kernel(taps), acc(taps);
    for (int r = 0; r < period; ++r)
      direct(r, -IRect::kFar, IRect::kFar, tableStart[r], tableCount[r],
             tableW.data() + static_cast<std::size_t>(r) * taps, kernel.data(), acc.data());
  }
  double support() const { return kLobes / std::min(1.0, scale); }
  double centre(int o) const { return (o + 0.5) / scale - 0.5; }
  // Input pixel range needed for outputs [o0, o1).
  std::pair<int, int> range(int o0, int o1) const {
    const int a = static_cast<int>(std::floor(centre(o0) - support())) + 1;
    const int b = static_cast<int>(std::floor(centre(o1 - 1) + support())) + 1;
    return {std::clamp(a, lo, hi - 1), std::clamp(b, lo + 1, hi)};
  }

  // Kernel values at inputs first … first + taps − 1 around centre u. The two sines step by a
  // rotation from one tap to the next instead of being evaluated per tap.
  void kernel(double u, int first, double* out) const {
    const double k = std::min(1.0, scale);
    const double a = M_PI * (first - u) * k;
    double s1 = std::sin(a), c1 = std::cos(a), s3 = std::sin(a / kLobes), c3 = std::cos(a / kLobes);
    for (int t = 0; t < taps; ++t) {
      const double x = (first + t - u) * k, ax = std::abs(x);
      if (ax >= kLobes) {
        out[t] = 0;
      } else if (ax < 1e-4) {
        out[t] = lanczos(x);
      } else {
        const double px = M_PI * x;
        out[t] = kLobes * s1 * s3 / (px * px);
      }
      const double n1 = s1 * stepCos + c1 * stepSin, n3 = s3 * stepCos3 + c3 * stepSin3;
      c1 = c1 * stepCos - s1 * stepSin, c3 = c3 * stepCos3 - s3 * stepSin3;
      s1 = n1, s3 = n3;
    }
  }

  // Normalised weights of output o over inputs start … start + count − 1 (w holds `taps`
  // zeroed floats); inputs outside [clampLo, clampHi) add to the edge input.
  void direct(int o, int clampLo, int clampHi, int& start, int& count, float* w, double* kv,
              double* acc) const {
    const double u = centre(o);
    const int first = static_cast<int>(std::floor(u - support())) + 1;
    kernel(u, first, kv);
    int mn = IRect::kFar, mx = -IRect::kFar;
    for (int t = 0; t < taps; ++t) {
      if (kv[t] == 0) continue;
      const int c = std::clamp(first + t, clampLo, clampHi - 1);
      mn = std::min(mn, c), mx = std::max(mx, c);
    }
    if (mn > mx) mn = mx = std::clamp(static_cast<int>(std::floor(u)), clampLo, clampHi - 1);
    std::fill(acc, acc + taps, 0.0);
    double total = 0;
    for (int t = 0; t < taps; ++t) {
      if (kv[t] == 0) continue;
      acc[std::clamp(first + t, clampLo, clampHi - 1) - mn] += kv[t];
      total += kv[t];
    }
    start = mn, count = mx - mn + 1;
    for (int t = 0; t < count; ++t) w[t] = static_cast<float>(total != 0 ? acc[t] / total : 0);
  }

  // Weights for outputs [o0, o1) as offsets from input `base`, reading inputs [base, end).
  void weights(int o0, int o1, int base, int end, Taps& d, Scratch& s) const {
    const std::size_t n = static_cast<std::size_t>(o1 - o0);
    d.start.resize(n), d.count.resize(n);
    d.w.assign(n * taps, 0.0f);
    s.kernel.resize(taps), s.acc.resize(taps);
    for (int o = o0; o < o1; ++o) {
      const std::size_t j = static_cast<std::size_t>(o - o0);
      float* w = d.w.data() + j * taps;
      if (period != 0 && std::abs(static_cast<double>(o)) <= tableReach) {
        const int r = (o % period + period) % period;
        const long long first = tableStart[r] + static_cast<long long>((o - r) / period) * shift;
        const int count = tableCount[r];
        // Away from the clamped edges and inside the region asked for.
        if (first >= std::max(lo, base) && first + count <= std::min(hi, end)) {
          d.start[j] = static_cast<int>(first - base), d.count[j] = count;
          std::copy_n(tableW.data() + static_cast<std::size_t>(r) * taps, count, w);
          continue;
        }
      }
      int start = 0;
      direct(o, lo, hi, start, d.count[j], w, s.kernel.data(), s.acc.data());
      d.start[j] = start - base;
    }
  }
};

// Pixel x of Σ w[t] × rows[t], for the n floats of each row, goes to dst[8x, 8x + 4): two
// output rows share one buffer, pixel by pixel. Columns are summed in blocks held in registers.
void verticalPass(float* dst, const float* const* rows, const float* w, int taps, int n) {
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    V8 a0, a1, a2, a3;
    for (int t = 0; t < taps; ++t) {
      const float* r = rows[t] + i;
      const float k = w[t];
      madd(a0, k, load8(r)), madd(a1, k, load8(r + 8));
      madd(a2, k, load8(r + 16)), madd(a3, k, load8(r + 24));
    }
    float* d = dst + 2 * i;
    store4(d, a0.low), store4(d + 8, a0.high), store4(d + 16, a1.low), store4(d + 24, a1.high);
    store4(d + 32, a2.low), store4(d + 40, a2.high), store4(d + 48, a3.low);
    store4(d + 56, a3.high);
  }
  for (; i < n; i += 4) {
    V4 a{};
    for (int t = 0; t < taps; ++t) a += w[t] * load4(rows[t] + i);
    store4(dst + 2 * i, a);
  }
}

// Pixel o of the two rows in src (as verticalPass leaves them) = Σ w[o × stride + t] × pixel
// start[o] + t for t < taps, into dst0 and dst1; weights past an output's own count are zero.
// Each weight serves both rows, and four outputs at a time keep four sums in flight.
void horizontalPass(float* dst0, float* dst1, const float* src, const int* start, const float* w,
                    int stride, int taps, int n) {
  const auto px = [src](int i) { return load8(src + 8 * i); };
  int o = 0;
  for (; o + 4 <= n; o += 4) {
    const int s0 = start[o], s1 = start[o + 1], s2 = start[o + 2], s3 = start[o + 3];
    const float* w0 = w + static_cast<std::size_t>(o) * stride;
    const float* w1 = w0 + stride;
    const float* w2 = w1 + stride;
    const float* w3 = w2 + stride;
    V8 a0, a1, a2, a3;
    for (int t = 0; t < taps; ++t) {
      madd(a0, w0[t], px(s0 + t)), madd(a1, w1[t], px(s1 + t));
      madd(a2, w2[t], px(s2 + t)), madd(a3, w3[t], px(s3 + t));
    }
    store4(dst0 + 4 * o, a0.low), store4(dst0 + 4 * o + 4, a1.low);
    store4(dst0 + 4 * o + 8, a2.low), store4(dst0 + 4 * o + 12, a3.low);
    store4(dst1 + 4 * o, a0.high), store4(dst1 + 4 * o + 4, a1.high);
    store4(dst1 + 4 * o + 8, a2.high), store4(dst1 + 4 * o + 12, a3.high);
  }
  for (; o < n; ++o) {
    const float* wo = w + static_cast<std::size_t>(o) * stride;
    V8 a;
    for (int t = 0; t < taps; ++t) madd(a, wo[t], px(start[o] + t));
    store4(dst0 + 4 * o, a.low), store4(dst1 + 4 * o, a.high);
  }
}

cg::Rect scaledExtent(const cg::Rect& e, double sx, double sy) {
  if (e.isInfinite()) return e;
  const double x0 = std::round(e.minX() * sx), x1 = std::round(e.maxX() * sx);
  const double y0 = std::round(e.minY() * sy), y1 = std::round(e.maxY() * sy);
  return cg::Rect(x0, y0, std::max(x1 - x0, 1.0), std::max(y1 - y0, 1.0));
}

// Separable Lanczos-3 resampling; edge pixels repeat so borders stay clean. Each pair of output
// rows is the vertical pass over their input rows, then the horizontal pass over the two.
class LanczosNode final : public Node {
 public:
  LanczosNode(const NodePtr& in, double sx, double sy)
      : Node(scaledExtent(in->extent(), sx, sy), {in}) {
    const IRect e = in->extent().isInfinite() ? IRect::infinite() : in->pixelExtent();
    x_.init(sx, e.x, e.maxX()), y_.init(sy, e.y, e.maxY());
  }
  IRect regionOfInterest(int, const IRect& out) const override {
    const auto [x0, x1] = x_.range(out.x, out.maxX());
    const auto [y0, y1] = y_.range(out.y, out.maxY());
    return IRect::fromEdges(x0, y0, x1, y1);
  }
  void render(const Buf& out, const Buf* in) const override {
    const IRect src = regionOfInterest(0, out.rect);
    thread_local Scratch s;
    x_.weights(out.rect.x, out.rect.maxX(), src.x, src.maxX(), s.x, s);
    y_.weights(out.rect.y, out.rect.maxY(), src.y, src.maxY(), s.y, s);
    // The horizontal pass runs every output over the longest run of taps; past the region's
    // last input it reads zeros.
    const int tx = *std::max_element(s.x.count.begin(), s.x.count.end());
    s.row.resize(static_cast<std::size_t>(src.w + tx) * 8);
    std::fill(s.row.begin() + static_cast<std::ptrdiff_t>(src.w) * 8, s.row.end(), 0.0f);
    s.spare.resize(static_cast<std::size_t>(out.rect.w) * 4);
    s.rows.resize(y_.taps);
    const auto vertical = [&](int j, int lane) {
      const int n = s.y.count[j];
      for (int t = 0; t < n; ++t) s.rows[t] = in[0].at(src.x, src.y + s.y.start[j] + t);
      verticalPass(s.row.data() + lane, s.rows.data(),
                   s.y.w.data() + static_cast<std::size_t>(j) * y_.taps, n, src.w * 4);
    };
    // Output rows in pairs; a last odd row pairs with itself.
    for (int j = 0; j < out.rect.h; j += 2) {
      const bool pair = j + 1 < out.rect.h;
      vertical(j, 0);
      if (pair) vertical(j + 1, 4);
      horizontalPass(out.row(out.rect.y + j), pair ? out.row(out.rect.y + j + 1) : s.spare.data(),
                     s.row.data(), s.x.start.data(), s.x.w.data(), x_.taps, tx, out.rect.w);
    }
  }

 private:
  Axis x_, y_;
};

std::optional<Image> lanczosScale(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const double scale = f.number("inputScale"), aspect = f.number("inputAspectRatio");
  const double sx = scale * aspect, sy = scale;
  if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) || in->isEmpty())
    return Image();
  if (sx == 1 && sy == 1) return in;
  // Far outside the useful range the kernel support would leave pixel coordinates.
  if (sx < 1e-3 || sy < 1e-3 || sx > 1e4 || sy > 1e4) return Image();
  return Image(std::make_shared<LanczosNode>(in->node(), sx, sy), in->sampling());
}

}  // namespace

void addLanczosScaleTransformFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CILanczosScaleTransform", "Lanczos Scale Transform", kKeys, lanczosScale});
}

}  // namespace ci
