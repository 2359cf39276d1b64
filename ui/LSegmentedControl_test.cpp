/*
 * Checks the look of the segmented controls by reading back what styling and layout leave behind:
 * title attributes, background pictures, border and divider layers. Most geometry tests set a
 * frame and call layoutIfNeeded, since dividers and height-dependent backgrounds appear only in a
 * layout pass. The last test swaps the bundle through an environment variable to reach the
 * fallback titles.
 */
#include "ui/LSegmentedControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/uikit/Screen.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using ui::controlState::normal;
using ui::controlState::selected;

class SegmentedTest : public ::testing::Test {
 protected:
  void SetUp() override { test::loadBundleOnce(); }
};

TEST_F(SegmentedTest, TextSegmentsAreFlatAndSquare) {
  auto control = LSegmentedControl::make({"A", "B", "C"});
  EXPECT_EQ(control->numberOfSegments(), 3);
  EXPECT_EQ(control->layer().borderWidth(), 1);
  EXPECT_EQ(control->layer().cornerRadius(), 0);
  EXPECT_TRUE(control->clipsToBounds());
  EXPECT_EQ(control->backgroundColor(), ui::Color::clear());
  auto sel = control->titleTextAttributes(selected);
  auto norm = control->titleTextAttributes(normal);
  ASSERT_TRUE(sel && norm);
  EXPECT_EQ(sel->foregroundColor, ui::Color::black());
  EXPECT_EQ(sel->backgroundColor, ui::Color::clear());
  EXPECT_EQ(sel->font->name, "Geist-Regular");
  EXPECT_EQ(sel->font->pointSize, 12);
  test::expectAsset(norm->foregroundColor, "ColorText");
  test::expectAsset(norm->backgroundColor, "ColorBackground");
  auto picture = control->backgroundImage(selected);
  ASSERT_TRUE(picture);
  // The control has no frame yet, so this is the picture from styling, with its fixed height of
  // 32.
  EXPECT_EQ(picture->size(), (cg::Size{1, 32}));
  EXPECT_EQ(picture->scale(), ui::Screen::main().scale);
}

TEST_F(SegmentedTest, DividersSitBetweenSegmentsOnly) {
  struct Case {
    std::vector<std::string> items;
    std::vector<double> xs;
  } cases[] = {{{"ONE"}, {}}, {{"A", "B", "C"}, {100, 200}}, {{"A", "B"}, {150}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.size());
    auto control = LSegmentedControl::make(c.items);
    control->setFrame(cg::Rect(0, 0, 300, 32));
    control->layoutIfNeeded();
    std::vector<double> xs;
    for (const auto& d : control->dividerLayers()) {
      // A line is centred on the edge between two segments, so its middle is compared: one from
      // 99.5 to 100.5 stands for 100.
      xs.push_back(d->frame().midX());
      EXPECT_EQ(d->frame().minY(), 1);
      // 32 less the 1-point border at top and bottom.
      EXPECT_EQ(d->frame().height(), 30);
      EXPECT_EQ(d->zPosition(), 999);
      EXPECT_EQ(d->superlayer(), &control->layer());
    }
    EXPECT_EQ(xs, c.xs);
    // Laying out again rebuilds them: no line twice.
    control->setNeedsLayout();
    control->layoutIfNeeded();
    EXPECT_EQ(control->dividerLayers().size(), c.xs.size());
    size_t lines = 0;
    // Counts the lines in the layer itself, picked out by their z position. A line dropped from
    // the list but never removed from the layer would show up only here.
    for (const auto& l : control->layer().sublayers()) lines += l->zPosition() == 999;
    EXPECT_EQ(lines, c.xs.size());
  }
}

TEST_F(SegmentedTest, BackgroundsFollowTheHeightPastHalfAPoint) {
  auto control = LSegmentedControl::make({"A", "B"});
  control->setFrame(cg::Rect(0, 0, 200, 32));
  control->layoutIfNeeded();
  auto at32 = control->backgroundImage(normal);
  EXPECT_EQ(control->lastBackgroundHeight(), 32);
  // 0.4 away from 32 is within the half point, so the very same picture must remain. The step to
  // 33 below is a full point and brings a new one.
  control->setFrame(cg::Rect(0, 0, 200, 32.4));
  control->layoutIfNeeded();
  EXPECT_EQ(control->backgroundImage(normal), at32);
  control->setFrame(cg::Rect(0, 0, 200, 33));
  control->layoutIfNeeded();
  EXPECT_NE(control->backgroundImage(normal), at32);
  EXPECT_EQ(control->backgroundImage(normal)->size().height, 33);
  // Out of range heights are refused.
  control->setFrame(cg::Rect(0, 0, 200, 400));
  control->layoutIfNeeded();
  // 400 is above the limit of 200, so the last accepted height stays.
  EXPECT_EQ(control->lastBackgroundHeight(), 33);
}

