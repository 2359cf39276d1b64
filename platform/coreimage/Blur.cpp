#include "platform/coreimage/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ci {

namespace {

constexpr double kDirectBelow = 3.0;  // sigma under which the exact kernel is used
constexpr int kStrip = 16;            // columns per vertical strip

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

// One pass over `len` output pixels: in[j .. j + 2(r+1)] holds the window of out[j].
void boxRow(const float* in, float* out, int len, BoxPass b) {
  const int r = b.r;
  const float al = b.alpha;
  const float inv = 1.0f / (2 * r + 1 + 2 * al);
  float s[4] = {0, 0, 0, 0};
  for (int k = 1; k <= 2 * r + 1; ++k)
    for (int c = 0; c < 4; ++c) s[c] += in[4 * k + c];
  for (int j = 0; j < len; ++j) {
    const float* lo = in + 4 * j;
    const float* hi = in + 4 * (j + 2 * r + 2);
    for (int c = 0; c < 4; ++c) out[4 * j + c] = (s[c] + al * (lo[c] + hi[c])) * inv;
    const float* add = in + 4 * (j + 2 * r + 2);
    const float* sub = in + 4 * (j + 1);
    for (int c = 0; c < 4; ++c) s[c] += add[c] - sub[c];
  }
}

// The same pass down a strip of `width` floats whose rows are `stride` floats apart.
void boxColumns(const float* in, std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride,
                int width, int len, BoxPass b, float* sum) {
  const int r = b.r;
  const float al = b.alpha;
  const float inv = 1.0f / (2 * r + 1 + 2 * al);
  std::fill(sum, sum + width, 0.0f);
  for (int k = 1; k <= 2 * r + 1; ++k) {
    const float* row = in + k * inStride;
    for (int i = 0; i < width; ++i) sum[i] += row[i];
  }
  for (int j = 0; j < len; ++j) {
    const float* lo = in + j * inStride;
    const float* hi = in + (j + 2 * r + 2) * inStride;
    const float* sub = in + (j + 1) * inStride;
    float* o = out + j * outStride;
    for (int i = 0; i < width; ++i) {
      o[i] = (sum[i] + al * (lo[i] + hi[i])) * inv;
      sum[i] += hi[i] - sub[i];
    }
  }
}

class GaussianNode final : public Node {
 public:
  GaussianNode(const NodePtr& in, double sigma)
      : Node(in->extent().insetBy(-gaussianOutset(sigma), -gaussianOutset(sigma)), {in}) {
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
    return out.outset(support_, support_);
  }
  // Box passes keep running sums, whose rounding depends on where a run starts: they render
  // their whole region at once, so the result does not depend on tiling.
  bool needsWholeRegion() const override { return weights_.empty(); }
  void render(const Buf& out, const Buf* in) const override {
    blur(out, in[0], [](int n, const std::function<void(int)>& fn) {
      for (int i = 0; i < n; ++i) fn(i);
    });
  }
  void renderWhole(const Buf& out, const Buf* in, const ParallelFor& par) const override {
    blur(out, in[0], par);
  }

 private:
  void blur(const Buf& out, const Buf& in, const ParallelFor& par) const {
    const int S = support_;
    const int w = out.rect.w, h = out.rect.h;
    const int th = h + 2 * S;
    std::vector<float> tmp(static_cast<std::size_t>(w) * th * 4);
    const std::ptrdiff_t ts = static_cast<std::ptrdiff_t>(w) * 4;
    // Horizontal: input rows from out.y - S to out.maxY + S, columns out.x - S … out.maxX + S.
    const int rowsPerJob = 32;
    par((th + rowsPerJob - 1) / rowsPerJob, [&](int job) {
      std::vector<float> a, b;
      for (int j = job * rowsPerJob; j < std::min(th, (job + 1) * rowsPerJob); ++j) {
        const float* src = in.at(out.rect.x - S, out.rect.y - S + j);
        float* dst = tmp.data() + j * ts;
        if (!weights_.empty()) {
          std::fill(dst, dst + ts, 0.0f);
          for (int k = 0; k <= 2 * S; ++k) {
            const float wk = weights_[k];
            const float* s = src + 4 * k;
            for (int i = 0; i < 4 * w; ++i) dst[i] += wk * s[i];
          }
        } else {
          const int len0 = w + 2 * S;
          a.resize(4 * static_cast<std::size_t>(len0));
          b.resize(4 * static_cast<std::size_t>(len0));
          const int step = 2 * (box_.r + 1);
          boxRow(src, a.data(), len0 - step, box_);
          boxRow(a.data(), b.data(), len0 - 2 * step, box_);
          boxRow(b.data(), dst, w, box_);
        }
      }
    });
    // Vertical, in strips of columns.
    const int strips = (w + kStrip - 1) / kStrip;
    par(strips, [&](int sIdx) {
      const int c0 = sIdx * kStrip;
      const int cw = std::min(kStrip, w - c0) * 4;
      const float* base = tmp.data() + 4 * c0;
      if (!weights_.empty()) {
        for (int y = 0; y < h; ++y) {
          float* o = out.row(out.rect.y + y) + 4 * c0;
          std::fill(o, o + cw, 0.0f);
          for (int k = 0; k <= 2 * S; ++k) {
            const float wk = weights_[k];
            const float* s = base + (y + k) * ts;
            for (int i = 0; i < cw; ++i) o[i] += wk * s[i];
          }
        }
        return;
      }
      const int step = 2 * (box_.r + 1);
      const int l1 = th - step, l2 = l1 - step;
      std::vector<float> v1(static_cast<std::size_t>(l1) * kStrip * 4),
          v2(static_cast<std::size_t>(l2) * kStrip * 4), sum(kStrip * 4);
      const std::ptrdiff_t vs = kStrip * 4;
      boxColumns(base, ts, v1.data(), vs, cw, l1, box_, sum.data());
      boxColumns(v1.data(), vs, v2.data(), vs, cw, l2, box_, sum.data());
      boxColumns(v2.data(), vs, out.row(out.rect.y) + 4 * c0, out.stride, cw, h, box_, sum.data());
    });
  }

  std::vector<float> weights_;
  BoxPass box_;
  int support_ = 0;
};

}  // namespace

int gaussianOutset(double sigma) {
  return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma - 1e-9)) : 0;
}

NodePtr makeGaussianNode(const NodePtr& in, double sigma) {
  return std::make_shared<GaussianNode>(in, sigma);
}

}  // namespace ci
