/*
 * Drives a scroll view through window touches and direct calls, then checks offsets, zoom and the
 * order of delegate callbacks. The fixture gives the tests a manual clock and a synthetic touch
 * time, so settling and velocity do not depend on real time. Each test starts from content exactly
 * as large as the view and enlarges it where scrolling is needed.
 */
#include "platform/uikit/ScrollView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

// Supplies the view to zoom and records callbacks in order, so tests can compare whole sequences.
// A null zoomView stands for a delegate without zooming.
struct ZoomDelegate : ScrollViewDelegate {
  std::shared_ptr<View> zoomView;
  std::vector<std::string> log;
  std::shared_ptr<View> viewForZooming(ScrollView&) override { return zoomView; }
  void scrollViewWillBeginZooming(ScrollView&, View*) override {
    log.push_back("willBeginZooming");
  }
  void scrollViewDidEndZooming(ScrollView&, View*, double) override {
    log.push_back("didEndZooming");
  }
  void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "didEndDragging decelerating" : "didEndDragging");
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("didEndDecelerating"); }
};

struct ScrollFixture : ::testing::Test {
  std::shared_ptr<fnd::ManualClock> clock = fnd::ManualClock::make();
  // Declared after the clock and before the views: members are built in order and destroyed in
  // reverse, so the manual clock is in force for the views' whole life.
  fnd::ScopedClock scoped{clock};
  std::shared_ptr<Window> window = Window::make(cg::Rect(0, 0, 400, 800));
  std::shared_ptr<ScrollView> scroll = ScrollView::make(cg::Rect(0, 100, 200, 100));
  std::shared_ptr<ImageView> image = ImageView::make(cg::Rect(0, 0, 200, 100));
  // The scroll view holds its delegate weakly, so the fixture has to keep it alive.
  std::shared_ptr<ZoomDelegate> delegate = std::make_shared<ZoomDelegate>();
  double t = 0;

  ScrollFixture() {
    window->addSubview(scroll);
    scroll->addSubview(image);
    scroll->setContentSize({200, 100});
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(20);
    delegate->zoomView = image;
    scroll->setDelegate(delegate);
  }
  // Advances 16 ms per event, so successive touches have rising timestamps from which a velocity
  // can be computed.
  void touch(int64_t finger, Touch::Phase phase, cg::Point p) {
    t += 0.016;
    window->handleTouch(finger, phase, p, t);
  }
};

TEST_F(ScrollFixture, OffsetIsTheBoundsOrigin) {
  scroll->setContentSize({1000, 1000});
  scroll->setContentOffset({30, 40});
  EXPECT_EQ(scroll->bounds(), cg::Rect(30, 40, 200, 100));
  EXPECT_EQ(scroll->frame(), cg::Rect(0, 100, 200, 100));  // the frame stays
  // The scroll view sits at y 100 in the window, so the content point equal to the offset lands on
  // its top-left corner, (0, 100).
  EXPECT_EQ(image->convert(cg::Point{30, 40}, nullptr), (cg::Point{0, 100}));
  scroll->setBounds(cg::Rect(5, 6, 200, 100));
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{5, 6}));
}

TEST_F(ScrollFixture, ZoomScalesTheZoomViewAndSetsTheContentSize) {
  scroll->setZoomScale(2.5);
  EXPECT_EQ(scroll->zoomScale(), 2.5);
  EXPECT_EQ(image->transform(), cg::AffineTransform::scale(2.5, 2.5));
  EXPECT_EQ(image->bounds(), cg::Rect(0, 0, 200, 100));
  // The frame starts at the origin again although the transform scales about the centre.
  EXPECT_EQ(image->frame(), cg::Rect(0, 0, 500, 250));
  EXPECT_EQ(scroll->contentSize(), (cg::Size{500, 250}));
  // Programmatic zoom is clamped to the limits.
  scroll->setZoomScale(50);
  EXPECT_EQ(scroll->zoomScale(), 20);
  scroll->setZoomScale(0.5);
  EXPECT_EQ(scroll->zoomScale(), 1);
  // A point of the picture maps through the zoom and the offset.
  scroll->setZoomScale(4);
  scroll->setContentOffset({100, 50});
  // At scale 4, (25, 12.5) becomes (100, 50) in content coordinates, which is also the offset, so
  // in the window it shows at the corner.
  EXPECT_EQ(image->convert(cg::Point{25, 12.5}, scroll.get()), (cg::Point{100, 50}));
  EXPECT_EQ(image->convert(cg::Point{25, 12.5}, nullptr), (cg::Point{0, 100}));
  // No zoom view: nothing changes.
  delegate->zoomView = nullptr;
  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 4);
}

