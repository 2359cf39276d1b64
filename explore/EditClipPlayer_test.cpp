/*
 * Runs EditClipPlayer against a 48 × 80 movie written to a temporary directory, with a manual
 * clock in place of the real one. A test loads the clip, turns the main run loop until both
 * players are ready, then reports the two layers ready by hand, since no view is there to do it.
 * From then on time passes through advance(), so the moment the video appears can be checked step
 * by step. The tests cover the play range, what a repeated load keeps, the joint start of both
 * sides, and how pausing and tearing down cancel work under way.
 */
#include "explore/EditClipPlayer.h"

#include <gtest/gtest.h>

#include "platform/av/PlayerItem.h"
#include "platform/av/TestClips.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

// The bound turns a condition that never comes true into a failed assertion instead of a test that
// hangs.
bool runUntil(const std::function<bool()>& done) {
  return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
}

// Member order matters here: the manual clock is installed before the player is made, and the
// player is destroyed before the clock is taken out again.
class EditClipPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av::test::ClipOptions portrait;
    // 48 × 80 is narrower than 4:5, so the default crop has something to cut off.
    portrait.width = 48;
    portrait.height = 80;
    ASSERT_EQ(av::test::writeClip(dir_.file("clip.mov"), portrait), av::AssetWriter::Status::completed);
    url_ = fnd::URL::fileURL(dir_.file("clip.mov"));
  }
  // An end of 0 asks for no cut: the range then runs to the end of the clip.
  void load(std::optional<LightweightPreset> preset = std::nullopt,
            std::optional<EditClipCrop> crop = std::nullopt, double start = 0, double end = 0) {
    clip_->load(url_, preset, crop, true, 390, start, end);
  }
  // The edited player is tested for null first because polling may begin before there is one; the
  // original player is then read without a test of its own, since a load makes both or neither.
  bool bothReady() {
    return runUntil([&] {
      return clip_->player() && clip_->player()->status() == av::Player::Status::readyToPlay &&
             clip_->originalPlayer()->status() == av::Player::Status::readyToPlay;
    });
  }
  // Lets the main queue's steps run on the manual clock, a frame at a time.
  void advance(double seconds) {
    // The 1e-9 keeps rounding in the summed steps from adding an extra frame: 0.1 seconds is six
    // steps of 1/60, and the sum may land just under 0.1.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      clock_->advance(1.0 / 60);
      // Draining the queue after every step lets work queued by one frame run before the clock
      // moves to the next.
      fnd::RunLoop::main().runUntilIdle();
    }
  }
  static LightweightPreset look() {
    LightweightPreset p;
    p.name = "Grainy";
    p.catalogID = "grainy";
    p.params.grainAmount = 0.7f;
    return p;
  }

  av::test::TempDir dir_;
  fnd::URL url_ = fnd::URL::fileURL("/");
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  std::shared_ptr<EditClipPlayer> clip_ = EditClipPlayer::make();
};

TEST_F(EditClipPlayerTest, LoadsBothSidesPausedAtTheRangeStart) {
  // The start of -2 is raised to 0 and the end of 0 becomes the clip's length of one second.
  load(look(), std::nullopt, -2, 0);
  ASSERT_TRUE(clip_->player());
  ASSERT_TRUE(clip_->originalPlayer());
  EXPECT_NE(clip_->player(), clip_->originalPlayer());
  EXPECT_FALSE(clip_->isPlaying());
  EXPECT_TRUE(clip_->isMuted());
  EXPECT_TRUE(clip_->originalPlayer()->isMuted());
  EXPECT_EQ(clip_->rangeStart(), 0);
  EXPECT_NEAR(clip_->rangeEnd(), 1, 1e-6);
  // A range that reaches the clip's end leaves the item without an end time; the 0.2 to 0.6 range
  // below does set one.
  EXPECT_FALSE(clip_->player()->currentItem()->forwardPlaybackEndTime().isValid());
  EXPECT_EQ(clip_->renderTarget(), (cg::Size{48, 80}));
  // The edited side is cut to 4:5; the original plays whole at the render size.
  ASSERT_TRUE(clip_->crop());
  // 48 wide at 4:5 gives 48 / 0.8 = 60 high.
  EXPECT_EQ(clip_->crop()->state.cropBoxFrame.size, (cg::Size{48, 60}));
  EXPECT_EQ(clip_->originalPlayer()->currentItem()->videoComposition()->renderSize(), (cg::Size{48, 80}));
  EXPECT_FALSE(clip_->originalPlayer()->currentItem()->videoComposition()->handler());

  clip_->load(url_, look(), std::nullopt, true, 390, 0.2, 0.6);  // the same clip: range kept
  EXPECT_EQ(clip_->rangeStart(), 0);
  // Teardown forgets the loaded address, so the next load counts as a new clip and takes the range
  // it is given.
  clip_->teardown();
  load(look(), std::nullopt, 0.2, 0.6);
  EXPECT_NEAR(clip_->rangeStart(), 0.2, 1e-9);
  EXPECT_NEAR(clip_->rangeEnd(), 0.6, 1e-9);
  // 360 units at 600 per second is 0.6 seconds.
  EXPECT_EQ(clip_->player()->currentItem()->forwardPlaybackEndTime(), av::Time(360, 600));
  EXPECT_NEAR(clip_->playbackTime(), 0.2, 1e-9);
}

