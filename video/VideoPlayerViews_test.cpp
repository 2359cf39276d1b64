/*
 * Drives the editor's preview container through a simulated screen and checks taps, presses, zoom
 * limits, layout and player attachment. The gesture, zoom and pixel-size tests share a fixture
 * that hosts one 300 by 500 container, and most expected sizes follow from that frame. The last
 * test goes through the SwiftUI wrapper instead, passing one context to successive updates so that
 * state kept between them counts. Layout and playback need the main run loop, so the tests run it
 * before they read results that depend on either.
 */
#include "video/VideoPlayerViews.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/av/PlayerItem.h"
#include "platform/av/TestClips.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ViewController.h"

namespace mirvok {
namespace {

// Hosts the container and counts its callbacks, so a test can tell a tap from a press by comparing
// three numbers.
class PreviewScreen : public ui::ViewController {
 public:
  // Every zoom and centring figure in the fixture's tests starts from this 300 by 500 frame;
  // changing it means recomputing them.
  std::shared_ptr<VideoPreviewContainerView> container =
      VideoPreviewContainerView::make(cg::Rect(0, 0, 300, 500));
  int taps = 0, began = 0, ended = 0;

 protected:
  void viewDidLoad() override {
    // The driver finds the view by this identifier, so it must match the string passed to tap,
    // longPress and pinch.
    container->setAccessibilityIdentifier("preview");
    // The callbacks hold a bare `this`, so the container must not report gestures after the screen
    // is gone.
    container->onPreviewTap = [this] { ++taps; };
    container->onLongPressBegan = [this] { ++began; };
    container->onLongPressEnded = [this] { ++ended; };
    view()->addSubview(container);
  }
};

class VideoPlayerViewsTest : public ::testing::Test {
 protected:
  // Declared before the driver because members are initialised in order and the driver is built
  // from this pointer.
  std::shared_ptr<PreviewScreen> screen_ = std::make_shared<PreviewScreen>();
  ui::Driver driver_{screen_};
};

TEST_F(VideoPlayerViewsTest, ATapAndA02SecondPressAreReported) {
  driver_.runUntilIdle();
  driver_.tap("preview");
  EXPECT_EQ(screen_->taps, 1);
  EXPECT_EQ(screen_->began, 0);

  // 0.3 s is past the 0.2 s threshold, so one press gives exactly one begin and, on release, one
  // end.
  driver_.longPress("preview", 0.3);
  EXPECT_EQ(screen_->began, 1);
  EXPECT_EQ(screen_->ended, 1);
  EXPECT_EQ(screen_->container->longPressRecognizer()->minimumPressDuration, 0.2);

  // Shorter than 0.2 s is no press.
  driver_.longPress("preview", 0.1);
  EXPECT_EQ(screen_->began, 1);
}

// Covers the zoom range, the switch that disables zooming, and where content smaller than the
// scroll view is placed.
TEST_F(VideoPlayerViewsTest, PinchZoomsBetweenOneAndThreeAndCentresTheContent) {
  driver_.runUntilIdle();
  auto& scroll = screen_->container->scrollView();
  EXPECT_EQ(scroll.zoomScale(), 1);
  EXPECT_EQ(screen_->container->contentView().frame(), (cg::Rect{0, 0, 300, 500}));

  // Zoom 2 doubles 300 by 500 to 600 by 1000. The origin stays at 0, 0 because content larger than
  // the bounds leaves no spare room to share out.
  scroll.setZoomScale(2);
  EXPECT_EQ(screen_->container->contentView().frame(), (cg::Rect{0, 0, 600, 1000}));
  // A pinch of 4 asks for more than the limit of 3, so the check is on the ceiling and not on an
  // exact scale.
  driver_.pinch("preview", 4);
  EXPECT_LE(scroll.zoomScale(), 3);

  // Switching zoom off goes back to 1 and stops pinching; on again allows up to 3.
  screen_->container->applyZoomEnabled(false);
  EXPECT_EQ(scroll.zoomScale(), 1);
  EXPECT_FALSE(scroll.pinchGestureRecognizer()->isEnabled());
  // With zoom off even a scale set in code is held at 1, so the limit lies in the scroll view's
  // range and not just in the disabled pinch.
  scroll.setZoomScale(2);
  EXPECT_EQ(scroll.zoomScale(), 1);
  screen_->container->applyZoomEnabled(true);
  // 5 is beyond the restored maximum and is cut to 3, which shows that switching zoom on brings
  // back the whole range.
  scroll.setZoomScale(5);
  EXPECT_EQ(scroll.zoomScale(), 3);

  // Smaller than the bounds in one direction: centred in that direction.
  scroll.setZoomScale(1);
  screen_->container->setFrame({0, 0, 300, 500});
  driver_.runUntilIdle();
  // The minimum has to drop first, or 0.5 would be raised to 1. At 0.5 the content is 150 by 250,
  // leaving 150 and 250 points spare, and half of each gives the origin 75, 125.
  scroll.setMinimumZoomScale(0.5);
  scroll.setZoomScale(0.5);
  EXPECT_EQ(screen_->container->contentView().frame().origin, (cg::Point{75, 125}));
}

// Checks the pixel size reported to the player against the picture's fitted size, not the size of
// the view around it.
TEST_F(VideoPlayerViewsTest, ThePlayerIsToldThePixelsItsFramesCoverAsThePreviewZoomsAndResizes) {
  av::test::TempDir dir;
  ASSERT_EQ(av::test::writeClip(dir.file("a.mov")), av::AssetWriter::Status::completed);  // 4:3
  auto player = av::Player::make(av::PlayerItem::make(av::Asset::make(fnd::URL::fileURL(dir.file("a.mov")))));
  auto& container = *screen_->container;
  auto& layer = container.playerView().playerLayer();
  driver_.runUntilIdle();
  container.attachPlayer(player);
  // Waits until the layer can display, since the sizes below depend on the clip's 4:3 shape.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return layer.isReadyForDisplay(); },
                                            fnd::test::kWaitBound));
  player->pause();
  const double scale = ui::Screen::main().scale;
  // Turns points into whole pixels for whatever screen the test runs on; at scale 3, 300 by 225
  // points becomes 900 by 675 pixels.
  const auto covers = [&](double w, double h) {
    return cg::Size{std::round(w * scale), std::round(h * scale)};
  };
  // A 4:3 picture fitted into 300 by 500 is limited by the width: 300 * 3 / 4 gives a height of
  // 225.
  EXPECT_EQ(player->displayPixelSize(), covers(300, 225));
  container.scrollView().setZoomScale(2);
  // Read straight after the zoom with no run loop turn, so the zoom change itself has to pass the
  // new size on.
  EXPECT_EQ(player->displayPixelSize(), covers(600, 450));
  // Zoom goes back to 1 before the resize, so the expected 200 by 150 is the plain fit of 4:3 into
  // a width of 200.
  container.scrollView().setZoomScale(1);
  container.setFrame({0, 0, 200, 500});
  driver_.runUntilIdle();
  EXPECT_EQ(player->displayPixelSize(), covers(200, 150));
}

