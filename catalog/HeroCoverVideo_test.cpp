#include "catalog/HeroCoverVideo.h"

#include <gtest/gtest.h>

#include "catalog/CatalogVideoStore.h"
#include "platform/av/AudioSession.h"
#include "platform/av/Player.h"
#include "platform/av/TestClips.h"
#include "platform/av/layer/PlayerLayer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/services/DeviceConditions.h"
#include "platform/services/testdata/LoopbackServer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

namespace mirvok {
namespace {

std::string clipBytes(const std::filesystem::path& folder) {
  const auto path = (folder / "made.mov").string();
  EXPECT_EQ(av::test::writeClip(path, {.width = 32, .height = 24, .frames = 6}),
            av::AssetWriter::Status::completed);
  return fnd::readString(path);
}

class HeroCoverVideoTest : public ::testing::Test {
 protected:
  bool waitFor(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
  }

  std::shared_ptr<HeroCoverVideoPlayerView> makeView() {
    auto view = HeroCoverVideoPlayerView::make(store_);
    view->setFrame({0, 0, 64, 48});
    return view;
  }

  fnd::TemporaryContainer container_;
  svc::testing::LoopbackServer server_{{{"/hero.mov", clipBytes(container_.root())}}};
  std::shared_ptr<CatalogVideoStore> store_ = CatalogVideoStore::make(container_.root() / "videos");
  fnd::URL clip_ = *fnd::URL::fromString(server_.url("/hero.mov"));
  std::shared_ptr<ui::Window> window_ = ui::Window::make({0, 0, 390, 844});
};

TEST_F(HeroCoverVideoTest, PlaysAMutedLoopShownOnceReadyAndHoldsTheAudioOnce) {
  auto view = makeView();
  window_->addSubview(view);
  view->setURL(clip_);
  view->setPlaying(true);
  EXPECT_EQ(view->alpha(), 0);
  ASSERT_TRUE(waitFor([&] { return view->player() != nullptr; }));
  EXPECT_TRUE(view->player()->isMuted());
  ASSERT_TRUE(waitFor([&] { return view->alpha() == 1; }));
  EXPECT_TRUE(view->playerLayer()->isReadyForDisplay());
  EXPECT_EQ(av::AudioSession::sharedInstance().category(), av::kAudioSessionCategoryAmbient);
  EXPECT_EQ(HeroCoverVideoPlayerView::audioHolders(), 1);

  // The same address again changes nothing; playing or not only plays or pauses.
  const auto player = view->player();
  view->setURL(clip_);
  view->setPlaying(false);
  EXPECT_EQ(view->player(), player);
  EXPECT_EQ(player->rate(), 0.0f);
  view->setPlaying(true);
  EXPECT_EQ(player->rate(), 1.0f);

  // A second view holds the session too; it is given back when the last lets go.
  auto second = makeView();
  window_->addSubview(second);
  second->setURL(clip_);  // cached: the player comes at once
  second->setPlaying(true);
  EXPECT_EQ(HeroCoverVideoPlayerView::audioHolders(), 2);
  view->tearDown();
  EXPECT_EQ(av::AudioSession::sharedInstance().category(), av::kAudioSessionCategoryAmbient);
  second->tearDown();
  EXPECT_EQ(HeroCoverVideoPlayerView::audioHolders(), 0);
  EXPECT_EQ(av::AudioSession::sharedInstance().category(), av::kAudioSessionCategorySoloAmbient);
  EXPECT_EQ(second->alpha(), 0);
  EXPECT_EQ(server_.requests(), 1);
}

TEST_F(HeroCoverVideoTest, AStaleFetchIsIgnoredAndAViewOutsideAWindowNeverPlays) {
  auto view = makeView();
  view->setURL(clip_);
  view->setURL(*fnd::URL::fromString(server_.url("/other.mov")));  // 404
  ASSERT_TRUE(waitFor([&] { return !store_->isDownloading(clip_); }));
  fnd::RunLoop::main().runFor(0.1);
  EXPECT_FALSE(view->player());  // the first clip's file arrived for an old address

  auto outside = makeView();
  outside->setURL(clip_);
  outside->setPlaying(true);
  ASSERT_TRUE(outside->player());
  EXPECT_EQ(outside->player()->rate(), 0.0f);
  EXPECT_FALSE(outside->holdsAudio());
}

TEST(HeroVideoConditions, EachConditionTurnsVideoOff) {
  fnd::TemporaryContainer container;
  auto conditions = HeroVideoConditions::make();
  EXPECT_TRUE(conditions->allowsVideo());
  int changes = 0;
  auto sink = conditions->allowsVideoPublisher().publisher().sink([&](bool) { ++changes; });
  changes = 0;
  svc::DeviceConditions::setLowPowerMode(true);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(conditions->allowsVideo());
  svc::DeviceConditions::setReduceMotion(true);
  fnd::RunLoop::main().runUntilIdle();
  svc::DeviceConditions::setLowPowerMode(false);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(conditions->allowsVideo());
  EXPECT_EQ(changes, 1);  // no redundant changes
  svc::DeviceConditions::setReduceMotion(false);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(conditions->allowsVideo());
  svc::DeviceConditions::setLowDataMode(true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !conditions->allowsVideo(); },
                                            fnd::test::kWaitBound));
  svc::DeviceConditions::setLowDataMode(false);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return conditions->allowsVideo(); },
                                            fnd::test::kWaitBound));
}

}  // namespace
}  // namespace mirvok
