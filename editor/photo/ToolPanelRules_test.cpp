/*
 * Pins the rules behind the open tool panels by calling them directly with plain values, mostly as
 * tables of input and expected answer; no view is built. The snapping cases join two sources: the
 * step comes from basicSliderRule or twoSliderRule, and the snapped value then goes through the
 * same tool's value text from ToolPanelSetup. A tool id therefore has to be spelled alike in both
 * places. The remaining tests take one rule each and check its limits and fallbacks.
 */
#include "editor/photo/ToolPanelRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "editor/photo/ToolPanelSetup.h"

namespace mirvok::editor {
namespace {

// Nothing on this path clamps: Highlights 1.2 lies above the slider's maximum of 1 and still gives
// trunc(120) − 100 = 20.
TEST(ToolPanelRules, SnapsToTheStepInFloatAndTheTextsTruncate) {
  struct Case {
    const char* tool;
    float value;
    float stored;
    std::string text;
  } cases[] = {
      {"vignette", 0.5349f, 0.53f, "52%"},  // 0.53 × 100 is 52.999996
      {"vignette", 0.4501f, 0.45f, "45%"},   {"Brightness", 0.26f, 0.3f, "+0.3"},
      {"Brightness", -0.45f, -0.5f, "-0.5"},  // halves away from zero
      {"Brightness", 0.04f, 0.0f, "0"},      {"Highlights", 1.2f, 1.2f, "20"},
      {"Saturation", 1.2f, 1.2f, "+20"},     {"Lo-res", 12.4f, 12.0f, "12%"},
      {"Contrast", 1.0f, 1.0f, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + std::to_string(c.value));
    const SliderRule* rule = basicSliderRule(c.tool);
    // A rule may exist without a step, as Straighten's does, so both are checked before the step
    // is dereferenced.
    ASSERT_TRUE(rule && rule->step);
    const float v = snapped(c.value, *rule->step);
    // This check tolerates a few float steps of difference, while the text check after it is
    // exact: truncation turns a tiny shortfall into a whole unit.
    EXPECT_FLOAT_EQ(v, c.stored);
    EXPECT_EQ(oneSliderTool(c.tool)->slider.valueText(v), c.text);
  }
  // Temperature snaps to hundreds.
  const SliderRule* kelvin = twoSliderRule("Temperature", 1);
  ASSERT_TRUE(kelvin);
  // 65.49 rounds down to 65 hundreds, while 65.5 is a half and goes up to 66.
  EXPECT_EQ(snapped(6549, *kelvin->step), 6500);
  EXPECT_EQ(snapped(6550, *kelvin->step), 6600);
  EXPECT_EQ(twoSliderTool("Temperature")->first.valueText(6500), "6500");
}

TEST(ToolPanelRules, RowsAreExactIdsAndStraightenIsRaw) {
  for (const char* other : {"", "brightness", "Skin Tone", "Lo-Res", "hsl"})
    EXPECT_FALSE(basicSliderRule(other)) << other;
  const SliderRule* straighten = basicSliderRule("Straighten");
  ASSERT_TRUE(straighten);
  EXPECT_FALSE(straighten->step);
  EXPECT_EQ(straightenTitle("Straighten", 0.129f), "Straighten: 12");
  EXPECT_FALSE(twoSliderRule("motion", 1));
  EXPECT_EQ(twoSliderRule("Smear", 2)->field, &LAdjustments::smearIntensity);
  EXPECT_EQ(defaultValue(&LAdjustments::whiteBalance), 6500);
  EXPECT_EQ(defaultValue(&LAdjustments::smearRadius), 10);
}

TEST(ToolPanelRules, MotionModesBrushSizesAndGestures) {
  EXPECT_EQ(motionModeTitle(0), "TYPE: LINEAR");
  EXPECT_EQ(motionModeTitle(3), "TYPE: PATH");
  EXPECT_EQ(motionModeTitle(7), "TYPE: LINEAR");
  EXPECT_EQ(motionModeTitle(-1), "TYPE: LINEAR");
  EXPECT_TRUE(motionModeHasAngle(1));
  EXPECT_FALSE(motionModeHasAngle(2));

  // Each returned index is fed back in, as repeated taps would do. The fourth answer equals the
  // first, so the cycle wraps after three sizes.
  int64_t index = 0;
  std::vector<double> sizes;
  for (int i = 0; i < 4; ++i) {
    const BrushSize next = nextBrushSize(index);
    index = next.index;
    sizes.push_back(next.points);
  }
  EXPECT_EQ(sizes, (std::vector<double>{75, 100, 20, 75}));
  EXPECT_STREQ(nextBrushSize(2).image, "icon-mask-S");

  // Each condition is enough to block the gestures on its own.
  EXPECT_TRUE(previewGesturesAllowed(false, false, false));
  EXPECT_FALSE(previewGesturesAllowed(true, false, false));
  EXPECT_FALSE(previewGesturesAllowed(false, true, false));
  EXPECT_FALSE(previewGesturesAllowed(false, false, true));
}

// For 1000 × 500 in 400 × 400 the ratios are 0.4 and 0.8. The larger one wins, so the result is
// 800 wide and overhangs the preview.
TEST(ToolPanelRules, TheCropPreviewFillsButNeverGrowsPastTheCrop) {
  struct Case {
    cg::Size crop, preview, expected;
  } cases[] = {
      {{1000, 500}, {400, 400}, {800, 400}},
      {{4000, 200}, {1170, 1500}, {4000, 200}},  // the fill would be 7.5
      {{2000, 2000}, {1000, 500}, {1000, 1000}},
  };
  for (const auto& c : cases) {
    const cg::Size out = croppedPreviewSize(c.crop, c.preview);
    EXPECT_DOUBLE_EQ(out.width, c.expected.width);
    EXPECT_DOUBLE_EQ(out.height, c.expected.height);
  }
}

// The system prompts only while the status is undetermined, so denied and restricted lead to an
// alert instead of another request.
TEST(ToolPanelRules, DoneAsksOnlyWhenUndeterminedAndLimitedIsGranted) {
  using S = ph::AuthorizationStatus;
  const std::pair<S, SaveAccess> cases[] = {{S::notDetermined, SaveAccess::request},
                                            {S::restricted, SaveAccess::alert},
                                            {S::denied, SaveAccess::alert},
                                            {S::authorized, SaveAccess::present},
                                            {S::limited, SaveAccess::present}};
  for (const auto& [status, access] : cases) EXPECT_EQ(saveAccess(status), access) << int(status);
}

// The opacity reaches 0 and 1 at ∓1/66, about 0.01515. The skin tone slider stops at ±0.015, where
// it is 0.005 or 0.995, so it stays within range.
TEST(ToolPanelRules, TheYellowBallsOpacity) {
  EXPECT_FLOAT_EQ(skinToneOverlayAlpha(0), 0.5f);
  EXPECT_NEAR(skinToneOverlayAlpha(1.0f / 66), 1.0f, 1e-6);  // float32 rounding
  EXPECT_NEAR(skinToneOverlayAlpha(-1.0f / 66), 0.0f, 1e-6);
}

// Scaling by s about a point p needs a translation of p × (1 − s): at 1.8 the fingers at (30, −20)
// need (−24, 16). A NAN scale is expected to give the minimum, so it never reaches the transform.
TEST(ToolPanelRules, TheMagnifierGrowsAboutTheFingersWithinItsLimitsAndEveryEndResets) {
  using S = ui::GestureRecognizer::State;
  const cg::Vector fingers{30, -20};
  struct Case {
    S state;
    double scale;
    std::optional<double> shown;  // none: the event changes nothing
    bool animated;
  } cases[] = {
      {S::changed, 1.8, 1.8, false},
      {S::changed, 0.4, 1, false},  // pinching in
      {S::changed, 3.5, 2.5, false},
      {S::changed, NAN, 1, false},
      {S::ended, 2, 1, true},
      {S::cancelled, 2, 1, true},
      {S::failed, 2, 1, true},
      {S::began, 2, std::nullopt, false},
      {S::possible, 2, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " " << c.scale);
    const auto step = magnifierStep(c.state, c.scale, fingers);
    ASSERT_EQ(step.has_value(), c.shown.has_value());
    if (!step) continue;
    EXPECT_EQ(step->animated, c.animated);
    EXPECT_DOUBLE_EQ(step->transform.a, *c.shown);
    EXPECT_DOUBLE_EQ(step->transform.d, *c.shown);
    EXPECT_DOUBLE_EQ(step->transform.b, 0);
    // The point under the fingers stays where it is.
    const cg::Point held = c.animated ? cg::Point{0, 0} : cg::Point{fingers.dx, fingers.dy};
    const cg::Point moved = step->transform.apply(held);
    EXPECT_NEAR(moved.x, held.x, 1e-9);
    EXPECT_NEAR(moved.y, held.y, 1e-9);
    // Comparing with the identity also covers the translation, which the checks on a, b and d
    // leave out.
    if (c.animated) {
      EXPECT_TRUE(step->transform.isIdentity());
    }
  }
}

}  // namespace
}  // namespace mirvok::editor
