// The Lanczos resampler against a plain per-pixel reference.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

// Normalised Lanczos-3 weights of output o along one axis, inputs clamped into [lo, hi).
std::vector<std::pair<int, double>> referenceWeights(double scale, int lo, int hi, int o) {
  // Shrinking widens the kernel by 1/scale so that it also filters: at scale 0.5, k is 0.5 and
  // support 6 input pixels, while at 1 or more it stays 3. u is the output pixel's centre as an
  // input pixel index; at scale 0.5, output 0 gives 0.5 / 0.5 - 0.5 = 0.5, midway between inputs 0
  // and 1.
  const double k = std::min(1.0, scale), support = 3 / k, u = (o + 0.5) / scale - 0.5;
  std::vector<std::pair<int, double>> w;
  double total = 0;
  for (int i = static_cast<int>(std::floor(u - support));
       i <= static_cast<int>(std::ceil(u + support)); ++i) {
    const double x = (i - u) * k;
    // The loop's rounded bounds can reach past the kernel, where the formula below would give
    // further lobes instead of zero.
    if (std::abs(x) >= 3) continue;
    const double px = M_PI * x;
    // At x = 0 the formula is 0/0; its limit there is 1.
    const double v = std::abs(x) < 1e-9 ? 1 : 3 * std::sin(px) * std::sin(px / 3) / (px * px);
    // Clamping repeats the edge pixel, so one index may appear in several entries. They stay
    // separate, since the caller adds them all up.
    w.emplace_back(std::clamp(i, lo, hi - 1), v);
    total += v;
  }
  // Weights sampled at whole pixels don't add up to exactly 1; dividing by their sum keeps a flat
  // image flat.
  for (auto& [i, v] : w) v /= total;
  return w;
}

// Pixels of `rect` (inside the output's extent) of `in` scaled by (sx, sy), bottom row first.
std::vector<float> referenceScale(const Image& in, double sx, double sy, const cg::Rect& rect) {
  const bool finite = !in.extent().isInfinite();
  // Bounds for an infinite input, far enough out that clamping doesn't touch the rects used here,
  // yet small enough for int sums.
  const int far = 1 << 28;
  const int x0 = finite ? static_cast<int>(in.extent().minX()) : -far;
  const int x1 = finite ? static_cast<int>(in.extent().maxX()) : far;
  const int y0 = finite ? static_cast<int>(in.extent().minY()) : -far;
  const int y1 = finite ? static_cast<int>(in.extent().maxY()) : far;
  const int ox = static_cast<int>(rect.minX()), oy = static_cast<int>(rect.minY());
  const int w = static_cast<int>(rect.width()), h = static_cast<int>(rect.height());
  std::vector<std::vector<std::pair<int, double>>> wx(w), wy(h);
  // The ranges start inside out, so the first weight sets both ends.
  int ix0 = far, ix1 = -far, iy0 = far, iy1 = -far;
  for (int i = 0; i < w; ++i) {
    wx[i] = referenceWeights(sx, x0, x1, ox + i);
    for (const auto& t : wx[i]) ix0 = std::min(ix0, t.first), ix1 = std::max(ix1, t.first);
  }
  for (int j = 0; j < h; ++j) {
    wy[j] = referenceWeights(sy, y0, y1, oy + j);
    for (const auto& t : wy[j]) iy0 = std::min(iy0, t.first), iy1 = std::max(iy1, t.first);
  }
  const int iw = ix1 - ix0 + 1;
  // Only the box of inputs that the weights touch is rendered, which also makes an infinite input
  // possible. Indices into src are therefore relative to (ix0, iy0).
  const auto src = test::renderFloats(in, cg::Rect(ix0, iy0, iw, iy1 - iy0 + 1));
  std::vector<float> out(static_cast<std::size_t>(w) * h * 4);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      for (int c = 0; c < 4; ++c) {
        double sum = 0;
        // The kernel is separable: a pixel's weight is its row weight times its column weight.
        // Summing in double keeps the reference's own rounding well below the tolerance.
        for (const auto& [y, vy] : wy[j])
          for (const auto& [x, vx] : wx[i])
            sum += vy * vx * src[(static_cast<std::size_t>(y - iy0) * iw + (x - ix0)) * 4 + c];
        out[(static_cast<std::size_t>(j) * w + i) * 4 + c] = static_cast<float>(sum);
      }
  return out;
}

// Premultiplied pixels with transparent ones and values outside [0, 1].
Image awkwardImage(int w, int h) {
  return test::floatImage(w, h, [](int x, int y) {
    // Alpha is 0 where 3x + y divides by 5, and otherwise 0.25, 0.5, 0.75 or 1.
    const float a = (x * 3 + y) % 5 == 0 ? 0.0f : 0.25f + 0.75f * ((x + 2 * y) % 4) / 3.0f;
    // Before the multiplication by a, red spans about -1.6 to 1.6 and green -0.5 to 1.5, so a
    // resampler that clamps would be caught.
    return std::array<float, 4>{a * (1.6f * std::sin(x * 0.9f + y * 0.3f)),
                                a * (((x * 7 + y * 5) % 9) / 4.0f - 0.5f), a * (y % 3 == 0), a};
  });
}

