/*
 * Drives real players over a 1 s numbered clip under a manual clock, so item time moves when a
 * test advances it, while frames are still decoded on another queue. Tests therefore wait in two
 * ways: play() steps the clock, and runUntil() turns the main loop until a frame or callback has
 * arrived. Each frame's colour carries its number, which frameNumber() reads back to tell which
 * one is on show. The audio session test at the end needs neither clip nor clock.
 */
#include "platform/av/Player.h"

#include <gtest/gtest.h>

#include "platform/av/AudioSession.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace av {
namespace {

// The frame number a shown numbered-clip frame carries.
int frameNumber(const cg::PixelBuffer& b) {
  // Pixel (40, 40) lies outside the white 16x12 corner of a 64x48 frame. Red 118 gives (118 - 16)
  // / 6 = 17, and rounding absorbs coding errors of less than 3 levels. A frame smaller than 41x41
  // must not be passed.
  const uint8_t* p = b.baseAddress() + 40 * b.bytesPerRow() + 40 * 4;
  return int(std::lround((p[2] - 16) / 6.0));
}

bool runUntil(const std::function<bool()>& done) {
  return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("clip.mov");
    ASSERT_EQ(test::writeClip(path_), AssetWriter::Status::completed);  // 1 s, 30 numbered frames
  }
  PlayerItemRef item() { return PlayerItem::make(Asset::make(fnd::URL::fileURL(path_))); }
  // Waits for the first frame as well as the status, so tests may dereference currentFrame()
  // straight away.
  std::shared_ptr<Player> readyPlayer(PlayerItemRef i = nullptr) {
    auto p = Player::make(i ? i : item());
    EXPECT_TRUE(runUntil([&] { return p->status() == Player::Status::readyToPlay; }));
    EXPECT_TRUE(runUntil([&] { return p->currentFrame() != nullptr; }));
    return p;
  }
  // Advances the clock a frame at a time.
  void play(double seconds) {
    // The 1e-9 keeps rounding in the summed `t` from adding a step: 0.1 s is 3 steps and 0.2 s is
    // 6.
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 30) clock_->advance(1.0 / 30);
  }
  test::TempDir dir_;
  std::string path_;
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  // Built from clock_, so it must stay declared after it.
  fnd::ScopedClock scoped_{clock_};
};

TEST_F(PlayerTest, ExactSeekShowsItsFrameAndCompletesOnce) {
  auto player = readyPlayer();
  EXPECT_EQ(frameNumber(*player->currentFrame()), 0);
  std::vector<bool> first, second;
  player->seek(Time(7, 30), Time::zero(), Time::zero(), [&](bool f) { first.push_back(f); });
  // 17/30 + 1/600 is 341/600, just inside frame 17. The frame's own time stays 17/30 while the
  // player's time keeps the extra 1/600.
  player->seek(Time(17, 30) + Time(1, 600), Time::zero(), Time::zero(),
               [&](bool f) { second.push_back(f); });
  ASSERT_TRUE(runUntil([&] { return !second.empty(); }));
  // Drains what is still queued, so that a completion called twice would show in the vectors.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(first, std::vector<bool>{false});
  EXPECT_EQ(second, std::vector<bool>{true});
  EXPECT_EQ(frameNumber(*player->currentFrame()), 17);
  EXPECT_EQ(player->currentFrameTime(), Time(17, 30));
  EXPECT_EQ(player->currentTime(), Time(341, 600));
}

TEST_F(PlayerTest, ACompositionReplacedLiveShowsOnTheNextFrame) {
  auto i = item();
  auto player = readyPlayer(i);
  EXPECT_EQ(i->presentationSize(), (cg::Size{64, 48}));
  const uint8_t plainBlue = player->currentFrame()->baseAddress()[40 * player->currentFrame()->bytesPerRow() + 40 * 4];
  auto inverted = VideoComposition::makeWithAsset(
      i->asset(), [](const std::shared_ptr<AsynchronousCIImageFilteringRequest>& r) {
        r->finishWithImage(r->sourceImage().applyingFilter("CIColorInvert"), nullptr);
      });
  // Half the clip's size, so a width of 32 tells a frame made with this composition from the plain
  // one before it.
  inverted->setRenderSize({32, 24});
  i->setVideoComposition(inverted);
  EXPECT_EQ(i->presentationSize(), (cg::Size{32, 24}));
  player->play();
  play(2.0 / 30);
  ASSERT_TRUE(runUntil([&] { return player->currentFrame()->width() == 32; }));
  const auto& f = *player->currentFrame();
  // Pixel (20, 10) at half size matches (40, 20) in the source, clear of the white corner, so it
  // has the same flat blue as the sample taken earlier.
  EXPECT_GT(std::abs(int(f.baseAddress()[10 * f.bytesPerRow() + 20 * 4]) - int(plainBlue)), 60);
}

