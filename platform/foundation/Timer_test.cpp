/*
 * Drives timers through a manual clock, so fire times are exact and no test in the fixture has to
 * sleep. Advancing the clock runs the due blocks, and these record the elapsed time or a label
 * that is compared afterwards. The last test leaves the fixture out and spins the main run loop,
 * because overrunning an interval needs time that passes while a block runs.
 */
#include "platform/foundation/Timer.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  double elapsed() const { return Clock::now() - start_; }

  std::shared_ptr<ManualClock> clock_ = ManualClock::make();
  ScopedClock scope_{clock_};
  // Initialised after scope_, so it reads the manual clock; members are set up in declaration
  // order, which must stay as it is.
  double start_ = Clock::now();
};

TEST_F(TimerTest, OneShotTimerFiresOnceAndInvalidatesItself) {
  std::vector<double> fired;
  auto timer = Timer::scheduledTimer(0.5, false, [&](Timer& t) {
    fired.push_back(elapsed());
    EXPECT_TRUE(t.isValid());  // still valid while its block runs
  });
  EXPECT_TRUE(timer->isValid());
  clock_->advance(0.49);
  EXPECT_TRUE(fired.empty());
  clock_->advance(0.02);
  ASSERT_EQ(fired.size(), 1u);
  // The clock moved from 0.49 to 0.51, yet the block saw 0.5: the clock stands at each deadline
  // while its job runs.
  EXPECT_DOUBLE_EQ(fired[0], 0.5);
  EXPECT_FALSE(timer->isValid());
  clock_->advance(5);
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerTest, RepeatingTimerKeepsItsCadenceWithoutBeingKept) {
  std::vector<double> fired;
  // Nobody holds the timer: the run loop keeps it alive.
  std::weak_ptr<Timer> timer =
      Timer::scheduledTimer(2.0, true, [&](Timer&) { fired.push_back(elapsed()); });
  clock_->advance(1.0);
  clock_->advance(6.5);  // 2, 4, 6 on the way, each at its own time
  clock_->advance(1.5);  // 8
  std::vector<double> expected = {2, 4, 6, 8};
  ASSERT_EQ(fired.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(fired[i], expected[i]);
  // Stops the test here if the timer is gone, since the next line dereferences the locked pointer.
  ASSERT_FALSE(timer.expired());
  timer.lock()->invalidate();
  EXPECT_TRUE(timer.expired());  // the loop let go of it
}

TEST_F(TimerTest, InvalidateStopsATimerFromOutsideAndFromItsBlock) {
  int outside = 0, inside = 0;
  auto a = Timer::scheduledTimer(1.0, true, [&](Timer&) { ++outside; });
  // The returned pointer is dropped, so only the pending entry keeps this timer alive until its
  // third run ends it.
  Timer::scheduledTimer(1.0, true, [&](Timer& t) {
    if (++inside == 3) t.invalidate();
  });
  // The deadline at exactly 2.0 is included, which gives the first timer its two runs.
  clock_->advance(2.0);
  a->invalidate();
  EXPECT_FALSE(a->isValid());
  clock_->advance(10.0);
  EXPECT_EQ(outside, 2);
  EXPECT_EQ(inside, 3);
}

TEST_F(TimerTest, TimersAndDelayedBlocksInterleaveByDeadline) {
  std::vector<std::string> order;
  Timer::scheduledTimer(0.5, false, [&](Timer&) { order.push_back("stasis"); });
  DispatchQueue::main()->asyncAfter(0.3, [&] { order.push_back("block"); });
  auto t = Timer::scheduledTimer(0.2, true, [&](Timer&) { order.push_back("tick"); });
  // Ticks fall at 0.2, 0.4 and 0.6, the block at 0.3 and the one-shot at 0.5; the next tick, at
  // 0.8, lies beyond the advance.
  clock_->advance(0.65);
  t->invalidate();
  EXPECT_EQ(order, (std::vector<std::string>{"tick", "block", "tick", "stasis", "tick"}));
}

TEST_F(TimerTest, FireRunsTheBlockAndKeepsTheSchedule) {
  std::vector<double> fired;
  auto repeating = Timer::scheduledTimer(1.0, true, [&](Timer&) { fired.push_back(elapsed()); });
  clock_->advance(0.25);
  repeating->fire();
  // Time is now 1.25. The manual run at 0.25 did not shift the schedule, so the second run came at
  // 1.0 and not at 1.25.
  clock_->advance(1.0);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_DOUBLE_EQ(fired[0], 0.25);
  EXPECT_DOUBLE_EQ(fired[1], 1.0);
  EXPECT_DOUBLE_EQ(repeating->fireDate() - start_, 2.0);
  repeating->invalidate();
  repeating->fire();  // an invalid timer does nothing
  EXPECT_EQ(fired.size(), 2u);

  int once = 0;
  auto oneShot = Timer::scheduledTimer(1.0, false, [&](Timer&) { ++once; });
  oneShot->fire();
  EXPECT_FALSE(oneShot->isValid());
  // Passes the original deadline of 1.0: the early fire also cancelled the pending entry, so the
  // count stays at 1.
  clock_->advance(2.0);
  EXPECT_EQ(once, 1);
}

TEST(TimerRealClock, RepeatingTimerSkipsMissedFireDates) {
  int ticks = 0;
  double blockEnd = 0;
  auto timer = Timer::scheduledTimer(0.001, true, [&](Timer&) {
    ++ticks;
    // Overrun several intervals; the next fire date must still lie ahead of now.
    const double until = Clock::now() + 0.005;
    while (Clock::now() < until) {
    }
    blockEnd = Clock::now();
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ticks >= 1; }, test::kWaitBound));
  // The next date is computed after the block returns, from a clock reading no earlier than
  // blockEnd, and is then pushed past that reading.
  EXPECT_GT(timer->fireDate(), blockEnd);
  // The block refers to this test's locals, so the timer must not fire after they are gone.
  timer->invalidate();
}

}  // namespace
}  // namespace fnd
