/*
 * Checks three photo filters by rendering small synthetic float images and comparing pixels with
 * the input or with a mean worked out on the CPU. Each test makes its own filters, sets parameters
 * by key where it needs them, then asks for outputImage(). Inputs are computed from coordinates,
 * so expected values can be derived without stored pictures. Attribute checks pin the labels,
 * order and limits the filters publish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/coreimage/TestSupport.h"
#include "render/photo/HomogeneousColorBlur.h"
#include "render/photo/MultiBandHSV.h"
#include "render/photo/TransverseChromaticAberration.h"

namespace mirvok {
namespace {

using ci::test::floatImage;
using ci::test::renderFloats;

// Red differs in each column and green in each row, so no two pixels share a colour, which lets a
// zero-threshold blur leave the image unchanged. Blue cycles through five levels to give near
// neighbours a clear difference.
ci::Image colours(int w, int h) {
  return floatImage(w, h, [w, h](int x, int y) {
    return std::array<float, 4>{0.1f + 0.8f * x / w, 0.2f + 0.6f * y / h,
                                0.15f + 0.1f * ((x * 3 + y) % 5), 1};
  });
}

TEST(CustomFilters, NoInputImageGivesNoOutput) {
  EXPECT_FALSE(MultiBandHSV::make()->outputImage());
  EXPECT_FALSE(HomogeneousColorBlur::make()->outputImage());
  EXPECT_FALSE(TransverseChromaticAberration::make()->outputImage());
}

TEST(CustomFilters, MultiBandHSVNeutralShiftsKeepColours) {
  const ci::Image in = colours(9, 7);
  auto f = MultiBandHSV::make();
  f->setValue(in, "inputImage");
  const auto out = f->outputImage();
  ASSERT_TRUE(out);
  const cg::Rect r{{0, 0}, {9, 7}};
  EXPECT_LT(ci::test::maxDiff(renderFloats(*out, r), renderFloats(in, r)), 1e-5f);
  EXPECT_THROW(f->setValue(1.0, "inputNoSuchShift"), fnd::Error);
  const auto attrs = f->attributes();
  EXPECT_EQ(attrs.displayName, "MultiBandHSV");
  ASSERT_EQ(attrs.inputs.size(), 9u);
  EXPECT_EQ(attrs.inputs[1].displayName, "Red Shift (HSL)");
  EXPECT_EQ(attrs.inputs[8].displayName, "Magenta Shift (HSL)");
  EXPECT_EQ(attrs.inputs[3].description,
            "Set the hue, saturation and lightness for this color band.");
  EXPECT_NE(MultiBandHSV::kernelSource().find("const float orange = 0.0828"), std::string::npos);
}

TEST(CustomFilters, MultiBandHSVRedShiftActsAtBothEndsOfTheHueCircle) {
  // Hue 0 (pure red band) and hue 0.95 (above magenta) both move with the red shift alone.
  const ci::Image in = floatImage(2, 1, [](int x, int) {
    // The second colour has maximum 0.8 and minimum 0.2, so its hue is (0.2 - 0.38) / 0.6 / 6 =
    // -0.05, which wraps to 0.95.
    return x == 0 ? std::array<float, 4>{0.8f, 0.2f, 0.2f, 1}
                  : std::array<float, 4>{0.8f, 0.2f, 0.38f, 1};
  });
  auto f = MultiBandHSV::make();
  f->setValue(in, "inputImage");
  f->setValue(ci::Vector(0, 0, 1), "inputRedShift");
  const auto v = renderFloats(*f->outputImage(), {{0, 0}, {2, 1}});
  EXPECT_NEAR(v[0], v[1], 1e-5);                    // red pixel fully desaturated
  // Indices 4 and 6 are the second pixel's red and blue, 0.42 apart on input, so a smaller gap
  // means less saturation.
  EXPECT_LT(std::fabs(v[4] - v[6]), 0.8f - 0.38f);  // partly towards grey
}

TEST(CustomFilters, HomogeneousColorBlurAveragesOnlySimilarColours) {
  const ci::Image in = colours(10, 8);
  const cg::Rect r{{0, 0}, {10, 8}};
  struct Case {
    double radius, threshold;
    bool same;
  };
  // A radius of 0.9 truncates to zero and leaves no neighbours; a zero threshold accepts only
  // colours equal to the centre. Both keep the image, while radius 3 with threshold 0.5 mixes in
  // neighbours up to 0.866 away in RGB.
  for (const Case& c : {Case{0.9, 0.5, true}, Case{3, 0.0, true}, Case{3, 0.5, false}}) {
    SCOPED_TRACE(c.radius);
    auto f = HomogeneousColorBlur::make();
    f->setValue(in, "inputImage");
    f->setValue(c.radius, "inputRadius");
    f->setValue(c.threshold, "inputColorThreshold");
    const auto out = f->outputImage();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->extent(), r);
    const float diff = ci::test::maxDiff(renderFloats(*out, r), renderFloats(in, r));
    if (c.same)
      EXPECT_LT(diff, 1e-6f);
    else
      EXPECT_GT(diff, 0.01f);
  }
  const auto attrs = HomogeneousColorBlur::make()->attributes();
  EXPECT_EQ(attrs.displayName, "Homogeneous Color Blur");
  EXPECT_EQ(*attrs.inputs[1].defaultValue.get<double>(), 0.2);
  EXPECT_EQ(*attrs.inputs[2].sliderMax, 40.0);
}

TEST(CustomFilters, HomogeneousColorBlurIsTheMeanOfTheNearColoursInItsDisc) {
  // Two colour families in stripes, so every disc holds near and far colours; a width that
  // leaves a partial block of eight at each row's end.
  const int w = 37, h = 13;
  // Clamping the coordinates repeats the border pixels, as the filter does by clamping its input,
  // so the expected means hold at the edges too.
  auto colour = [&](int x, int y) {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    // v stays within 0 to 0.2, so colours of one family are at most about 0.28 apart and the two
    // families more than 0.7. The scaled threshold of 0.52 falls well between, so rounding can't
    // change which neighbours count.
    const float v = 0.02f * float((x * 7 + y * 3) % 11);
    return ((x + y) / 3) % 2 ? std::array<float, 4>{0.8f - v, 0.7f, 0.6f + v, 1}
                             : std::array<float, 4>{0.1f + v, 0.3f, 0.2f, 1};
  };
  const ci::Image in = floatImage(w, h, colour);
  const float radius = 2.5f, threshold = 0.3f;
  auto f = HomogeneousColorBlur::make();
  f->setValue(in, "inputImage");
  f->setValue(double(radius), "inputRadius");
  f->setValue(double(threshold), "inputColorThreshold");
  const auto out = f->outputImage();
  ASSERT_TRUE(out);
  const auto got = renderFloats(*out, {{0, 0}, {double(w), double(h)}});
  const float t = threshold * 1.7320508f;
  float worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto c = colour(x, y);
      double sum[3] = {0, 0, 0};
      int count = 0;
      // Radius 2.5 reaches two whole pixels: (2, 1) has squared length 5 and stays, (2, 2) has 8
      // against 6.25 and is left out.
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          if (float(dx * dx + dy * dy) > radius * radius) continue;
          const auto p = colour(x + dx, y + dy);
          const float d = std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
          if (d > t) continue;
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
          ++count;
        }
      const auto px = ci::test::px(got, w, x, y);
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::fabs(px[k] - float(sum[k] / count)));
      EXPECT_EQ(px[3], 1.0f);
    }
  EXPECT_LT(worst, 1e-5f);
}

TEST(CustomFilters, TransverseAberrationSparesTheCentre) {
  const int w = 40, h = 30;
  // The checkerboard is grey, so a gap between red and blue in the output can come only from the
  // filter.
  const ci::Image in = floatImage(w, h, [](int x, int y) {
    const float v = ((x / 3 + y / 3) % 2) ? 0.9f : 0.1f;
    return std::array<float, 4>{v, v, v, 1};
  });
  auto f = TransverseChromaticAberration::make();
  f->setValue(in, "inputImage");
  f->setValue(4.0, "inputBlur");
  const auto out = f->outputImage();
  ASSERT_TRUE(out);
  const cg::Rect r{{0, 0}, {double(w), double(h)}};
  const auto a = renderFloats(*out, r), b = renderFloats(in, r);
  const auto centre = ci::test::px(a, w, 20, 15), centreIn = ci::test::px(b, w, 20, 15);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], centreIn[c], 1e-5);
  const auto corner = ci::test::px(a, w, 1, 1);
  EXPECT_GT(std::fabs(corner[0] - corner[2]), 0.01f);  // channels pulled apart
  EXPECT_EQ(TransverseChromaticAberration::make()->attributes().displayName,
            "Transverse Chromatic Aberration");
}

}  // namespace
}  // namespace mirvok