TEST_F(PlayerTest, SeeksAndEndTimesClampToTheItem) {
  auto i = item();
  i->setForwardPlaybackEndTime(Time(5, 1));
  auto player = readyPlayer(i);
  EXPECT_EQ(i->endTime(), Time(1, 1));
  int ends = 0;
  fnd::ObserverToken token = fnd::NotificationCenter::defaultCenter().addObserver(
      kPlayerItemDidPlayToEndTimeNotification, i.get(), nullptr, [&](const fnd::Notification&) { ++ends; });
  bool done = false;
  // Both 9 s here and the forward end of 5 s are held to the clip's 1 s. Playing then starts at
  // the end, where the default action pauses the player.
  player->seek(Time(9, 1), Time::zero(), Time::zero(), [&](bool) { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_EQ(player->currentTime(), Time(1, 1));
  player->play();
  play(0.5);
  EXPECT_EQ(ends, 1);  // once, not on every tick
  EXPECT_EQ(player->rate(), 0.0f);
  EXPECT_EQ(player->timeControlStatus(), Player::TimeControlStatus::paused);
}

TEST_F(PlayerTest, PeriodicTimesAndTheEndOfThatItemOnly) {
  auto a = item(), b = item();
  auto playerA = readyPlayer(a), playerB = readyPlayer(b);
  std::vector<Time> times;
  // One interval is 20/600 s. The rate change in playerA->play() reports time zero first, so entry
  // k is expected at k * 20/600.
  PlayerObserver observer = playerA->addPeriodicTimeObserver(
      Time(1, 30), fnd::DispatchQueue::main(), [&](Time t) { times.push_back(t); });
  std::vector<const void*> ended;
  // A null object hears every item, so an end wrongly posted for `b` would be recorded too.
  fnd::ObserverToken token = fnd::NotificationCenter::defaultCenter().addObserver(
      kPlayerItemDidPlayToEndTimeNotification, nullptr, nullptr,
      [&](const fnd::Notification& n) { ended.push_back(n.object); });
  // With waiting off, the status is expected to be playing as soon as play() returns, before the
  // loop turns.
  playerA->setAutomaticallyWaitsToMinimizeStalling(false);
  playerA->play();
  EXPECT_EQ(playerA->timeControlStatus(), Player::TimeControlStatus::playing);
  play(0.2);
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_GE(times.size(), 6u);
  for (size_t k = 0; k < 7 && k < times.size(); ++k) EXPECT_EQ(times[k], Time(int64_t(k) * 20, 600));
  // Makes 1.2 s in all, past the 1 s end.
  play(1.0);
  EXPECT_EQ(ended, std::vector<const void*>{a.get()});
  EXPECT_EQ(playerB->currentTime(), Time::zero());
  EXPECT_TRUE(runUntil([&] { return playerA->currentFrame() && frameNumber(*playerA->currentFrame()) == 29; }));

  // A removed observer hears nothing more.
  playerA->removeTimeObserver(observer);
  const size_t heard = times.size();
  // Goes back to the start, since the player stopped at its end, and both the seek and the new
  // rate would notify a live observer.
  playerA->seek(Time::zero());
  playerA->play();
  play(0.3);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(times.size(), heard);
}

TEST_F(PlayerTest, LooperPlaysTheItemAgain) {
  auto queue = QueuePlayer::make();
  auto looper = PlayerLooper::make(queue, item());
  ASSERT_TRUE(runUntil([&] { return queue->status() == Player::Status::readyToPlay; }));
  const void* first = queue->currentItem().get();
  queue->play();
  // Each 1.1 s stretch crosses the end of a 1 s copy once. The current item changes, but two stay
  // queued and the rate holds.
  play(1.1);
  EXPECT_EQ(looper->loopCount(), 1);
  EXPECT_NE(queue->currentItem().get(), first);
  EXPECT_EQ(queue->items().size(), 2u);
  EXPECT_EQ(queue->rate(), 1.0f);
  // The clock stands still during this wait, so the new copy becomes ready before more time is
  // played.
  ASSERT_TRUE(runUntil([&] { return queue->currentItem()->status() == PlayerItem::Status::readyToPlay; }));
  play(1.1);
  EXPECT_EQ(looper->loopCount(), 2);
  looper->disableLooping();
}

TEST_F(PlayerTest, PlayersStartedAtOneHostTimeStayTogether) {
  auto one = readyPlayer(), two = readyPlayer();
  // Half a second ahead. The second player is started 0.1 s after the first with the same host
  // time, yet both must begin together. After 0.1 + 0.5 s on the clock, each has played 0.1 s.
  const Time host = hostTimeNow() + Time(1, 2);
  one->setRate(1, Time::zero(), host);
  play(0.1);
  two->setRate(1, Time::zero(), host);
  EXPECT_EQ(one->timeControlStatus(), Player::TimeControlStatus::waitingToPlayAtSpecifiedRate);
  EXPECT_EQ(two->timeControlStatus(), Player::TimeControlStatus::waitingToPlayAtSpecifiedRate);
  play(0.5);
  EXPECT_EQ(one->timeControlStatus(), Player::TimeControlStatus::playing);
  EXPECT_EQ(one->currentTime(), two->currentTime());
  EXPECT_NEAR(one->currentTime().seconds(), 0.1, 1.0 / 600);
  play(0.3);
  EXPECT_EQ(one->currentTime(), two->currentTime());
}

TEST_F(PlayerTest, SoundPlaysAlongAndMutesWithoutChangingTime) {
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound card on a build machine
  const std::string tone = dir_.file("tone.mov");
  ASSERT_TRUE(test::lavfiClip(tone, 1));
  auto player = readyPlayer(PlayerItem::make(Asset::make(fnd::URL::fileURL(tone))));
  player->play();
  play(0.5);
  player->setMuted(true);
  play(0.2);
  player->setMuted(false);
  play(0.5);
  // The stretches add up to 1.2 s, enough to finish the 1 s clip only if time also runs while
  // muted.
  EXPECT_EQ(player->rate(), 0.0f);  // played to the end
  EXPECT_EQ(player->currentTime(), player->currentItem()->endTime());
}

TEST_F(PlayerTest, ASeekStartedFromAReplacedSeeksCompletionIsNotLost) {
  auto player = readyPlayer();
  std::vector<std::string> events;
  player->seek(Time(1, 2), Time::zero(), Time::zero(), [&](bool finished) {
    events.push_back(finished ? "first done" : "first replaced");
    player->seek(Time(1, 4), Time::zero(), Time::zero(), [&](bool f) {
      events.push_back(f ? "nested done" : "nested replaced");
    });
  });
  // This call ends the first seek, whose completion starts the nested one before this call
  // returns. The nested seek is then the newest, so it finishes and this one is reported as
  // replaced.
  player->seek(Time(1, 3), Time::zero(), Time::zero(), [&](bool f) {
    events.push_back(f ? "second done" : "second replaced");
  });
  ASSERT_TRUE(runUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"first replaced", "second replaced", "nested done"}));
}

