#include "ui/ScrollEdgeFadeController.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

struct Strip {
  double width, content, offset;
  EdgeFade expected;
};

TEST(ScrollEdgeFade, ScrollViewAlphaTable) {
  const Strip cases[] = {
      {300, 600, 0, {1, 0, 56.0 / 300}},         // at rest at the start: right fully faded
      {300, 600, 28, {0.5, 0, 56.0 / 300}},      // 28 points in: half the left fade
      {300, 200, 0, {1, 1, 56.0 / 300}},         // content narrower: nothing fades
      {300, 600, 300, {0, 1, 56.0 / 300}},       // at the very end
      {300, 600, 272, {0, 0.5, 56.0 / 300}},     // 28 points before the end
      {80, 400, 0, {1, 0, 0.5}},                 // narrow: the fades meet in the middle
      {300, 600, -40, {1, 0, 56.0 / 300}},       // rubber band past the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.content << " " << c.offset);
    auto scroll = ui::ScrollView::make(cg::Rect(0, 0, c.width, 50));
    scroll->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
    scroll->setContentSize({c.content, 50});
    scroll->setBounds(cg::Rect(c.offset, 0, c.width, 50));
    auto fade = scrollViewEdgeFade(*scroll, kEdgeFadeLength);
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->leadingAlpha, c.expected.leadingAlpha);
    EXPECT_DOUBLE_EQ(fade->trailingAlpha, c.expected.trailingAlpha);
    EXPECT_DOUBLE_EQ(fade->band, c.expected.band);
  }
  auto empty = ui::ScrollView::make();
  EXPECT_FALSE(scrollViewEdgeFade(*empty, kEdgeFadeLength));
}

TEST(ScrollEdgeFade, DeclarativeAlphaTable) {
  struct Case {
    std::optional<cg::Rect> frame;
    double width;
    EdgeFade expected;
  } cases[] = {
      {std::nullopt, 300, {1, 1, 0}},                          // no frame yet: no fade
      {cg::Rect(0, 0, 600, 40), 300, {1, 0, 56.0 / 300}},      // at the start
      {cg::Rect(-28, 0, 600, 40), 300, {0.5, 0, 56.0 / 300}},  // 28 in
      {cg::Rect(-300, 0, 600, 40), 300, {0, 1, 56.0 / 300}},   // at the end
      {cg::Rect(10, 0, 200, 40), 300, {1, 1, 56.0 / 300}},     // narrower than the strip
      {cg::Rect(0, 0, 600, 40), 80, {1, 0, 0.5}},
      {cg::Rect(0, 0, 600, 40), 0, {1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(contentFrameEdgeFade(c.frame, c.width, kEdgeFadeLength), c.expected);
  }
}

TEST(ScrollEdgeFade, MaskFollowsScrollingAndInstallsOnce) {
  auto scroll = ui::ScrollView::make(cg::Rect(0, 0, 300, 50));
  scroll->contentInsetAdjustmentBehavior = ui::ContentInsetAdjustmentBehavior::never;
  scroll->setContentSize({600, 50});
  installHorizontalEdgeFade(*scroll, kEdgeFadeLength);
  auto mask = std::dynamic_pointer_cast<ui::GradientLayer>(scroll->layer().mask());
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->colors().front(), ui::Color::white(0, 1));
  EXPECT_EQ(mask->colors().back(), ui::Color::white(0, 0));
  EXPECT_EQ(mask->locations(), (std::vector<double>{0, 56.0 / 300, 1 - 56.0 / 300, 1}));

  scroll->setContentOffset({28, 0});
  EXPECT_EQ(mask->colors().front(), ui::Color::white(0, 0.5));
  EXPECT_EQ(mask->frame(), cg::Rect(28, 0, 300, 50));  // the mask moves with the bounds

  installHorizontalEdgeFade(*scroll, 10);
  EXPECT_EQ(scroll->layer().mask(), mask);
  scroll->setContentOffset({0, 0});
  EXPECT_EQ(mask->colors().front(), ui::Color::white(0, 1));

  // Changes inside an animation block still apply at once.
  ui::View::animate(0.3, [&] { scroll->setContentOffset({300, 0}); });
  EXPECT_EQ(mask->colors().back(), ui::Color::white(0, 1));
  EXPECT_TRUE(mask->animationKeys().empty());
}

TEST(ScrollEdgeFade, TheControllerEndsWithItsScrollView) {
  std::weak_ptr<ui::Layer> mask;
  {
    auto scroll = ui::ScrollView::make(cg::Rect(0, 0, 300, 50));
    installHorizontalEdgeFade(*scroll, kEdgeFadeLength);
    mask = scroll->layer().mask();
  }
  EXPECT_TRUE(mask.expired());
}

}  // namespace
}  // namespace mirvok