TEST(LanczosScaleTransformTest, MatchesAPlainResampler) {
  const Image noise = Filter::make("CIRandomGenerator")->outputImage().value();
  const Image pattern = awkwardImage(37, 23);
  struct Case {
    std::string name;
    Image in;
    double scale, aspect;
    cg::Rect rect;  // null: the output's whole extent
  };
  std::vector<Case> cases;
  // 1/√2 is no ratio of small integers, so its weights are not read from a phase table.
  for (double s : {0.11, 0.55, 0.75, 1.3, 2.5, M_SQRT1_2}) {
    const std::string n = std::to_string(s);
    cases.push_back({"pattern " + n, pattern, s, 1, cg::Rect::null()});
    // The noise has no edges, so these cases must name a finite rect; a null one would ask for the
    // whole infinite extent.
    cases.push_back({"noise " + n, noise, s, 1, cg::Rect(-13, 7, 41, 29)});
  }
  // The aspect ratio acts on the width only: 0.55 * 1.7 = 0.935 across and 0.55 up.
  cases.push_back({"wide", pattern, 0.55, 1.7, cg::Rect::null()});
  // Here 2.5 * 0.4 makes the horizontal scale 1 while the height still grows.
  cases.push_back({"tall", pattern, 2.5, 0.4, cg::Rect::null()});
  cases.push_back({"tall noise", noise, 1.3, 0.5, cg::Rect(5, -21, 35, 33)});
  // Row 2000001 maps to an input position near 3.6 million, where floats lie 0.25 apart; weights
  // taken from single-precision positions would miss the tolerance.
  cases.push_back({"far noise", noise, 0.55, 1, cg::Rect(-1000003, 2000001, 23, 17)});
  cases.push_back({"far noise up", noise, 2.5, 1.3, cg::Rect(5000001, -3000007, 19, 21)});
  cases.push_back({"large pattern", awkwardImage(211, 97), 0.11, 1.2, cg::Rect::null()});
  cases.push_back({"pattern inside", pattern, 2.5, 1, cg::Rect(3, 5, 77, 49)});
  cases.push_back({"one pixel", awkwardImage(1, 1), 2.5, 1, cg::Rect::null()});
  cases.push_back({"one pixel down", awkwardImage(1, 1), 0.55, 1, cg::Rect::null()});
  cases.push_back({"one column", awkwardImage(1, 19), 0.75, 1, cg::Rect::null()});
  // Shrinks across (1.3 * 0.6 = 0.78) and grows upwards, where every row index clamps to 0.
  cases.push_back({"one row", awkwardImage(29, 1), 1.3, 0.6, cg::Rect::null()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Image out = c.in.applyingFilter(
        "CILanczosScaleTransform", {{"inputScale", c.scale}, {"inputAspectRatio", c.aspect}});
    const cg::Rect rect = c.rect.isNull() ? out.extent() : c.rect;
    const auto want = referenceScale(c.in, c.scale * c.aspect, c.scale, rect);
    // Small tiles put the image's edges and the tile edges at every offset.
    for (const ContextOptions& o :
         {ContextOptions{}, ContextOptions{.threads = 3, .tileSize = 16}}) {
      SCOPED_TRACE(o.tileSize);
      const auto got = test::renderFloats(out, rect, o);
      // Must hold before the loop, which indexes both vectors by got's size.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], 2e-5) << "pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

TEST(LanczosScaleTransformTest, OutsideTheExtentIsClear) {
  const Image out =
      awkwardImage(37, 23).applyingFilter("CILanczosScaleTransform", {{"inputScale", 0.55}});
  // 37 * 0.55 = 20.35 and 23 * 0.55 = 12.65, each rounded to the nearest whole pixel.
  ASSERT_EQ(out.extent(), cg::Rect(0, 0, 20, 13));
  // The extent plus 3 pixels left and right and 2 below and above, so buffer column x is pixel x -
  // 3, and the image fills columns 3 to 22 and rows 2 to 14.
  const auto v = test::renderFloats(out, cg::Rect(-3, -2, 26, 17), {.tileSize = 16});
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 26; ++x)
      if (x < 3 || x >= 23 || y < 2 || y >= 15) {
        // Compared exactly: no kernel tail may leak out of the extent, however small.
        ASSERT_EQ(test::px(v, 26, x, y), (std::array<float, 4>{0, 0, 0, 0})) << x << "," << y;
      }
}

}  // namespace
}  // namespace ci
