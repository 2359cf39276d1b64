#include "platform/coreimage/Blur.h"

#include "platform/coreimage/Nodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ci {

namespace {

constexpr double kDirectBelow = 3.0;  // sigma under which the exact kernel is used
constexpr int kStrip = 64;            // columns per vertical strip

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

// One vertical box pass over a strip, fed row by row: output row j needs input rows j to
// j + 2(r+1). Rows are referenced, not copied; the caller keeps each alive for 2r+3 pushes.
class BoxStream {
 public:
  BoxStream(BoxPass b, int width)
      : r_(b.r),
        al_(b.alpha),
        inv_(1.0f / (2 * b.r + 1 + 2 * b.alpha)),
        width_(width),
        cap_(2 * b.r + 3),
        rows_(cap_),
        sum_(width, 0.0f) {}
  int capacity() const { return cap_; }
  // Takes input row n (in order). When it completes output row j, writes it to dest(j) and
  // returns that pointer; otherwise returns nullptr.
  template <class Dest>
  float* push(const float* row, Dest dest) {
    const long n = received_++;
    rows_[n % cap_] = row;
    float* __restrict sum = sum_.data();
    if (n >= 1 && n <= 2 * r_ + 1) {
      for (int i = 0; i < width_; ++i) sum[i] += row[i];
      return nullptr;
    }
    if (n < 2 * r_ + 2) return nullptr;
    const long j = n - (2 * r_ + 2);
    const float* __restrict lo = rows_[j % cap_];
    const float* __restrict next = rows_[(j + 1) % cap_];
    const float* __restrict hi = row;
    float* __restrict o = dest(j);
    for (int i = 0; i < width_; ++i) {
      o[i] = (sum[i] + al_ * (lo[i] + hi[i])) * inv_;
      sum[i] += hi[i] - next[i];
    }
    return o;
  }

 private:
  int r_;
  float al_, inv_;
  int width_, cap_;
  long received_ = 0;
  std::vector<const float*> rows_;
  std::vector<float> sum_;
};

class GaussianNode final : public Node {
 public:
  // `clampEdges`: the input is the source of a clamp-to-extent, so pixels outside its extent
  // repeat the edge; otherwise they are transparent. Either way only the input's own pixels
  // are read, so a large radius costs no large margin.
  GaussianNode(const NodePtr& in, double sigma, bool clampEdges, const cg::Rect& extent)
      : Node(extent, {in}),
        clamp_(clampEdges),
        finite_(!in->extent().isInfinite()),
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
    blur(out, in[0], [](int n, const std::function<void(int)>& fn) {
      for (int i = 0; i < n; ++i) fn(i);
    });
  }
  void renderWhole(const Buf& out, const Buf* in, const ParallelFor& par) const override {
    blur(out, in[0], par);
  }

 private:
  IRect clampInto(const IRect& r) const {
    auto cx = [&](long long v) { return std::clamp<long long>(v, src_.x, src_.maxX() - 1); };
    auto cy = [&](long long v) { return std::clamp<long long>(v, src_.y, src_.maxY() - 1); };
    return IRect::fromEdges(cx(r.x), cy(r.y), cx(r.maxX() - 1) + 1, cy(r.maxY() - 1) + 1);
  }

