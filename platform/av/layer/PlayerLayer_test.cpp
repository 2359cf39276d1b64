#include "platform/av/layer/PlayerLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/av/TestClips.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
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
                                            fnd::test::kWaitBound));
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
        fnd::test::kWaitBound);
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

// The mean of each channel over the frame.
std::array<double, 4> meanOf(const cg::PixelBuffer& frame) {
  std::array<double, 4> sum{};
  for (size_t y = 0; y < frame.height(); ++y) {
    const uint8_t* row = frame.baseAddress() + y * frame.bytesPerRow();
    for (size_t x = 0; x < frame.width() * 4; ++x) sum[x % 4] += row[x];
  }
  for (double& v : sum) v /= double(frame.width() * frame.height());
  return sum;
}

TEST(PlayerLayer, FramesOfEveryShapeFitThePixelsTheyCover) {
  struct Case {
    const char* name;
    test::ClipOptions clip;
    double pixels;  // the layer's side on screen
    size_t w, h;    // the frame composed for it
    double levels = 6;  // how far its mean colour may be from the whole frame's
  } cases[] = {
      {"half", {}, 32, 32, 24},
      {"odd", {}, 33, 33, 25},
      // A single pixel is the filter's coarse average.
      {"one pixel", {}, 1, 1, 1, 16},
      {"larger than the clip", {}, 300, 64, 48},
      {"turned", {.transform = cg::AffineTransform::rotation(M_PI / 2)}, 24, 18, 24},
      // Shown at 20 × 7.2 pixels, asked for 20 × 7: the frame fits within that.
      {"odd clip", {.width = 50, .height = 18}, 20, 19, 7},
  };
  const double scale = ui::Screen::main().scale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.file("clip.mov");
    ASSERT_EQ(test::writeClip(path, c.clip), AssetWriter::Status::completed);
    auto layer = PlayerLayer::make();
    layer->setBounds(cg::Rect(0, 0, 1000, 1000));
    auto player = Player::make(PlayerItem::make(Asset::make(fnd::URL::fileURL(path))));
    layer->setPlayer(player);
    const cg::Size presented = player->currentItem()->presentationSize();
    const auto frameIs = [&](size_t w, size_t h) {
      return fnd::RunLoop::main().runUntil(
          [&] {
            const auto& f = player->currentFrame();
            return f && f->width() == w && f->height() == h;
          },
          fnd::test::kWaitBound);
    };
    ASSERT_TRUE(frameIs(size_t(presented.width), size_t(presented.height)));
    const auto whole = meanOf(*player->currentFrame());
    // The same frame again, for the smaller layer: the same picture in fewer pixels.
    layer->setBounds(cg::Rect(0, 0, c.pixels / scale, c.pixels / scale));
    layer->layoutVideo();
    player->seek(Time::zero());
    ASSERT_TRUE(frameIs(c.w, c.h));
    const auto fitted = meanOf(*player->currentFrame());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(fitted[i], whole[i], c.levels) << "channel " << i;
  }
}

}  // namespace
}  // namespace av
