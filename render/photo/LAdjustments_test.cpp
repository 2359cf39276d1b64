/*
 * Pins the values that make() gives a new adjustments object. Exact comparison works because the
 * expected floating-point values, such as 6500, 0.5 and 0, have exact binary forms.
 */
#include "render/photo/LAdjustments.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

TEST(LAdjustments, FreshInstanceHoldsTheNeutralValues) {
  const auto a = LAdjustments::make();
  EXPECT_EQ(a->scale, 1.0);
  EXPECT_EQ(a->contrast, 1.0f);
  EXPECT_EQ(a->whiteBalance, 6500.0f);
  EXPECT_EQ(a->smearRadius, 10.0f);
  EXPECT_EQ(a->halationSpread, 25.0f);
  EXPECT_EQ(a->saturation, 1.0f);
  EXPECT_EQ(a->highlight, 1.0f);
  EXPECT_EQ(a->grainSize, 1);
  EXPECT_EQ(a->chromaticID, 1);
  EXPECT_EQ(a->texturePaperIntensity, 1.0f);
  EXPECT_EQ(a->colorToneIntensity, 1.0f);
  EXPECT_EQ(a->textureEdgeInset, 0.0f);
  EXPECT_EQ(a->motionCenter, (cg::Point{0.5, 0.5}));
  EXPECT_TRUE(a->motionPath.empty());
  EXPECT_FALSE(a->drawingView);
  EXPECT_FALSE(a->inputImage);
  EXPECT_EQ(a->inputImageSize, (cg::Size{0, 0}));
  EXPECT_FALSE(a->isBlackAndWhiteFilterActive);
  // Neutral is not zero throughout: these two start at 100 while the blue hue starts at 0.
  EXPECT_EQ(a->hslMagentaSaturation, 100.0f);
  EXPECT_EQ(a->hslAquaLightness, 100.0f);
  EXPECT_EQ(a->hslBlueHue, 0.0f);
}

}  // namespace
}  // namespace mirvok
