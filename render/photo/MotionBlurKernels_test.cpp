/*
 * Tests the blur helpers from the arithmetic up: how samples split into passes, how the direction
 * field is sized and cached, how paths are measured and smoothed, and then the rendered blurs. The
 * render tests draw stripes two pixels wide, read the result back as floats and compare the spread
 * of red. A blur across the stripes must shrink that spread, while one along them must leave it
 * nearly whole.
 */
#include "render/photo/MotionBlurKernels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coreimage/TestSupport.h"

namespace mirvok {
namespace {

using ci::test::floatImage;
using ci::test::renderFloats;

TEST(MotionBlurKernels, PassesSplitSamplesIntoAtMostThirtyTwoTaps) {
  struct Case {
    int64_t samples;
    MotionBlurPasses expected;
  };
  // Passes multiply, so the taps are the smallest whole root that covers the samples: 33 needs two
  // passes of 6 (36, where 5 gives 25), and 1025 needs three of 11 (1331, where 10 gives 1000).
  // 40000 is over 32 cubed, 32768, so it takes four passes of 15 (50625).
  const Case cases[] = {{20, {20, 1}},    {33, {6, 2}},    {1000, {32, 2}}, {1025, {11, 3}},
                        {40000, {15, 4}}, {0, {1, 1}},     {-5, {1, 1}},    {1, {1, 1}},
                        {32, {32, 1}},    {1024, {32, 2}}, {32768, {32, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samples);
    const MotionBlurPasses p = motionBlurPasses(c.samples);
    EXPECT_EQ(p, c.expected);
    // Zero and negative counts still get one tap in one pass, so they are held to a minimum of 1.
    EXPECT_GE(std::pow(double(p.taps), double(p.passes)), double(std::max<int64_t>(c.samples, 1)));
  }
}

TEST(MotionBlurKernels, FieldHasNinetySixCellsOnTheShorterSide) {
  struct Case {
    double w, h;
    int64_t cols, rows;
  };
  // 3000 pixels over 96 cells is 31.25 pixels a cell, which makes 4000 pixels 128 columns. The
  // longer side has no cap here: 9600 × 200 gives 96 × 48 = 4608 columns.
  const Case cases[] = {
      {4000, 3000, 128, 96}, {500, 500, 96, 96}, {3000, 4000, 96, 128}, {9600, 200, 4608, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(motionFlowFieldSize(c.w, c.h), std::make_pair(c.cols, c.rows));
  }
  const auto field = motionFlowField(defaultMotionPath(), 4000, 3000);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->extent(), (cg::Rect{{0, 0}, {128, 96}}));
}

TEST(MotionBlurKernels, FieldIsComputedOnceForOnePathAndShape) {
  const std::vector<cg::Point> path{{0.1, 0.5}, {0.5, 0.45}, {0.9, 0.5}};
  const auto a = motionFlowField(path, 640, 480);
  const auto b = motionFlowField(path, 640, 480);
  ASSERT_TRUE(a && b);
  // Equal nodes mean the second call returned the stored field; a fresh computation would have
  // made another node.
  EXPECT_EQ(a->node().get(), b->node().get());
  // The same path in another shape must miss the cache, since the aspect changes the cell grid:
  // 128 × 96 before, 96 × 96 here.
  const auto c = motionFlowField(path, 480, 480);
  ASSERT_TRUE(c);
  EXPECT_NE(a->node().get(), c->node().get());
}

TEST(MotionBlurKernels, FieldFollowsAHorizontalPath) {
  // Left to right across the middle: cells near the path point along +x.
  const std::vector<cg::Point> path{{0.05, 0.5}, {0.95, 0.5}};
  const auto field = motionFlowField(path, 300, 300);
  ASSERT_TRUE(field);
  const auto v = renderFloats(*field, field->extent());
  // Cell (48, 48) lies on the path, as 0.5 × 96 = 48. Direction (1, 0) is stored as 0.5 + 0.5 × 1
  // = 1 in red and 0.5 + 0.5 × 0 = 0.5 in green.
  const auto mid = ci::test::px(v, 96, 48, 48);
  EXPECT_NEAR(mid[0], 1.0, 0.02);
  EXPECT_NEAR(mid[1], 0.5, 0.02);
  EXPECT_EQ(mid[2], 1.0f);
  // A single point has no direction and a zero width has no shape, so neither gives a field.
  EXPECT_FALSE(motionFlowField({{0.5, 0.5}}, 300, 300));
  EXPECT_FALSE(motionFlowField(path, 0, 300));
}

TEST(MotionBlurKernels, PolylineHelpers) {
  const std::vector<cg::Point> line{{0, 0}, {1, 0}, {3, 0}};
  EXPECT_DOUBLE_EQ(polylineLength(line), 3.0);
  // Four points over a length of 3 lie 1 apart. The one at x = 2 falls inside the second segment,
  // so spacing follows length and not the input points.
  const auto r = resamplePolyline(line, 4);
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r[i].x, double(i), 1e-12);
  // A count of 1, or a path of no length, returns the points as they came.
  EXPECT_EQ(resamplePolyline(line, 1).size(), 3u);
  EXPECT_EQ(resamplePolyline({{1, 1}, {1, 1}}, 5).size(), 2u);

  EXPECT_FALSE(smoothPathPoints({{0.2, 0.2}}));
  // Three points less than 0.0001 from one another do not make a path that can be smoothed.
  EXPECT_FALSE(smoothPathPoints({{0.2, 0.2}, {0.20005, 0.2}, {0.2, 0.20005}}));
  EXPECT_FALSE(smoothPathPoints({{0, 0}, {0.02, 0}}));  // length 0.02 or less
  const auto s = smoothPathPoints({{0, 0}, {0.5, 0.5}, {1, 0}});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 128u);
  EXPECT_EQ(s->front().x, 0.0);
  EXPECT_EQ(s->back().x, 1.0);
  EXPECT_LT((*s)[64].y, 0.5);  // the corner is rounded off
}

TEST(MotionBlurKernels, SmoothMotionPathKeepsThePathWhenItCannot) {
  const std::vector<cg::Point> path{{0.1, 0.1}, {0.9, 0.8}};
  // Without a width there is no aspect to smooth in, so the very same points come back.
  EXPECT_EQ(smoothMotionPath(path, 0, 100), path);
  EXPECT_EQ(smoothMotionPath({{0.5, 0.5}}, 100, 100), (std::vector<cg::Point>{{0.5, 0.5}}));
  EXPECT_EQ(smoothMotionPath(path, 200, 100).size(), 128u);
}

TEST(MotionBlurKernels, DefaultPathIsTheQuadraticArc) {
  const auto& p = defaultMotionPath();
  ASSERT_EQ(p.size(), 25u);
  EXPECT_NEAR(p.front().x, 0.08, 1e-12);
  EXPECT_NEAR(p.front().y, 0.68, 1e-12);
  EXPECT_NEAR(p.back().x, 0.92, 1e-12);
  EXPECT_NEAR(p.back().y, 0.62, 1e-12);
  // Point 12 of 0 to 24 is the curve at t = 0.5, where the quadratic weights are 0.25, 0.5 and
  // 0.25. With the control point (0.5, 0.15) that gives (0.5, 0.4).
  EXPECT_NEAR(p[12].x, 0.25 * 0.08 + 0.5 * 0.5 + 0.25 * 0.92, 1e-12);
  EXPECT_NEAR(p[12].y, 0.25 * 0.68 + 0.5 * 0.15 + 0.25 * 0.62, 1e-12);
}

// Vertical stripes of 0.2 and 0.8, opaque.
ci::Image stripes(int w, int h, bool vertical) {
  return floatImage(w, h, [vertical](int x, int y) {
    // Halving the coordinate makes each stripe two pixels wide: 0 and 1 give 0.2, 2 and 3 give
    // 0.8, then it repeats every four pixels. With `vertical` false the stripes lie flat.
    const float v = ((vertical ? x : y) / 2) % 2 ? 0.8f : 0.2f;
    return std::array<float, 4>{v, v, v, 1};
  });
}

// Spread of red over [x0, x1) × [y0, y1).
float contrastIn(const std::vector<float>& v, int w, int x0, int x1, int y0, int y1) {
  // The starting values are the wrong way round on purpose, so the first pixel in the 0 to 1 range
  // sets both.
  float lo = 1, hi = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      lo = std::min(lo, v[(y * w + x) * 4]);
      hi = std::max(hi, v[(y * w + x) * 4]);
    }
  return hi - lo;
}

