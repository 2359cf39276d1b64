/*
 * Tests the quick preview from its size rule up to real playback of imported clips. The size and
 * crop tests call the building steps directly, while the playback tests import a clip into a store
 * and go through play. Those expect the completion to have run by the time play returns, because
 * the outcome for an imported file is known at once. Playback times are written in units of 1/600
 * s, the scale the preview itself uses.
 */
#include "video/VideoQuickPreview.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "render/video/FilterHolder.h"
#include "render/video/VideoEditState.h"
#include "video/MirvokVideoCore.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// A short side of 390 gives a target of 780. 1280 by 720 would need 780 / 720 = 1.083, which is
// held at 1, so a small video is not enlarged. The last two rows have a side of 1 or less and get
// no size.
TEST(QuickPreviewSizeTest, TwiceTheScreenAcrossTheShorterSideWithinPointFourAndOne) {
  const struct {
    cg::Size oriented;
    std::optional<cg::Size> size;
  } cases[] = {{{3840, 2160}, cg::Size{1536, 864}},
               {{1280, 720}, cg::Size{1280, 720}},
               {{1080, 1920}, cg::Size{780, 1387}},
               {{1, 500}, std::nullopt},
               {{500, 0}, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oriented.width << "x" << c.oriented.height);
    EXPECT_EQ(VideoQuickPreview::previewRenderSize(c.oriented, 390), c.size);
  }
}

class QuickPreviewTest : public test::VideoStoreTest {
 protected:
  // Copies the clip into a freshly prepared folder, then creates the document from that folder's
  // identifier and the same file name; the two names must match.
  std::shared_ptr<MirvokVideo> imported(const fs::path& source) {
    auto folder = MirvokVideoCore::shared()->prepareImportedFileFolder();
    fs::copy_file(source, folder->second / "original.mov");
    return MirvokVideoCore::shared()->createFromImportedFile(folder->first, "original.mov");
  }
};

// Runs one crop through all four quarter turns, then removes it to show that the source size is
// set just when there is a crop.
TEST_F(QuickPreviewTest, TheCropTakesTheRotatedSourceSize) {
  auto video = MirvokVideo::make(context());
  video->setNaturalWidthPx(1920);
  video->setNaturalHeightPx(1080);
  CropperState crop;
  crop.cropBoxFrame = {0, 0, 100, 100};
  crop.imageViewBoundsSize = {200, 200};
  VideoEditState state;
  state.cropperState = crop;
  for (int degrees : {0, 90, 180, 270}) {
    SCOPED_TRACE(degrees);
    video->setPreferredTransformAngleDeg(degrees);
    const auto holder = VideoQuickPreview::makeQuickPreviewHolder(state, *video);
    // 90 and 270 both leave 90 when divided by 180, while 0 and 180 leave 0, so this picks out the
    // turns that swap width and height.
    const bool turned = degrees % 180 == 90;
    EXPECT_EQ(holder->snapshot()->cropSourcePixelSize,
              turned ? cg::Size(1080, 1920) : cg::Size(1920, 1080));
    // The state has no effect values set here, yet the chain must still be filled.
    EXPECT_FALSE(holder->snapshot()->effects.empty());
  }
  state.cropperState = std::nullopt;
  EXPECT_FALSE(VideoQuickPreview::makeQuickPreviewHolder(state, *video)
                   ->snapshot()
                   ->cropSourcePixelSize);
  context()->deleteObject(video);
}

TEST_F(QuickPreviewTest, AMissingFileGivesNoPreviewAtOnce) {
  auto video = imported(clip("a.mov"));
  // The document stays in the store and just its file goes, so it is resolving the file that has
  // to fail.
  fs::remove(*MirvokVideoCore::originalFileURL(*video));
  int calls = 0;
  VideoQuickPreview::play(video, [&](std::shared_ptr<VideoQuickPreview> preview) {
    ++calls;
    EXPECT_EQ(preview, nullptr);
  });
  // The main loop has not been run, so a count of 1 proves that the completion ran inside play,
  // and ran once.
  EXPECT_EQ(calls, 1);
}

