#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputScale", KeyType::Number, 1.0, 0.05, 1.5, "Scale"},
                       {"inputAspectRatio", KeyType::Number, 1.0, 0.05, 2.0, "Aspect Ratio"}};

constexpr double kLobes = 3;

double lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1;
  if (x >= kLobes) return 0;
  const double px = M_PI * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Taps of one axis: output index o reads inputs start[o] … start[o] + count − 1.
struct Axis {
  double scale = 1;
  int lo = -IRect::kFar, hi = IRect::kFar;  // input pixel range to clamp into

  double support() const { return kLobes / std::min(1.0, scale); }
  double centre(int o) const { return (o + 0.5) / scale - 0.5; }
  // Input pixel range needed for outputs [o0, o1).
  std::pair<int, int> range(int o0, int o1) const {
    const int a = static_cast<int>(std::floor(centre(o0) - support())) + 1;
    const int b = static_cast<int>(std::floor(centre(o1 - 1) + support())) + 1;
    return {std::clamp(a, lo, hi - 1), std::clamp(b, lo + 1, hi)};
  }
  // Weights for outputs [o0, o1) as offsets from `base`, `taps` per output.
  void weights(int o0, int o1, int base, int& taps, std::vector<int>& start,
               std::vector<float>& w) const {
    const double s = support(), k = std::min(1.0, scale);
    taps = static_cast<int>(std::ceil(2 * s)) + 1;
    start.resize(o1 - o0);
    w.assign(static_cast<std::size_t>(o1 - o0) * taps, 0.0f);
    for (int o = o0; o < o1; ++o) {
      const double u = centre(o);
      const int first = static_cast<int>(std::floor(u - s)) + 1;
      std::vector<double> acc(taps, 0.0);
      double total = 0;
      int mn = IRect::kFar, mx = -IRect::kFar;
      for (int i = first; i < first + taps; ++i) {
        const double wt = lanczos((i - u) * k);
        if (wt == 0) continue;
        const int c = std::clamp(i, lo, hi - 1);
        mn = std::min(mn, c), mx = std::max(mx, c);
      }
      if (mn > mx) mn = mx = std::clamp(static_cast<int>(std::floor(u)), lo, hi - 1);
      start[o - o0] = mn - base;
      for (int i = first; i < first + taps; ++i) {
        const double wt = lanczos((i - u) * k);
        if (wt == 0) continue;
        const int c = std::clamp(i, lo, hi - 1);
        acc[c - mn] += wt;
        total += wt;
      }
      for (int t = 0; t < taps; ++t)
        w[static_cast<std::size_t>(o - o0) * taps + t] =
            static_cast<float>(total != 0 ? acc[t] / total : 0);
    }
  }
};

cg::Rect scaledExtent(const cg::Rect& e, double sx, double sy) {
  if (e.isInfinite()) return e;
  const double x0 = std::round(e.minX() * sx), x1 = std::round(e.maxX() * sx);
  const double y0 = std::round(e.minY() * sy), y1 = std::round(e.maxY() * sy);
  return cg::Rect(x0, y0, std::max(x1 - x0, 1.0), std::max(y1 - y0, 1.0));
}

// Separable Lanczos-3 resampling; edge pixels repeat so borders stay clean.
class LanczosNode final : public Node {
 public:
  LanczosNode(const NodePtr& in, double sx, double sy)
      : Node(scaledExtent(in->extent(), sx, sy), {in}) {
    x_.scale = sx, y_.scale = sy;
    const IRect e = in->pixelExtent();
    if (!in->extent().isInfinite()) x_.lo = e.x, x_.hi = e.maxX(), y_.lo = e.y, y_.hi = e.maxY();
  }
  IRect regionOfInterest(int, const IRect& out) const override {
    const auto [x0, x1] = x_.range(out.x, out.maxX());
    const auto [y0, y1] = y_.range(out.y, out.maxY());
    return IRect::fromEdges(x0, y0, x1, y1);
  }
  void render(const Buf& out, const Buf* in) const override {
    const IRect src = regionOfInterest(0, out.rect);
    int tx = 0, ty = 0;
    // Per-thread scratch: reused by every tile the thread renders.
    thread_local std::vector<int> sx, sy;
    thread_local std::vector<float> wx, wy, tmp;
    x_.weights(out.rect.x, out.rect.maxX(), src.x, tx, sx, wx);
    y_.weights(out.rect.y, out.rect.maxY(), src.y, ty, sy, wy);
    const int w = out.rect.w;
    tmp.resize(static_cast<std::size_t>(w) * src.h * 4);
    for (int j = 0; j < src.h; ++j) {
      const float* row = in[0].at(src.x, src.y + j);
      float* d = tmp.data() + static_cast<std::size_t>(j) * w * 4;
      for (int o = 0; o < w; ++o) {
        const float* p = row + 4 * sx[o];
        const float* wt = wx.data() + static_cast<std::size_t>(o) * tx;
        const int taps = std::min(tx, src.w - sx[o]);
        float a[4] = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t)
          for (int c = 0; c < 4; ++c) a[c] += wt[t] * p[4 * t + c];
        for (int c = 0; c < 4; ++c) d[4 * o + c] = a[c];
      }
    }
    for (int o = 0; o < out.rect.h; ++o) {
      float* dst = out.row(out.rect.y + o);
      std::fill(dst, dst + 4 * w, 0.0f);
      const float* wt = wy.data() + static_cast<std::size_t>(o) * ty;
      const int taps = std::min(ty, src.h - sy[o]);
      for (int t = 0; t < taps; ++t) {
        const float* s = tmp.data() + static_cast<std::size_t>(sy[o] + t) * w * 4;
        const float k = wt[t];
        for (int i = 0; i < 4 * w; ++i) dst[i] += k * s[i];
      }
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