  void blur(const Buf& out, const Buf& in, const ParallelFor& par) const {
    const int S = support_;
    const int w = out.rect.w, h = out.rect.h;
    const int X0 = out.rect.x - S, Y0 = out.rect.y - S;
    const int len0 = w + 2 * S, rowsNeeded = h + 2 * S;
    // Pixels of the input that exist: a wider buffer (a kept region) holds zeros beyond.
    const IRect V = finite_ ? in.rect.intersect(src_) : in.rect;
    if (V.empty()) return out.fill(0);
    // Input rows that carry pixels; the others are zero or repeat an edge row.
    const int ry0 = std::max(Y0, V.y), ry1 = std::min(Y0 + rowsNeeded, V.maxY());
    const int inside = std::max(0, ry1 - ry0);
    const int tmpRows = inside > 0 ? inside : 1;
    const int firstRow = inside > 0 ? ry0 : std::clamp(Y0, V.y, V.maxY() - 1);
    PixelBlock tmpBlock(static_cast<std::size_t>(w) * tmpRows * 4);
    float* const tmp = tmpBlock.data();
    const std::ptrdiff_t ts = static_cast<std::ptrdiff_t>(w) * 4;
    const bool padCols = X0 < V.x || X0 + len0 > V.maxX();

    const int rowsPerJob = 16;
    par((tmpRows + rowsPerJob - 1) / rowsPerJob, [&](int job) {
      thread_local std::vector<float> padded, a, b;
      for (int j = job * rowsPerJob; j < std::min(tmpRows, (job + 1) * rowsPerJob); ++j) {
        const int y = firstRow + j;
        const float* src;
        if (padCols) {
          padded.resize(4 * static_cast<std::size_t>(len0));
          const int a0 = std::clamp(V.x - X0, 0, len0);
          const int a1 = std::clamp(V.maxX() - X0, a0, len0);
          const float* row = in.at(V.x, y);
          if (a1 > a0) std::copy_n(in.at(X0 + a0, y), 4 * (a1 - a0), padded.data() + 4 * a0);
          for (int i = 0; i < a0; ++i)
            for (int c = 0; c < 4; ++c) padded[4 * i + c] = clamp_ ? row[c] : 0.0f;
          const float* last = in.at(V.maxX() - 1, y);
          for (int i = a1; i < len0; ++i)
            for (int c = 0; c < 4; ++c) padded[4 * i + c] = clamp_ ? last[c] : 0.0f;
          src = padded.data();
        } else {
          src = in.at(X0, y);
        }
        float* dst = tmp + j * ts;
        if (!weights_.empty()) {
          std::fill(dst, dst + ts, 0.0f);
          for (int k = 0; k <= 2 * S; ++k) {
            const float wk = weights_[k];
            const float* s = src + 4 * k;
            for (int i = 0; i < 4 * w; ++i) dst[i] += wk * s[i];
          }
        } else {
          a.resize(4 * static_cast<std::size_t>(len0));
          b.resize(4 * static_cast<std::size_t>(len0));
          const int step = 2 * (box_.r + 1);
          boxRow(src, a.data(), len0 - step, box_);
          boxRow(a.data(), b.data(), len0 - 2 * step, box_);
          boxRow(b.data(), dst, w, box_);
        }
      }
    });
    // Row pointers for the vertical passes.
    std::vector<float> zero;
    if (!clamp_ && inside < rowsNeeded) zero.assign(static_cast<std::size_t>(ts), 0.0f);
    std::vector<const float*> rows(rowsNeeded);
    for (int j = 0; j < rowsNeeded; ++j) {
      const int y = Y0 + j;
      if (y >= ry0 && y < ry1)
        rows[j] = tmp + (y - ry0) * ts;
      else if (clamp_ || inside == 0)
        rows[j] = clamp_ ? tmp + (std::clamp(y, firstRow, firstRow + tmpRows - 1) - firstRow) * ts
                         : zero.data();
      else
        rows[j] = zero.data();
    }
    if (!clamp_ && inside == 0) return out.fill(0);
    const int strips = (w + kStrip - 1) / kStrip;
    par(strips, [&](int sIdx) {
      const int c0 = sIdx * kStrip;
      const int cw = std::min(kStrip, w - c0) * 4;
      if (!weights_.empty()) {
        for (int y = 0; y < h; ++y) {
          float* o = out.row(out.rect.y + y) + 4 * c0;
          std::fill(o, o + cw, 0.0f);
          for (int k = 0; k <= 2 * S; ++k) {
            const float wk = weights_[k];
            const float* s = rows[y + k] + 4 * c0;
            for (int i = 0; i < cw; ++i) o[i] += wk * s[i];
          }
        }
        return;
      }
      BoxStream p1(box_, cw), p2(box_, cw), p3(box_, cw);
      const int cap = p1.capacity();
      thread_local std::vector<float> ring2, ring3;
      ring2.resize(static_cast<std::size_t>(cap) * cw);
      ring3.resize(static_cast<std::size_t>(cap) * cw);
      auto slot2 = [&](long k) { return ring2.data() + (k % cap) * cw; };
      auto slot3 = [&](long k) { return ring3.data() + (k % cap) * cw; };
      auto dest = [&](long k) { return out.row(out.rect.y + static_cast<int>(k)) + 4 * c0; };
      int y = 0;
      for (int j = 0; j < rowsNeeded && y < h; ++j) {
        const float* a = p1.push(rows[j] + 4 * c0, slot2);
        if (!a) continue;
        const float* b = p2.push(a, slot3);
        if (!b) continue;
        if (p3.push(b, dest)) ++y;
      }
    });
  }

  std::vector<float> weights_;
  BoxPass box_;
  int support_ = 0;
  bool clamp_, finite_;
  IRect src_;
};

}  // namespace

int gaussianOutset(double sigma) {
  return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma - 1e-9)) : 0;
}

NodePtr makeGaussianNode(const NodePtr& in, double sigma) {
  const int s = gaussianOutset(sigma);
  const cg::Rect extent = in->extent().insetBy(-s, -s);
  if (NodePtr source = clampSource(in))
    return std::make_shared<GaussianNode>(source, sigma, true, extent);
  return std::make_shared<GaussianNode>(in, sigma, false, extent);
}

}  // namespace ci