float contrast(const std::vector<float>& v, int w, int h) {
  // Looks at the middle half in each direction, so that samples reaching past the picture's edges
  // have less say in the result.
  return contrastIn(v, w, w / 4, 3 * w / 4, h / 4, 3 * h / 4);
}

TEST(MotionBlurKernels, FlowModesGiveNothingWithoutLengthOrKernel) {
  const auto image = stripes(32, 32, true);
  // Both kernels must load first, or the empty results below would come from a missing kernel and
  // not from the zero length.
  ASSERT_TRUE(flowMotionBlurKernel());
  ASSERT_TRUE(pathFieldBlurKernel());
  EXPECT_FALSE(renderLinearFlowBlur(image, flowMotionBlurKernel(), 0, 0));
  EXPECT_FALSE(renderLinearFlowBlur(image, nullptr, 0, 10));
  EXPECT_FALSE(renderRadialFlowBlur(image, flowMotionBlurKernel(), {0.5, 0.5}, 0));
  EXPECT_FALSE(renderPathFlowBlur(image, defaultMotionPath(), nullptr, 10));
  // A path too short to smooth gives the input itself.
  const auto same =
      renderPathFlowBlur(image, {{0.5, 0.5}, {0.50001, 0.5}}, pathFieldBlurKernel(), 10);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->node().get(), image.node().get());
}