// Walks one view through successive updates; the order matters because each step builds on the
// player, item and token left by the one before.
TEST_F(VideoPlayerViewsTest, TheRepresentableAttachesOncePerItemAndResetsZoomOnANewToken) {
  av::test::TempDir dir;
  ASSERT_EQ(av::test::writeClip(dir.file("a.mov")), av::AssetWriter::Status::completed);
  auto player = av::Player::make(av::PlayerItem::make(av::Asset::make(fnd::URL::fileURL(dir.file("a.mov")))));

  VideoPlayerLayerView value;
  value.player = player;
  value.zoomResetToken = 4;
  sui::Environment environment;
  // The same context, and with it the same coordinator, serves each update below; a new one would
  // lose the last token seen.
  sui::RepresentableContext ctx{value.makeCoordinator(), environment};
  auto view = value.makeUIView(ctx);
  auto& container = static_cast<VideoPreviewContainerView&>(*view);
  // No update has run yet, so making the view must attach the player by itself, and the non-zero
  // rate shows that attaching starts playback.
  EXPECT_EQ(container.playerView().playerLayer().player(), player);
  EXPECT_NE(player->rate(), 0.0f);

  // The same player and item: nothing is attached again, so a pause stays.
  player->pause();
  value.updateUIView(*view, ctx);
  EXPECT_EQ(player->rate(), 0.0f);
  // A new item on the same player attaches and plays.
  player->replaceCurrentItem(av::PlayerItem::make(av::Asset::make(fnd::URL::fileURL(dir.file("a.mov")))));
  value.updateUIView(*view, ctx);
  EXPECT_NE(player->rate(), 0.0f);

  // This view is on no screen, so it is sized and laid out by hand before its zoom is tested.
  container.setFrame({0, 0, 300, 500});
  container.layoutIfNeeded();
  container.scrollView().setZoomScale(2);
  value.updateUIView(*view, ctx);  // unchanged token
  EXPECT_EQ(container.scrollView().zoomScale(), 2);
  // Going from 4 to 5 is what triggers the reset; the token's change counts, not its size.
  value.zoomResetToken = 5;
  value.updateUIView(*view, ctx);
  EXPECT_EQ(container.scrollView().zoomScale(), 1);

  // A scale of -1 across mirrors the picture. It is expected on the player layer, apart from the
  // zoom.
  value.contentTransform = cg::AffineTransform::scale(-1, 1);
  value.updateUIView(*view, ctx);
  EXPECT_EQ(container.playerView().playerLayer().affineTransform(), value.contentTransform);

  // No player after one: the layer lets go of it.
  value.player = nullptr;
  value.updateUIView(*view, ctx);
  EXPECT_EQ(container.playerView().playerLayer().player(), nullptr);
}

}  // namespace
}  // namespace mirvok
