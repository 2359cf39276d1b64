/*
 * Checks rectangle and affine transform arithmetic against values worked out by hand: null,
 * infinite and negatively sized rectangles, rounding out to whole pixels, and the order in which
 * transforms combine.
 */
#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using cg::AffineTransform;
using cg::Rect;

TEST(Rect, NullAndInfiniteFollowTheirRules) {
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)).isNull());
  EXPECT_TRUE(Rect::null().isEmpty());
  EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_EQ(Rect::infinite().intersection(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
  EXPECT_TRUE(Rect::infinite().unionWith(Rect(1, 2, 3, 4)).isInfinite());
  EXPECT_TRUE(Rect::infinite().offsetBy(5, 5).isInfinite());
  // Taking 3 from both sides leaves a width of 4 - 6 = -2, which must give null, not a flipped
  // rectangle.
  EXPECT_TRUE(Rect(0, 0, 4, 4).insetBy(3, 0).isNull());
}

TEST(Rect, NegativeSizesAreStandardised) {
  // x runs from 10 - 4 = 6 to 10, and y from 10 - 6 = 4 to 10.
  const Rect r(10, 10, -4, -6);
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxY(), 10);
  EXPECT_EQ(r.standardized(), Rect(6, 4, 4, 6));
  // x spans 0.5 to 1.7 and y 0.2 to 1.2; both round outwards to 0 and 2.
  EXPECT_EQ(Rect(0.5, 0.2, 1.2, 1.0).integral(), Rect(0, 0, 2, 2));
}

TEST(AffineTransform, ConcatenationOrderAndInverse) {
  // Scale then translate: (1, 1) → (2, 2) → (12, 2).
  const auto t = AffineTransform::scale(2, 2).concatenating(AffineTransform::translation(10, 0));
  EXPECT_EQ(t.apply(cg::Point{1, 1}), (cg::Point{12, 2}));
  const auto back = t.inverted().apply(cg::Point{12, 2});
  EXPECT_DOUBLE_EQ(back.x, 1);
  EXPECT_DOUBLE_EQ(back.y, 1);
  // A quarter turn maps a 4×2 rect to a 2×4 bounding box.
  const Rect r = AffineTransform::rotation(std::numbers::pi / 2).apply(Rect(0, 0, 4, 2));
  EXPECT_NEAR(r.width(), 2, 1e-12);
  EXPECT_NEAR(r.height(), 4, 1e-12);
}
