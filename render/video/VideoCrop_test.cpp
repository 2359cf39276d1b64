/*
 * Checks how a stored crop becomes an output size, a transform and a cut frame. The tests build a
 * VideoCrop by hand through view(), or take one from a CropperState, and pass it to evenDimension,
 * cropTargetSize, cropTransform and cropVideoFrame. Size tests compare exact numbers, so their
 * inputs share the frame's aspect ratio. Pixel tests render small generated images and allow a
 * small tolerance.
 */
#include "render/video/VideoCrop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coreimage/TestSupport.h"

namespace mirvok {
namespace {

// Leaves the transform at identity and the angle, translation and orientation at zero, so a test
// sets just the part it is about.
VideoCrop view(cg::Size box, cg::Size bounds) {
  VideoCrop c;
  c.cropBoxSize = box;
  c.imageViewBoundsSize = bounds;
  return c;
}

TEST(VideoCrop, EvenDimension) {
  // 2.5 tells the rounding modes apart: half away from zero gives 3 and then 4, while half to even
  // would give 2. 0.4 rounds to 0 and is lifted to the minimum of 2.
  const std::pair<double, double> cases[] = {{1081.4, 1082}, {607.6, 608}, {1.2, 2}, {0.4, 2},
                                             {1920, 1920}, {2.5, 4}, {1919.5, 1920}};
  for (const auto& [x, even] : cases) {
    SCOPED_TRACE(x);
    EXPECT_EQ(evenDimension(x), even);
  }
}

TEST(VideoCrop, TargetSizes) {
  const cg::Rect frame(0, 0, 1920, 1080);
  // 390 × 219.375 has the 16:9 shape of the 1920 × 1080 frame (390 × 1080 / 1920 = 219.375), so no
  // rounding blurs the expected sizes.
  VideoCrop rotatedOut = view({390, 219.375}, {390, 219.375});
  rotatedOut.imageOrientationRawValue = 8;
  VideoCrop nanAngle = view({390, 219.375}, {390, 219.375});
  nanAngle.angle = NAN;
  VideoCrop zoomedOut = view({390, 219.375}, {390, 219.375});
  zoomedOut.a = zoomedOut.d = 0.5;  // would ask for twice the source
  VideoCrop turnedOnce = view({219.375, 390}, {219.375, 390});
  turnedOnce.imageOrientationRawValue = 2;
  VideoCrop turnedBack = view({219.375, 390}, {219.375, 390});
  turnedBack.imageOrientationRawValue = 3;
  // The rotate button turns by the angle: the box holds the turned view, scaled to fit.
  VideoCrop rotatedByAngle = view({300.9375, 535}, {350, 196.875});
  // The 350 × 196.875 view scaled by 535 / 350 becomes 535 × 300.9375, and a quarter turn swaps
  // its sides to fill the 300.9375 × 535 box exactly.
  rotatedByAngle.a = rotatedByAngle.d = 535 / 350.0;
  rotatedByAngle.angle = M_PI / 2;
  // A half turn keeps width and height in place, so the box stays landscape, unlike the quarter
  // turns above.
  VideoCrop upsideDown = view({390, 219.375}, {390, 219.375});
  upsideDown.imageOrientationRawValue = 1;
  // Half the view's width gives 1920 × 195 / 390 = 960. A preview width of 960 for a 1920 source
  // halves both sides, to 480 × 540. For the turned preview, 640 is measured against the unturned
  // width of 1280, so 720 × 1280 becomes 360 × 640.
  struct Case {
    const char* name;
    std::optional<VideoCrop> crop;
    std::optional<cg::Size> source;
    std::optional<double> previewWidth;
    cg::Rect extent;
    std::optional<cg::Size> expected;
  } cases[] = {
      {"whole view, export", view({390, 219.375}, {390, 219.375}), cg::Size{1920, 1080},
       std::nullopt, frame, cg::Size{1920, 1080}},
      {"half the view wide", view({195, 219.375}, {390, 219.375}), cg::Size{1920, 1080},
       std::nullopt, frame, cg::Size{960, 1080}},
      {"preview at half width", view({195, 219.375}, {390, 219.375}), cg::Size{1920, 1080}, 960.0,
       frame, cg::Size{480, 540}},
      {"no crop", std::nullopt, cg::Size{1920, 1080}, std::nullopt, frame, std::nullopt},
      {"no source size", view({390, 219.375}, {390, 219.375}), std::nullopt, std::nullopt, frame,
       std::nullopt},
      {"one-pixel frame", view({390, 219.375}, {390, 219.375}), cg::Size{1920, 1080}, std::nullopt,
       cg::Rect(0, 0, 1, 1080), std::nullopt},
      {"orientation out of range", rotatedOut, cg::Size{1920, 1080}, std::nullopt, frame,
       std::nullopt},
      {"non-finite angle", nanAngle, cg::Size{1920, 1080}, std::nullopt, frame, std::nullopt},
      {"zero source width", view({390, 219.375}, {390, 219.375}), cg::Size{0, 1080}, std::nullopt,
       frame, std::nullopt},
      {"never larger than the source", zoomedOut, cg::Size{1920, 1080}, std::nullopt, frame,
       cg::Size{1920, 1080}},
      // A quarter turn keeps every pixel, on the turned sides.
      {"turned once", turnedOnce, cg::Size{1280, 720}, std::nullopt, cg::Rect(0, 0, 1280, 720),
       cg::Size{720, 1280}},
      {"turned the other way", turnedBack, cg::Size{1280, 720}, std::nullopt,
       cg::Rect(0, 0, 1280, 720), cg::Size{720, 1280}},
      {"turned, preview", turnedOnce, cg::Size{1280, 720}, 640.0, cg::Rect(0, 0, 1280, 720),
       cg::Size{360, 640}},
      {"turned by the angle", rotatedByAngle, cg::Size{320, 180}, std::nullopt,
       cg::Rect(0, 0, 320, 180), cg::Size{180, 320}},
      {"upside down", upsideDown, cg::Size{1920, 1080}, std::nullopt, frame, cg::Size{1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cropTargetSize(c.crop, c.source, c.previewWidth, c.extent), c.expected);
  }
}

TEST(VideoCrop, WholeViewCropKeepsTheFrame) {
  const ci::Image frame = ci::test::patternImage(16, 10);
  // 39 × 24.375 has the 16:10 shape of the test image, so the crop must neither scale nor shift
  // it.
  const VideoCrop crop = view({39, 24.375}, {39, 24.375});
  const ci::Image out = cropVideoFrame(frame, crop, 16, 10);
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 16, 10));
  EXPECT_LE(ci::test::maxDiff(ci::test::renderFloats(out, {0, 0, 16, 10}),
                              ci::test::renderFloats(frame, {0, 0, 16, 10})),
            1e-5f);
}

TEST(VideoCrop, LeftHalfOfTheView) {
  // A frame whose left half is dark and right half bright; a crop box over the left half.
  const ci::Image frame = ci::test::floatImage(16, 8, [](int x, int) {
    const float v = x < 8 ? 0.1f : 0.9f;
    return std::array<float, 4>{v, v, v, 1};
  });
  VideoCrop crop = view({8, 8}, {16, 8});
  // Without the shift, the centred 8-wide box would cover columns 4 to 11 and straddle the edge
  // between dark and bright.
  crop.photoTranslation = {4, 0};  // the view moved right so its left half is in the box
  const ci::Image out = cropVideoFrame(frame, crop, 8, 8);
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 8, 8));
  const auto v = ci::test::renderFloats(out, {0, 0, 8, 8});
  // Columns 1 and 6 lie near both sides of the cut. With no shift, column 6 would show frame
  // column 10, which is bright.
  EXPECT_NEAR(ci::test::px(v, 8, 1, 4)[0], 0.1f, 1e-4);
  EXPECT_NEAR(ci::test::px(v, 8, 6, 4)[0], 0.1f, 1e-4);
}