TEST_F(SegmentedTest, DarkAppearanceRemakesBackgroundsAndBorder) {
  auto control = LSegmentedControl::make({"A", "B"});
  control->setFrame(cg::Rect(0, 0, 200, 32));
  control->layoutIfNeeded();
  auto light = control->backgroundImage(normal);
  // No layout call follows, so the appearance change itself must remake the picture, although the
  // height is still 32.
  control->setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::dark);
  EXPECT_NE(control->backgroundImage(normal), light);
  const ui::RGBA dark = ui::Color::named("ColorText")->resolved(test::kDark);
  // The border is compared with a colour built from the dark components, because the layer holds a
  // fixed colour and not the named one.
  EXPECT_EQ(control->layer().borderColor(), ui::Color(dark.r, dark.g, dark.b, dark.a));
  // The dark background picture holds the dark "ColorBackground".
  const auto& px = control->backgroundImage(normal)->pixels();
  const ui::RGBA bg = ui::Color::named("ColorBackground")->resolved(test::kDark);
  // The first byte is the red of the first pixel, on a scale of 0 to 255; a difference of 1 allows
  // for rounding.
  EXPECT_NEAR(px[0], bg.r * 255, 1);
}

TEST_F(SegmentedTest, PictureControlsShowTheirPicturesOrTitles) {
  auto grain = GrainColorSegmentedControl::make();
  EXPECT_EQ(grain->numberOfSegments(), 3);
  EXPECT_EQ(grain->selectedSegmentIndex(), 0);
  ASSERT_TRUE(grain->imageForSegment(0));
  // The pictures keep their own drawing: a single-colour one follows the appearance.
  EXPECT_NE(grain->imageForSegment(0)->renderingMode(), ui::Image::RenderingMode::alwaysOriginal);
  EXPECT_EQ(grain->tintColor(), ui::Color::clear());

  auto tone = ColorToneSegmentedControl::make();
  EXPECT_EQ(tone->numberOfSegments(), 5);
  // Index 3 does not exist among the three titles that follow, so the selection has to be set back
  // to 0 with them.
  tone->setSelectedSegmentIndex(3);
  tone->configureSegments();
  EXPECT_EQ(tone->numberOfSegments(), 3);
  EXPECT_EQ(tone->titleForSegment(1), "G/M");
  EXPECT_EQ(tone->selectedSegmentIndex(), 0);
  tone->refreshLayout();
  EXPECT_EQ(tone->numberOfSegments(), 5);
  EXPECT_TRUE(tone->imageForSegment(4));

  // Without the bundle's pictures the fallback titles show.
  const std::string bundle = std::getenv("MIRVOK_BUNDLE") ? std::getenv("MIRVOK_BUNDLE") : "";
  const auto empty = std::filesystem::temp_directory_path() / "mirvok-no-pictures";
  std::filesystem::create_directories(empty);
  // The three controls must be made while the variable names the empty folder, since make looks
  // the pictures up. The checks can wait until it is restored: the segments keep the titles they
  // were given.
  setenv("MIRVOK_BUNDLE", empty.c_str(), 1);
  auto chromatic = ChromaticIDSegmentedControl::make();
  auto bare = GrainColorSegmentedControl::make();
  auto noTone = ColorToneSegmentedControl::make();
  setenv("MIRVOK_BUNDLE", bundle.c_str(), 1);
  EXPECT_EQ(chromatic->titleForSegment(0), "PRISM");
  EXPECT_EQ(chromatic->titleForSegment(1), "G/M");
  EXPECT_EQ(chromatic->titleForSegment(2), "R/B");
  // A segment that fell back to its title has no picture at all, not an empty one.
  EXPECT_FALSE(chromatic->imageForSegment(0));
  EXPECT_EQ(bare->titleForSegment(2), "graincolor-3");
  EXPECT_EQ(noTone->titleForSegment(4), "NONE");
}

}  // namespace
}  // namespace mirvok
