#include "platform/av/layer/PlayerLayer.h"

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestWaiting.h"
#include "platform/uikit/Image.h"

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

}  // namespace
}  // namespace av