TEST_F(EditClipPlayerTest, TheSameClipSwapsOnlyTheLookUnlessTheCropChanged) {
  load(look());
  const auto edited = clip_->player(), original = clip_->originalPlayer();
  const auto editedComposition = edited->currentItem()->videoComposition();
  const auto originalComposition = original->currentItem()->videoComposition();
  // Unmutes before the reload, so a load that reset the sound would be caught below.
  clip_->toggleMute();
  load(std::nullopt);
  EXPECT_EQ(clip_->player(), edited);
  EXPECT_EQ(clip_->originalPlayer(), original);
  EXPECT_FALSE(clip_->isMuted());  // the mute state stays
  // The same players with a new composition on the edited side alone show that the look was
  // swapped in place.
  EXPECT_NE(edited->currentItem()->videoComposition(), editedComposition);
  EXPECT_EQ(original->currentItem()->videoComposition(), originalComposition);

  // A new crop frames both sides.
  CropperState state;
  state.cropBoxFrame = cg::Rect(0, 0, 40, 40);
  state.imageViewBoundsSize = {48, 80};
  load(look(), EditClipCrop{state, {48, 80}});
  EXPECT_EQ(clip_->player(), edited);
  EXPECT_NE(original->currentItem()->videoComposition(), originalComposition);
  EXPECT_EQ(clip_->crop()->state.cropBoxFrame, cg::Rect(0, 0, 40, 40));
  // A crop with no source size falls back to the default crop.
  load(look(), EditClipCrop{state, {1, 1}});
  EXPECT_EQ(clip_->crop()->state.cropBoxFrame.size, (cg::Size{48, 60}));
}

TEST_F(EditClipPlayerTest, BothSidesStartOnOneHostTimeOnceBothLayersShowAFrame) {
  load(look());
  ASSERT_TRUE(bothReady());
  clip_->setEditedLayerReady(true);
  clip_->isPlaying = true;
  clip_->startSynchronized();
  // The start has done its own preparation by now and is held back by the one layer that has not
  // reported.
  ASSERT_TRUE(runUntil([&] { return clip_->hasPendingStart(); }));  // the original layer waits
  EXPECT_EQ(clip_->player()->rate(), 0);
  EXPECT_FALSE(clip_->showsVideo());

  clip_->setOriginalLayerReady(true);
  // The report itself releases the held start: both rates are 1 before the run loop turns again.
  EXPECT_FALSE(clip_->hasPendingStart());
  EXPECT_EQ(clip_->player()->rate(), 1);
  EXPECT_EQ(clip_->originalPlayer()->rate(), 1);
  advance(0.1);
  EXPECT_TRUE(clip_->showsVideo());
  advance(0.3);
  const double a = clip_->player()->currentTime().seconds();
  const double b = clip_->originalPlayer()->currentTime().seconds();
  EXPECT_GT(a, 0.1);
  // 1/30 second is two steps of the manual clock.
  EXPECT_NEAR(a, b, 1.0 / 30);

  clip_->pause();
  EXPECT_FALSE(clip_->isPlaying());
  EXPECT_EQ(clip_->player()->rate(), 0);
  EXPECT_EQ(clip_->originalPlayer()->rate(), 0);
}

TEST_F(EditClipPlayerTest, APauseOutdatesAStartInFlight) {
  load(look());
  ASSERT_TRUE(bothReady());
  clip_->setEditedLayerReady(true);
  clip_->setOriginalLayerReady(true);
  clip_->togglePlay();
  const int64_t token = clip_->startToken();
  clip_->pause();  // before the seek and preroll come back
  // The token has to move on so that callbacks still carrying the earlier one are ignored when
  // they arrive.
  EXPECT_GT(clip_->startToken(), token);
  advance(0.5);
  // The condition never holds, so the loop runs its full 0.3 seconds and late seek or preroll
  // callbacks get their chance to do harm; the advance after it runs whatever they might have
  // queued.
  fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
  advance(0.2);
  EXPECT_EQ(clip_->player()->rate(), 0);
  EXPECT_FALSE(clip_->showsVideo());
  EXPECT_FALSE(clip_->hasPendingStart());
  EXPECT_EQ(clip_->playbackTime(), 0);  // no frame shown, no time moved
}

TEST_F(EditClipPlayerTest, WithoutAClipNothingPlaysAndTeardownEmptiesEverything) {
  clip_->togglePlay();
  EXPECT_FALSE(clip_->isPlaying());
  clip_->load(fnd::URL::fileURL(dir_.file("missing.mov")), look(), std::nullopt, true, 390, 0, 0);
  // A file that cannot be loaded leaves neither side behind, not one of the two.
  EXPECT_FALSE(clip_->player());
  EXPECT_FALSE(clip_->originalPlayer());

  load(look());
  ASSERT_TRUE(clip_->player());
  clip_->toggleMute();
  clip_->toggleMute();
  EXPECT_TRUE(clip_->originalPlayer()->isMuted());  // the original side is never heard
  const int64_t token = clip_->startToken();
  clip_->teardown();
  EXPECT_FALSE(clip_->player());
  EXPECT_FALSE(clip_->originalPlayer());
  EXPECT_FALSE(clip_->showsVideo());
  // Like a pause, a teardown outdates any start still under way.
  EXPECT_GT(clip_->startToken(), token);
  load(look());  // the same address loads again after a teardown
  EXPECT_TRUE(clip_->player());
}

}  // namespace
}  // namespace mirvok