TEST(MotionBlurKernels, LinearFlowStreaksAlongItsAngle) {
  const int w = 48, h = 48;
  const cg::Rect r{{0, 0}, {double(w), double(h)}};
  // Twelve pixels span three whole stripe periods of four, so the average lands near 0.5
  // everywhere.
  const auto across = renderLinearFlowBlur(stripes(w, h, true), flowMotionBlurKernel(), 0, 12);
  ASSERT_TRUE(across);
  EXPECT_EQ(across->extent(), r);
  EXPECT_LT(contrast(renderFloats(*across, r), w, h), 0.2f);  // was 0.6
  // A flat image stays flat: the kernel averages, it adds nothing.
  const auto flat = floatImage(w, h, [](int, int) {
    return std::array<float, 4>{0.3f, 0.4f, 0.5f, 1};
  });
  // Forty pixels is most of the picture's width, so this also covers pixels whose samples would
  // reach past the edges.
  const auto out = renderLinearFlowBlur(flat, flowMotionBlurKernel(), 0.7, 40);
  ASSERT_TRUE(out);
  EXPECT_LT(ci::test::maxDiff(renderFloats(*out, r), renderFloats(flat, r)), 1e-5f);
}

TEST(MotionBlurKernels, RadialFlowSpinsAndPathFlowFollowsThePath) {
  const int w = 48, h = 48;
  const cg::Rect r{{0, 0}, {double(w), double(h)}};
  const auto spun =
      renderRadialFlowBlur(stripes(w, h, true), flowMotionBlurKernel(), {0.5, 0.5}, 0.5);
  ASSERT_TRUE(spun);
  const auto sv = renderFloats(*spun, r);
  // The streak grows with the distance from the centre: 0.5 radians at about 27 pixels is an arc
  // of some 13 pixels, but within the middle block it stays under 3.
  EXPECT_LT(contrastIn(sv, w, 0, 10, 0, 10), 0.45f);   // far from the centre: smeared (was 0.6)
  EXPECT_GT(contrastIn(sv, w, 20, 28, 20, 28), 0.5f);  // near it: hardly moved
  const std::vector<cg::Point> horizontal{{0.0, 0.5}, {0.3, 0.5}, {0.6, 0.5}, {1.0, 0.5}};
  const auto along = renderPathFlowBlur(stripes(w, h, true), horizontal, pathFieldBlurKernel(), 12);
  // Stripes that run along the path are averaged with their own colour, so they must survive.
  const auto parallel =
      renderPathFlowBlur(stripes(w, h, false), horizontal, pathFieldBlurKernel(), 12);
  ASSERT_TRUE(along && parallel);
  EXPECT_LT(contrast(renderFloats(*along, r), w, h), 0.2f);
  EXPECT_GT(contrast(renderFloats(*parallel, r), w, h), 0.55f);
}

}  // namespace
}  // namespace mirvok
