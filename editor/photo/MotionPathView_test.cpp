/*
 * Feeds made-up touches straight to the touch methods of a 200 by 100 view and checks which
 * strokes become the path, what is reported and what the layers show. The arrow head is tested
 * apart, on motionPathShape alone, by counting path elements and measuring the arms.
 */
#include "editor/photo/MotionPathView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Touch.h"

namespace mirvok {
namespace {

class MotionPathViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shorter side is 100, so a stroke has to be longer than 5 points to be accepted.
    view_ = MotionPathView::make(cg::Rect(0, 0, 200, 100));
    view_->layoutIfNeeded();
    view_->onPathDrawn = [this](const std::vector<cg::Point>& path) { reported_.push_back(path); };
  }
  // One finger through the points, in view coordinates.
  void stroke(const std::vector<cg::Point>& points, bool cancel = false) {
    // One touch object is updated and sent again for each point, as a finger keeps its touch
    // through a stroke. The list must hold at least one point.
    auto touch = std::make_shared<ui::Touch>();
    touch->update({ui::Touch::Phase::began, points.front(), points.front(), 1, 0});
    view_->touchesBegan({touch}, {});
    for (size_t i = 1; i < points.size(); ++i) {
      touch->update({ui::Touch::Phase::moved, points[i], points[i - 1], 1, 0});
      view_->touchesMoved({touch}, {});
    }
    if (cancel)
      view_->touchesCancelled({touch}, {});
    else
      view_->touchesEnded({touch}, {});
  }

  std::shared_ptr<MotionPathView> view_;
  std::vector<std::vector<cg::Point>> reported_;
};

TEST_F(MotionPathViewTest, TapsShortStrokesAndCancelsKeepTheOldPath) {
  // 20 of 200 is 0.1, 120 of 200 is 0.6, and 50 of 100 is 0.5.
  stroke({{20, 50}, {120, 50}});
  ASSERT_EQ(reported_.size(), 1u);
  const auto accepted = view_->normalizedPath;
  EXPECT_EQ(accepted, (std::vector<cg::Point>{{0.1, 0.5}, {0.6, 0.5}}));
  // Each case fails for a reason of its own: one point only, a length of exactly 5 where more is
  // needed, and a stroke long enough that is cancelled.
  struct Case {
    const char* name;
    std::vector<cg::Point> points;
    bool cancel;
  } cases[] = {{"tap", {{50, 50}}, false},
               {"5 % of the shorter side", {{50, 50}, {55, 50}}, false},
               {"cancelled", {{0, 0}, {150, 80}}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stroke(c.points, c.cancel);
    // The path accepted first must survive each case, with no second report and no points left
    // over.
    EXPECT_EQ(view_->normalizedPath, accepted);
    EXPECT_EQ(reported_.size(), 1u);
    EXPECT_TRUE(view_->drawing().empty());
  }
}

TEST_F(MotionPathViewTest, TheAcceptedPathIsClampedTheStrokeInProgressIsNot) {
  // The touches are sent by hand here, since the helper would finish the stroke before it could be
  // looked at.
  auto touch = std::make_shared<ui::Touch>();
  touch->update({ui::Touch::Phase::began, {100, 50}, {100, 50}, 1, 0});
  view_->touchesBegan({touch}, {});
  touch->update({ui::Touch::Phase::moved, {260, -20}, {100, 50}, 1, 0});
  view_->touchesMoved({touch}, {});
  EXPECT_EQ(view_->drawing().back(), (cg::Point{260, -20}));
  // While drawing: the raw stroke, no arrow head.
  EXPECT_EQ(view_->line()->path().elements().size(), 2u);
  view_->touchesEnded({touch}, {});
  ASSERT_EQ(reported_.size(), 1u);
  // 260 of 200 is cut to 1 and -20 of 100 is raised to 0, while the raw point above kept its place
  // outside the view.
  EXPECT_EQ(reported_[0].back(), (cg::Point{1, 0}));
  EXPECT_EQ(view_->normalizedPath, reported_[0]);
}

TEST(MotionPathShape, ArrowHeadRules) {
  EXPECT_TRUE(motionPathShape({}, true).isEmpty());
  // Every point within 6 pt of the tip: no arrow head.
  EXPECT_EQ(motionPathShape({{0, 0}, {3, 0}, {5, 0}}, true).elements().size(), 3u);
  // Drawn to the right: the arms run back to the left of the tip, one up, one down.
  const auto right = motionPathShape({{0, 0}, {50, 0}, {100, 0}, {102, 0}}, true).elements();
  // Four points give four elements, and each arm adds a move to the tip and a line. The arm ends
  // are therefore at 5 and 7, right after their moves. The point at 100 is only 2 from the tip, so
  // the direction comes from the one at 50.
  ASSERT_EQ(right.size(), 8u);
  const cg::Point tip{102, 0};
  for (size_t arm : {5u, 7u}) {
    EXPECT_EQ(right[arm - 1].points[0], tip);
    const cg::Point end = right[arm].points[0];
    EXPECT_LT(end.x, tip.x);
    EXPECT_NEAR(std::hypot(end.x - tip.x, end.y - tip.y), 12, 1e-9);
  }
  // The tip is at height 0, so a negative product means that the arms end on opposite sides of the
  // stroke.
  EXPECT_LT(right[5].points[0].y * right[7].points[0].y, 0);
  EXPECT_EQ(motionPathShape({{0, 0}, {100, 0}}, false).elements().size(), 2u);
}

TEST_F(MotionPathViewTest, NothingShownWithoutAPath) {
  view_->updatePathLayers();
  EXPECT_TRUE(view_->line()->path().isEmpty());
  EXPECT_TRUE(view_->outline()->path().isEmpty());
  // Setting the path does not redraw by itself; the call after it does.
  view_->normalizedPath = {{0.1, 0.5}, {0.9, 0.5}};
  view_->updatePathLayers();
  EXPECT_FALSE(view_->line()->path().isEmpty());
  EXPECT_EQ(view_->line()->path(), view_->outline()->path());
}

}  // namespace
}  // namespace mirvok
