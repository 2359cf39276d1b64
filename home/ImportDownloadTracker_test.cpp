/*
 * Drives the tracker with a manual clock and the main run loop, so that time and queued progress
 * move only when a test says so. Advancing the clock lets the delayed confirmation fire, and
 * runUntilIdle delivers the progress hops. The banner text and the refresh count show the outcome.
 */
#include "home/ImportDownloadTracker.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

class TrackerTest : public ::testing::Test {
 protected:
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  // Declared after clock_, because members are initialised in declaration order and this one is
  // built from it.
  fnd::ScopedClock scoped_{clock_};
  // Read through the lambda at each update; false stands for an import that has ended.
  bool active_ = true;
  int refreshes_ = 0;
  std::shared_ptr<ImportDownloadTracker> tracker_ =
      ImportDownloadTracker::make([this] { return active_; }, [this] { ++refreshes_; });
};

TEST_F(TrackerTest, AQuickLoadNeverShowsTheDownload) {
  const fnd::UUID id;
  auto progress = fnd::Progress::make(100);
  tracker_->registerLoad(id, progress);
  clock_->advance(0.5);
  tracker_->finish(id);
  // 1.5 s have passed in all, so the confirmation has come due and found no load.
  clock_->advance(1.0);
  EXPECT_FALSE(tracker_->isConfirmed(id));
  EXPECT_EQ(tracker_->labelText(0, 10), "Importing 1/10... Don't close the app.");
  EXPECT_EQ(refreshes_, 0);
}

TEST_F(TrackerTest, ASlowLoadShowsItsRisingPercentageThenTheCount) {
  const fnd::UUID id;
  auto progress = fnd::Progress::make(100);
  tracker_->registerLoad(id, progress);
  progress->setCompletedUnitCount(10);
  fnd::RunLoop::main().runUntilIdle();
  // 0.99 s is just short of the delay; the next 0.02 s make 1.01 s and pass it.
  clock_->advance(0.99);
  EXPECT_FALSE(tracker_->isConfirmed(id));
  clock_->advance(0.02);
  EXPECT_TRUE(tracker_->isConfirmed(id));
  EXPECT_EQ(tracker_->labelText(0, 1), "Fetching from the photo library folder 10%...");
  progress->setCompletedUnitCount(42);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(tracker_->labelText(0, 1), "Fetching from the photo library folder 42%...");
  tracker_->finish(id);
  EXPECT_EQ(tracker_->labelText(0, 1), "Importing... Don't close the app.");
  EXPECT_FALSE(tracker_->shownDownloadPercent());
  // The observation is gone: later progress changes nothing.
  progress->setCompletedUnitCount(90);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(tracker_->runningLoads(), 0u);
}

TEST_F(TrackerTest, TheShownPercentageNeverGoesDown) {
  const fnd::UUID a, b;
  // No registerLoad here: a first update must schedule the confirmation by itself.
  tracker_->updateProgress(a, 0.3);
  tracker_->updateProgress(b, 0.6);
  clock_->advance(1.0);
  // The mean of 0.3 and 0.6 is 0.45.
  EXPECT_EQ(tracker_->labelText(0, 2), "Fetching from the photo library folder 45%...");
  tracker_->updateProgress(a, 0.0);  // a restart
  // The mean is now 30%, but the higher figure stays.
  EXPECT_EQ(tracker_->labelText(0, 2), "Fetching from the photo library folder 45%...");
  tracker_->updateProgress(a, 0.5);
  EXPECT_EQ(tracker_->labelText(0, 2), "Fetching from the photo library folder 55%...");
  // The remaining load stands at 50%, below the 55% already shown.
  tracker_->finish(b);
  EXPECT_EQ(tracker_->labelText(0, 2), "Fetching from the photo library folder 55%...");
  // Drops the 55% as well, which lets the next label start at 10%.
  tracker_->reset();
  tracker_->updateProgress(a, 0.1);
  clock_->advance(1.0);
  EXPECT_EQ(tracker_->labelText(0, 2), "Fetching from the photo library folder 10%...");
}

TEST_F(TrackerTest, ProgressAfterTheRunEndedIsIgnored) {
  active_ = false;
  const fnd::UUID id;
  tracker_->updateProgress(id, 0.5);
  clock_->advance(2.0);
  EXPECT_FALSE(tracker_->isConfirmed(id));
  EXPECT_EQ(tracker_->runningLoads(), 0u);
}

TEST_F(TrackerTest, ATrackerGoneBeforeItsConfirmationIsSafe) {
  const fnd::UUID id;
  tracker_->updateProgress(id, 0.5);
  // The queued confirmation must find its weak reference empty and do nothing.
  tracker_.reset();
  clock_->advance(2.0);
  SUCCEED();
}

}  // namespace
}  // namespace mirvok