// Follows one preview through its life: setup, start, loop, display and stop.
TEST_F(QuickPreviewTest, AMutedLoopingTrimmedPreview) {
  auto video = imported(clip("long.mov", {.frames = 60}));
  video->setTrimStart(0.5);
  video->setTrimEnd(1.0);
  std::shared_ptr<VideoQuickPreview> preview;
  VideoQuickPreview::play(video, [&](std::shared_ptr<VideoQuickPreview> p) { preview = p; });
  ASSERT_TRUE(preview);
  // The test keeps its own player and item, since stop takes the item off the player and both are
  // examined afterwards.
  const auto player = preview->player();
  const auto item = player->currentItem();
  EXPECT_TRUE(player->isMuted());
  EXPECT_EQ(player->actionAtItemEnd(), av::Player::ActionAtItemEnd::none);
  EXPECT_FALSE(player->automaticallyWaitsToMinimizeStalling());
  // The trim end of 1.0 s is 600/600, and the start of 0.5 s is the 300/600 awaited next.
  EXPECT_EQ(item->forwardPlaybackEndTime(), av::Time(600, 600));
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return player->currentTime() >= av::Time(300, 600); }, fnd::test::kWaitBound));
  EXPECT_NE(player->rate(), 0.0f);
  // No sound in the composition it plays.
  EXPECT_TRUE(item->asset()->tracksWithMediaType(av::MediaType::audio).empty());
  ASSERT_TRUE(preview->renderSize());
  EXPECT_TRUE(preview->isLooping());

  // At the end of the range it starts over at the trim start and plays on.
  player->pause();
  // 590/600 is just short of the end. The player is paused first, so it cannot reach the end and
  // loop by itself before the notification is posted.
  player->seek(av::Time(590, 600), av::Time::zero(), av::Time::zero());
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return player->currentTime() >= av::Time(590, 600); }, fnd::test::kWaitBound));
  // Posted with the item as its object, because the preview listens for the end of that one item.
  fnd::NotificationCenter::defaultCenter().post(av::kPlayerItemDidPlayToEndTimeNotification, item.get());
  // Falling below 400 shows the jump back from 590, and staying at 300 or more shows that it went
  // to the trim start and not to zero.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return player->currentTime() < av::Time(400, 600); }, fnd::test::kWaitBound));
  EXPECT_GE(player->currentTime(), av::Time(300, 600));
  // The player was paused before the notification, so a running rate comes from the loop handler's
  // play.
  EXPECT_NE(player->rate(), 0.0f);

  auto view = VideoQuickPreviewLayerView::make({0, 0, 200, 150});
  int ready = 0;
  view->onReady = [&] { ++ready; };
  // The player is already running here, so the view has to become ready from frames that come
  // after it was attached.
  view->setPlayer(player);
  EXPECT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return ready > 0; }, fnd::test::kWaitBound));

  preview->stop();
  EXPECT_FALSE(preview->isLooping());
  EXPECT_EQ(player->currentItem(), nullptr);
  EXPECT_EQ(player->rate(), 0.0f);
  // The second stop finds no observer and no item and must change nothing.
  preview->stop();
  // A stopped preview no longer loops.
  fnd::NotificationCenter::defaultCenter().post(av::kPlayerItemDidPlayToEndTimeNotification, item.get());
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(player->rate(), 0.0f);
}

// The start of -0.5 is raised to 0. The end of 0 is then not after the start, so no end time is
// set and the item's stays invalid.
TEST_F(QuickPreviewTest, ANegativeTrimStartPlaysFromZeroToTheNaturalEnd) {
  auto video = imported(clip("a.mov"));
  // Time stands still, so the player is where it started however slow the machine is.
  fnd::ScopedClock still(fnd::ManualClock::make());
  video->setTrimStart(-0.5);
  video->setTrimEnd(0);
  std::shared_ptr<VideoQuickPreview> preview;
  VideoQuickPreview::play(video, [&](std::shared_ptr<VideoQuickPreview> p) { preview = p; });
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->player()->currentItem()->forwardPlaybackEndTime().isValid());
  EXPECT_EQ(preview->player()->currentTime().seconds(), 0.0);  // playing from zero
}

}  // namespace
}  // namespace mirvok
