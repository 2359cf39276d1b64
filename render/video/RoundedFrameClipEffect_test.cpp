/*
 * Checks the border arithmetic, the mask cache and the blended result separately, so a failure
 * points to one stage. Pixel checks use small frames, and node comparisons show that an image was
 * reused rather than rebuilt.
 */
#include "render/video/RoundedFrameClipEffect.h"

#include <gtest/gtest.h>

#include "platform/coreimage/TestSupport.h"

namespace mirvok {
namespace {

using ci::test::renderFloats;

TEST(VideoRoundedFrameClipEffect, GeometryOfTheInsetAndCorners) {
  struct {
    cg::Rect extent;
    float inset;
    cg::Rect inner;
    std::int64_t radius;
  } const cases[] = {
      {cg::Rect(0, 0, 1920, 1080), 1, cg::Rect(54, 54, 1812, 972), 97},
      // Inset 0 keeps a border of 1 % and corners of 2 %.
      {cg::Rect(0, 0, 1920, 1080), 0, cg::Rect(11, 11, 1898, 1058), 21},
      {cg::Rect(0, 0, 1920, 1080), 7, cg::Rect(54, 54, 1812, 972), 97},
  };
  for (const auto& c : cases) {
    const auto g = VideoRoundedFrameClipEffect::geometry(c.extent, c.inset);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->inner, c.inner);
    EXPECT_EQ(g->radius, c.radius);
  }
  // The border rounds to 0 here, leaving a width of exactly 1, which is not enough.
  EXPECT_FALSE(VideoRoundedFrameClipEffect::geometry(cg::Rect(0, 0, 1, 5), 1));
}

TEST(RoundedMaskCache, KeysAndRadiusLimit) {
  EXPECT_EQ(RoundedMaskCache::key(1000, 562, 56), "1000x562r56");
  RoundedMaskCache cache;
  const auto mask = cache.mask(20, 10, 50);  // radius held to half the short side
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->extent(), cg::Rect(0, 0, 20, 10));
  const auto v = renderFloats(*mask, cg::Rect(0, 0, 20, 10));
  EXPECT_NEAR(ci::test::px(v, 20, 10, 5)[0], 1, 1e-3);  // inside
  // With radius 5 the corner pixel lies wholly outside the arc; 0.2 leaves room for edge
  // smoothing.
  EXPECT_LT(ci::test::px(v, 20, 0, 0)[0], 0.2f);        // the rounded-off corner
  EXPECT_EQ(cache.mask(20, 10, 50)->node(), mask->node());  // cached
}

TEST(VideoRoundedFrameClipEffect, RoundedOneIsClearOutsideRoundedTwoWhite) {
  const auto frame = ci::test::floatImage(60, 40, [](int, int) { return std::array<float, 4>{0.3f, 0.5f, 0.2f, 1}; });
  const cg::Rect r(0, 0, 60, 40);
  VideoRoundedFrameClipEffect effect;
  VideoEffectValues v;
  struct {
    int frameID;
    std::array<float, 4> corner;
  } const cases[] = {{8, {0, 0, 0, 0}}, {11, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    v.frameID = c.frameID;
    const auto out = renderFloats(effect.apply(frame, 0, v), r);
    // All four channels are compared, since alpha is part of what separates a clear border from a
    // white one.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ci::test::px(out, 60, 0, 0)[k], c.corner[k], 1e-3) << c.frameID;
    EXPECT_NEAR(ci::test::px(out, 60, 30, 20)[1], 0.5f, 1e-3);
  }
  v.frameID = 7;  // not a rounded row
  EXPECT_EQ(effect.apply(frame, 0, v).node(), frame.node());
}

}  // namespace
}  // namespace mirvok