TEST(VideoCrop, ThinCropBoxIsOnlyACut) {
  EXPECT_TRUE(cropTransform({100, 50}, {40, 40}, view({1, 40}, {100, 50})).isIdentity());
  const ci::Image frame = ci::test::patternImage(4, 4);
  // A 1 × 1 target returns the frame uncut, so the extent stays 4 × 4.
  EXPECT_EQ(cropVideoFrame(frame, view({1, 1}, {4, 4}), 1, 1).extent(), frame.extent());
}

TEST(VideoCrop, TheCropperStateCutsAsItsGeometrySays) {
  CropperState state;
  // The origin (10, 20) has no counterpart in VideoCrop; the box's size is what carries over.
  state.cropBoxFrame = cg::Rect(10, 20, 219.375, 390);
  state.imageViewBoundsSize = {219.375, 390};
  state.imageViewTransform = cg::AffineTransform::scale(1, 1);
  state.imageOrientationRawValue = 3;
  const VideoCrop crop = VideoCrop::from(state);
  EXPECT_EQ(crop.cropBoxSize, (cg::Size{219.375, 390}));
  EXPECT_EQ(crop.imageOrientationRawValue, 3);
  EXPECT_TRUE(crop.isUsable());
  EXPECT_EQ(cropTargetSize(std::optional<CropperState>(state), cg::Size{1920, 1080}, std::nullopt,
                           cg::Rect(0, 0, 1920, 1080)),
            (cg::Size{1080, 1920}));
  const ci::Image frame = ci::test::patternImage(16, 10);
  // The requested 6 × 8 is met exactly although the box has a different shape.
  EXPECT_EQ(cropVideoFrame(frame, state, 6, 8).extent(), cg::Rect(0, 0, 6, 8));
  // An orientation outside 0…7 means no crop.
  state.imageOrientationRawValue = 9;
  // The conversion still returns a crop for a bad orientation; isUsable is what turns it down.
  EXPECT_FALSE(VideoCrop::from(state).isUsable());
}

}  // namespace
}  // namespace mirvok
