#include "platform/av/layer/PlayerLayer.h"

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestWaiting.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Screen.h"

namespace av {
namespace {

TEST(PlayerLayer, GravityPlacesTheFrames) {
  const cg::Rect bounds(0, 0, 200, 100);
  struct Case {
    LayerVideoGravity gravity;
    cg::Rect expected;
  } cases[] = {{LayerVideoGravity::resizeAspect, {75, 0, 50, 100}},
               {LayerVideoGravity::resizeAspectFill, {0, -150, 200, 400}},
               {LayerVideoGravity::resize, {0, 0, 200, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.gravity));
    EXPECT_EQ(videoRectFor({48, 96}, bounds, c.gravity), c.expected);
  }
  EXPECT_EQ(videoRectFor({0, 0}, bounds, LayerVideoGravity::resize), cg::Rect::zero());
}

TEST(PlayerLayer, ReadyForDisplayAfterTheFirstFrame) {
  test::TempDir dir;
  const std::string path = dir.file("clip.mov");
  ASSERT_EQ(test::writeClip(path), AssetWriter::Status::completed);
  auto layer = PlayerLayer::make();
  layer->setBounds(cg::Rect(0, 0, 128, 128));
  EXPECT_FALSE(layer->isReadyForDisplay());
  auto player = Player::make(PlayerItem::make(Asset::make(fnd::URL::fileURL(path))));
  layer->setPlayer(player);
  EXPECT_FALSE(layer->isReadyForDisplay());
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return layer->isReadyForDisplay(); },
                                            fnd::test::kUntilTestTimeout));
  ASSERT_EQ(layer->sublayers().size(), 1u);
  ASSERT_NE(layer->sublayers()[0]->contents(), nullptr);
  // The composed frame shows as it is, its pixels shared.
  EXPECT_EQ(layer->sublayers()[0]->contents()->drawingBitmap()->bytes(),
            player->currentFrame()->baseAddress());
  EXPECT_EQ(layer->videoRect(), cg::Rect(0, 16, 128, 96));  // 64 × 48 fitted
  layer->setVideoGravity(LayerVideoGravity::resizeAspectFill);
  const cg::Rect fill = layer->sublayers()[0]->frame();
  EXPECT_NEAR(fill.origin.x, -64.0 / 3, 1e-9);
  EXPECT_NEAR(fill.size.width, 512.0 / 3, 1e-9);
  EXPECT_EQ(fill.size.height, 128);

  layer->setPlayer(nullptr);
  EXPECT_FALSE(layer->isReadyForDisplay());
}

TEST(PlayerLayer, FramesAreComposedAtTheSizeTheyShowAt) {
  test::TempDir dir;
  const std::string path = dir.file("clip.mov");
  ASSERT_EQ(test::writeClip(path), AssetWriter::Status::completed);  // 64 × 48
  const double scale = ui::Screen::main().scale;
  auto layer = PlayerLayer::make();
  layer->setBounds(cg::Rect(0, 0, 32 / scale, 32 / scale));
  auto player = Player::make(PlayerItem::make(Asset::make(fnd::URL::fileURL(path))));
  layer->setPlayer(player);
  const auto frameIs = [&](size_t w, size_t h) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          const auto& f = player->currentFrame();
          return f && f->width() == w && f->height() == h;
        },
        fnd::test::kUntilTestTimeout);
  };
  // The first frame is composed whole; the layer then asks for the 32 × 24 pixels it shows.
  ASSERT_TRUE(frameIs(64, 48));
  EXPECT_EQ(player->displayPixelSize(), (cg::Size{32, 24}));
  player->seek(av::Time(1, 30));
  ASSERT_TRUE(frameIs(32, 24));
  // Placed by the presentation size all the same: over the 32 × 24 pixels it holds.
  EXPECT_NEAR(layer->videoRect().size.width * scale, 32, 1e-9);
  EXPECT_NEAR(layer->videoRect().size.height * scale, 24, 1e-9);
  // Shown larger while paused: the frame is composed again, up to its own size.
  layer->setBounds(cg::Rect(0, 0, 128, 128));
  layer->layoutVideo();
  ASSERT_TRUE(frameIs(64, 48));
  EXPECT_EQ(layer->videoRect(), cg::Rect(0, 16, 128, 96));
}

}  // namespace
}  // namespace av