TEST_F(ScrollFixture, PinchZoomsAboutTheFingersAndBouncesBackToTheLimit) {
  // The pinch begins on the first move (centroid x 90, content x 90); that content point stays
  // under the fingers, which end centred on visible x 100.
  touch(0, Touch::Phase::began, {80, 150});
  touch(1, Touch::Phase::began, {120, 150});
  touch(0, Touch::Phase::moved, {60, 150});
  touch(1, Touch::Phase::moved, {140, 150});
  EXPECT_TRUE(scroll->isZooming());
  // The fingers move from 40 to 80 points apart, a factor of 2.
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
  // x is 90 * 2 - 100 = 80 and y is 50 * 2 - 50 = 50, from the anchor (90, 50) and the final
  // centroid (100, 50).
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{80, 50}));
  touch(0, Touch::Phase::ended, {60, 150});
  touch(1, Touch::Phase::ended, {140, 150});
  EXPECT_FALSE(scroll->isZooming());
  EXPECT_EQ(delegate->log.front(), "willBeginZooming");
  EXPECT_NE(std::find(delegate->log.begin(), delegate->log.end(), "didEndZooming"),
            delegate->log.end());

  // Pinching in past the minimum rubber-bands, then settles at 1 with a valid offset.
  touch(0, Touch::Phase::began, {60, 150});
  touch(1, Touch::Phase::began, {140, 150});
  touch(0, Touch::Phase::moved, {95, 150});
  touch(1, Touch::Phase::moved, {105, 150});
  // The distance shrinks from 80 to 10, so the raw scale is 2 * 10 / 80 = 0.25, and rubber-banding
  // shows 1 - 0.75 / 2 = 0.625.
  EXPECT_LT(scroll->zoomScale(), 1);
  touch(0, Touch::Phase::ended, {95, 150});
  touch(1, Touch::Phase::ended, {105, 150});
  EXPECT_EQ(scroll->zoomScale(), 1);
  // At scale 1 the content is as large as the view, which leaves zero as the only valid offset.
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
}

TEST_F(ScrollFixture, DragWithAndWithoutBounce) {
  scroll->setContentSize({1000, 100});
  touch(0, Touch::Phase::began, {150, 150});
  touch(0, Touch::Phase::moved, {100, 150});
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{50, 0}));   // vertical: content not taller
  touch(0, Touch::Phase::moved, {250, 150});                // 100 past the start
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{-50, 0}));  // rubber band at half speed
  touch(0, Touch::Phase::ended, {250, 150});
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));  // settles at once (model value)
  EXPECT_TRUE(scroll->isDecelerating());
  // Exactly the settle duration, so the closing timer fires.
  clock->advance(0.3);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(delegate->log,
            (std::vector<std::string>{"willBeginDragging", "didEndDragging decelerating",
                                      "didEndDecelerating"}));

  scroll->bounces = false;
  touch(0, Touch::Phase::began, {150, 150});
  touch(0, Touch::Phase::moved, {250, 150});
  // Without bouncing the offset stops at the edge even while the finger is down.
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 0}));
  touch(0, Touch::Phase::ended, {250, 150});
}

TEST_F(ScrollFixture, PagingSnapsToPages) {
  scroll->setContentSize({800, 100});
  scroll->isPagingEnabled = true;
  touch(0, Touch::Phase::began, {190, 150});
  touch(0, Touch::Phase::moved, {170, 150});
  t += 1;  // slow: the nearest page wins
  touch(0, Touch::Phase::moved, {60, 150});
  touch(0, Touch::Phase::ended, {60, 150});
  // The finger travels 130 points to the left; 130 / 200 = 0.65 rounds to page 1. The last 110
  // points take about a second, well under the 0.2 points per millisecond of a flick.
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{200, 0}));
}

TEST_F(ScrollFixture, ScrollRectToVisibleAndObservers) {
  scroll->setContentSize({1000, 1000});
  int calls = 0;
  const uint64_t token = scroll->addGeometryObserver([&](ScrollView&) { ++calls; });
  scroll->scrollRectToVisible(cg::Rect(500, 500, 50, 50), false);
  // The far edges decide: 550 - 200 = 350 and 550 - 100 = 450.
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{350, 450}));
  scroll->scrollRectToVisible(cg::Rect(360, 460, 10, 10), false);  // already visible
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{350, 450}));
  scroll->scrollRectToVisible(cg::Rect(990, -50, 50, 50), false);  // clamped to the content
  // x would be 1040 - 200 = 840 and is cut to 1000 - 200 = 800; y would be -50 and is cut to 0.
  EXPECT_EQ(scroll->contentOffset(), (cg::Point{800, 0}));
  // The call for the already visible rect changes no offset and so notifies nobody.
  EXPECT_EQ(calls, 2);
  scroll->removeGeometryObserver(token);
  scroll->setContentOffset({0, 0});
  EXPECT_EQ(calls, 2);
}

TEST_F(ScrollFixture, AdjustedInsetFollowsTheSafeArea) {
  auto full = ScrollView::make(window->bounds());
  window->setScreenSafeAreaInsets({47, 0, 34, 0});
  window->addSubview(full);
  full->setContentInset({10, 0, 0, 0});
  // The view covers the whole window and gets its full safe area: 47 + 10 = 57 at the top.
  EXPECT_EQ(full->adjustedContentInset(), (EdgeInsets{57, 0, 34, 0}));
  full->contentInsetAdjustmentBehavior = ContentInsetAdjustmentBehavior::never;
  EXPECT_EQ(full->adjustedContentInset(), (EdgeInsets{10, 0, 0, 0}));
  EXPECT_EQ(full->minimumContentOffset(), (cg::Point{0, -10}));
}

}  // namespace
}  // namespace ui