TEST_F(PlayerTest, ASeekBeforeTheItemIsReadyEndsUnfinished) {
  auto player = Player::make(item());
  // Being optional, it tells a completion that has not run from one that ran with false.
  std::optional<bool> result;
  player->seek(Time(1, 2), Time::zero(), Time::zero(), [&](bool f) { result = f; });
  ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result, false);
}

TEST_F(PlayerTest, AReleasedPlayerCallsNothing) {
  int calls = 0;
  {
    auto player = readyPlayer();
    PlayerObserver o = player->addPeriodicTimeObserver(Time(1, 30), nullptr, [&](Time) { ++calls; });
    player->play();
    fnd::RunLoop::main().runUntilIdle();
    // Discards the calls caused by starting, so the count covers what follows the last seek.
    // Leaving the block releases the player with that seek pending, and its completion must not
    // run even with false.
    calls = 0;
    player->seek(Time(1, 2), Time::zero(), Time::zero(), [&](bool) { ++calls; });
  }
  play(0.5);
  fnd::RunLoop::main().runFor(0.2);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace av

namespace av {
namespace {

TEST(AudioSession, RecordsTheCategories) {
  AudioSession& s = AudioSession::sharedInstance();
  // The instance is shared, so entries may exist already and the test counts from here. The
  // refused category must add nothing, which leaves two new entries, the first at index `before`.
  const size_t before = s.categoryHistory().size();
  EXPECT_FALSE(s.setCategory("AVAudioSessionCategoryLoud"));
  EXPECT_TRUE(s.setCategory(kAudioSessionCategoryAmbient));
  EXPECT_EQ(s.category(), kAudioSessionCategoryAmbient);
  EXPECT_TRUE(s.setCategory(kAudioSessionCategorySoloAmbient));
  const auto history = s.categoryHistory();
  ASSERT_EQ(history.size(), before + 2);
  EXPECT_EQ(history[before], kAudioSessionCategoryAmbient);
}

}  // namespace
}  // namespace av
