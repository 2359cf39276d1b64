/*
 * Checks that the gradient track is rendered again only when needed and that values snap to their
 * step. Each rendering stores a new layer, so the tests compare gradientLayer() pointers: the same
 * pointer means nothing was drawn again. Layout is driven by hand with setNeedsLayout() and
 * layoutIfNeeded(). The snapping tests need no bundle and use a plain slider.
 */
#include "ui/LSlider.h"

#include <gtest/gtest.h>

#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ui::controlState::normal;

// The middle colour is dynamic, green in light and blue in dark appearance, so a rendering for the
// wrong style shows up in the layer's colours.
const GradientColors kColors{ui::Color(1, 0, 0), ui::Color(ui::RGBA{0, 1, 0, 1}, {0, 0, 1, 1}),
                             ui::Color(1, 1, 1)};

class LSliderTest : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

TEST_F(LSliderTest, ThumbAndTintComeFromTheBundle) {
  auto slider = LSlider::make();
  ASSERT_TRUE(slider->thumbImage(normal));
  EXPECT_EQ(slider->thumbImage(ui::controlState::highlighted), slider->thumbImage(normal));
  test::expectAsset(slider->tintColor(), "ColorText");
}

TEST_F(LSliderTest, NoWidthRendersNothingUntilItHasOne) {
  auto slider = LSlider::make();
  // The colours are kept although nothing can be drawn yet; the layout pass at width 200 below
  // picks them up.
  slider->setGradientColors(kColors);
  EXPECT_FALSE(slider->gradientLayer());
  EXPECT_FALSE(slider->minimumTrackImage(normal));

  slider->setFrame(cg::Rect(0, 0, 200, 31));
  slider->layoutIfNeeded();
  ASSERT_TRUE(slider->gradientLayer());
  auto track = slider->minimumTrackImage(normal);
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->isResizable());
  // One pixel per point across and a single row, as the gradient varies only from left to right.
  EXPECT_EQ(track->pixelWidth(), 200);
  EXPECT_EQ(track->pixelHeight(), 1);
  EXPECT_TRUE(slider->maximumTrackImage(normal));
  EXPECT_EQ(slider->renderedWidth(), 200);
}

TEST_F(LSliderTest, LayoutRendersAgainOnlyForANewWidthOrAppearance) {
  auto slider = LSlider::make(cg::Rect(0, 0, 120, 31));
  slider->setGradientColors(kColors);
  auto first = slider->gradientLayer();
  slider->setNeedsLayout();
  slider->layoutIfNeeded();
  EXPECT_EQ(slider->gradientLayer(), first);  // same width and style: nothing rendered

  slider->setFrame(cg::Rect(0, 0, 160, 31));
  slider->layoutIfNeeded();
  auto wider = slider->gradientLayer();
  EXPECT_NE(wider, first);

  // Dark appearance: the middle colour resolves to its dark value.
  slider->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  // Read without a layout pass in between: the trait change itself has to render.
  auto dark = slider->gradientLayer();
  ASSERT_NE(dark, wider);
  EXPECT_EQ(dark->colors().at(1), ui::Color(0, 0, 1));
  // The earlier layer still holds green because its colours were resolved when it was made.
  EXPECT_EQ(wider->colors().at(1), ui::Color(0, 1, 0));
  slider->setNeedsLayout();
  slider->layoutIfNeeded();
  EXPECT_EQ(slider->gradientLayer(), dark);
}

TEST_F(LSliderTest, GradientReadySliderFallsBackToTheTextColour) {
  auto slider = LSlider::make<GradientReadyLSlider>(cg::Rect(0, 0, 100, 31));
  slider->layoutIfNeeded();
  ASSERT_TRUE(slider->gradientColors());
  const ui::Color text = *ui::Color::named("ColorText");
  EXPECT_EQ(*slider->gradientColors(), (GradientColors{text, text, text}));
  auto plain = slider->gradientLayer();
  ASSERT_TRUE(plain);

  slider->setNeedsLayout();
  slider->layoutIfNeeded();
  EXPECT_EQ(slider->gradientLayer(), plain);
  // Storing the wanted colours draws nothing; the next layout pass compares them with the last
  // applied ones.
  slider->setWantedGradientColors(kColors);
  slider->setNeedsLayout();
  slider->layoutIfNeeded();
  EXPECT_NE(slider->gradientLayer(), plain);
  EXPECT_EQ(*slider->gradientColors(), kColors);
}

// Covers halves on both sides of zero: -7.5 / 5 = -1.5 rounds to -2 and gives -10. A negative step
// falls to hundredths like 0, so 0.7 stays 0.7.
TEST(SliderSnapping, EveryStepSnapsToItsMultiples) {
  struct Case {
    float value, step, expected;
  } cases[] = {
      {0.74f, 0.5f, 0.5f},   {0.76f, 0.5f, 1.0f},    {12.5f, 5, 15},       {0.123f, 0, 0.12f},
      {0.125f, 0, 0.13f},    {-0.125f, 0, -0.13f},   {0.5f, 0.3f, 0.6f},   {0.44f, 0.3f, 0.3f},
      {-7.5f, 5, -10},       {2.49f, 1, 2},          {0.7f, -1, 0.7f},     {0, 0.25f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " step " << c.step);
    EXPECT_FLOAT_EQ(snappedSliderValue(c.value, c.step), c.expected);
  }
  // A step of 0.3 gives multiples of 0.3 (0.6, 0.9), not thirds.
  EXPECT_EQ(snappedSliderValue(0.95f, 0.3f), 0.3f * 3);
}

TEST(SliderSnapping, CoordinatorSetsWritesThenTells) {
  auto slider = ui::Slider::make();
  // Widened first so that 12.5 and the snapped 15 both lie within the range.
  slider->setMaximumValue(100);
  slider->setValue(12.5f);
  std::vector<std::string> calls;
  SliderCoordinator coordinator{[&](float v) { calls.push_back("bind " + std::to_string(v)); }, 5,
                                [&](float v) { calls.push_back("changed " + std::to_string(v)); },
                                [&] { calls.push_back("double"); }};
  coordinator.changed(*slider);
  EXPECT_EQ(slider->value(), 15);
  coordinator.doubleTapped();
  EXPECT_EQ(calls, (std::vector<std::string>{"bind 15.000000", "changed 15.000000", "double"}));
  EXPECT_EQ(slider->value(), 15);  // a double tap resets nothing by itself
}

}  // namespace
}  // namespace mirvok
