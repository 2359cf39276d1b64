/*
 * Pins the layout numbers on both sides of their thresholds, and the equality and ordering of the
 * snapping values. Each layout test calls the plain functions directly with literal sizes, so no
 * view or shared setup is needed and the tests don't depend on one another.
 */
#include "editor/photo/EditorLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "editor/photo/EditorValueTypes.h"
#include "platform/foundation/UUID.h"

namespace mirvok::editor {
namespace {

TEST(EditorLayout, TopBarAndTextGapsSwitchAtSixHundredPoints) {
  // 599 and 600 sit on either side of the switch and show that 600 itself is already wide.
  struct Case {
    double width;
    TopBarMetrics bar;
    double gap;
  } cases[] = {{599, {60, 20, 10}, 0}, {600, {80, 40, 20}, 28}, {390, {60, 20, 10}, 0},
               {1024, {80, 40, 20}, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(topBarMetrics(c.width), c.bar);
    EXPECT_EQ(textSettingsGap(c.width), c.gap);
  }
}

TEST(EditorLayout, GrainColourWidthAndItsTolerance) {
  EXPECT_EQ(grainColorWidth(540), 245);
  EXPECT_EQ(grainColorWidth(539), 150);
  // The difference is exactly 0.5, which floating point holds without error, so this checks that
  // the limit itself counts as unchanged.
  EXPECT_FALSE(constantChanged(150, 150.5, 0.5));
  EXPECT_TRUE(constantChanged(150, 150.6, 0.5));
}

// The cases cover a picture that fits exactly, one that is narrower, one smaller on both axes,
// giving (390 - 300) / 2 = 45 and (600 - 400) / 2 = 100, and one zoomed to three times the view,
// which stays at the origin.
TEST(EditorLayout, ZoomedPreviewStaysCentred) {
  const cg::Rect scroll(0, 0, 390, 600);
  EXPECT_EQ(centeredPreviewOrigin(scroll, cg::Rect(0, 0, 390, 600)), (cg::Point{0, 0}));
  EXPECT_EQ(centeredPreviewOrigin(scroll, cg::Rect(0, 0, 300, 600)), (cg::Point{45, 0}));
  EXPECT_EQ(centeredPreviewOrigin(scroll, cg::Rect(0, 0, 300, 400)), (cg::Point{45, 100}));
  EXPECT_EQ(centeredPreviewOrigin(scroll, cg::Rect(0, 0, 1170, 1800)), (cg::Point{0, 0}));
}

TEST(EditorLayout, ItemHeaderAndInsetSizesByTag) {
  EXPECT_EQ(itemSize(kMenuTag, TextPanelMode::overview, 390), (cg::Size{86, 60}));
  EXPECT_EQ(itemSize(kTextListTag, TextPanelMode::overview, 390), (cg::Size{120, 48}));
  EXPECT_EQ(itemSize(kTextListTag, TextPanelMode::edit, 390), (cg::Size{68, 48}));
  // (430 - 40) / 4 = 97.5: the width is not rounded.
  EXPECT_EQ(itemSize(kTextureTag, TextPanelMode::overview, 430), (cg::Size{97.5, 48}));
  EXPECT_EQ(itemSize(kLookStripTag, TextPanelMode::overview, 430), (cg::Size{68, 84}));
  // A tag without a case of its own gets the same size as the look strip.
  EXPECT_EQ(itemSize(7, TextPanelMode::edit, 430), (cg::Size{68, 84}));

  EXPECT_EQ(headerSize(kMenuTag, 3, 60), (cg::Size{0, 60}));
  EXPECT_EQ(headerSize(kLookStripTag, 0, 96), (cg::Size{0, 96}));
  EXPECT_EQ(headerSize(kLookStripTag, 1, 96), (cg::Size{14, 96}));

  const ui::EdgeInsets own{1, 2, 3, 4};
  // (100 - 48) / 2 = 26 replaces the top and bottom, while 2 and 4 pass through. At a height of 40
  // the result would be -4, so it is held at 0.
  EXPECT_EQ(sectionInset(kTextListTag, own, 100), (ui::EdgeInsets{26, 2, 26, 4}));
  EXPECT_EQ(sectionInset(kTextListTag, own, 40), (ui::EdgeInsets{0, 2, 0, 4}));
  EXPECT_EQ(sectionInset(kTextureTag, own, 100), own);

  EXPECT_EQ(minimumLineSpacing(kMenuTag), 0);
  EXPECT_EQ(minimumLineSpacing(kTextListTag), 12);
  EXPECT_EQ(minimumLineSpacing(kTextureTag), 0);
  EXPECT_EQ(minimumLineSpacing(kLookStripTag), 6);
}

TEST(EditorLayout, StackSheetAsksForItsRowsWithinTheMinimumAndTheCap) {
  EXPECT_EQ(stackSheetWantedHeight(0), 340);
  EXPECT_EQ(stackSheetWantedHeight(1), 340);
  // 5 × 74 + 156 = 526. One row would need only 230, so the minimum of 340 applies.
  EXPECT_EQ(stackSheetWantedHeight(5), 526);
  EXPECT_EQ(stackSheetWantedHeight(10), 896);
  EXPECT_EQ(stackSheetHeight(10, 800, 60), 740);
  EXPECT_EQ(stackSheetHeight(10, 800, 160), 640);
  EXPECT_EQ(stackSheetHeight(5, 800, 60), 526);
}

TEST(EditorLayout, PercentTextTruncates) {
  // 0.005 gives 0.5 and 0.999 gives 99.9, and both lose their fraction instead of rounding up.
  // 1e30 stays finite after the multiplication but is too large for an int64.
  struct Case {
    float value;
    std::optional<std::string> text;
  } cases[] = {{1.0f, "100%"},
               {0.005f, "0%"},
               {0.75f, "75%"},
               {0.999f, "99%"},
               {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
               {std::numeric_limits<float>::infinity(), std::nullopt},
               {1e30f, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(percentText(c.value), c.text);
  }
}

TEST(EditorValueTypes, LayerGuidesDifferByLayerFixedGuidesDoNot) {
  // Each default-made id is a fresh random one, so a and b stand for two different layers.
  const fnd::UUID a, b;
  const XGuide centreA{XGuide::Kind::layerCenter, a}, centreB{XGuide::Kind::layerCenter, b};
  EXPECT_NE(centreA, centreB);
  EXPECT_EQ(centreA, (XGuide{XGuide::Kind::layerCenter, a}));
  // Fixed guides compare equal because their layer defaults to the nil id, not to a random one.
  EXPECT_EQ(XGuide{XGuide::Kind::center}, XGuide{XGuide::Kind::center});
  EXPECT_NE((XGuide{XGuide::Kind::layerLeftEdge, a}), (XGuide{XGuide::Kind::layerRightEdge, a}));
  // The second pair repeats the first, so the set keeps three of the four. A different anchor or a
  // different layer is enough to make a pair distinct.
  std::set<XSnapPair> pairs{{centreA, XAnchor::center}, {centreA, XAnchor::center},
                            {centreA, XAnchor::leftEdge}, {centreB, XAnchor::center}};
  EXPECT_EQ(pairs.size(), 3u);
  EXPECT_NE((YSnapPair{{YGuide::Kind::topInset}, YAnchor::topEdge}),
            (YSnapPair{{YGuide::Kind::topInset}, YAnchor::bottomEdge}));
}

}  // namespace
}  // namespace mirvok::editor
