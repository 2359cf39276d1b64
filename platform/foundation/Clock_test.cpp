/*
 * Checks how clock readings, dates and delayed work follow whichever clock is installed. Most
 * tests install a ManualClock through a ScopedClock, schedule closures with asyncAfter, and call
 * advance to make them due, so seconds of delay pass without sleeping. The closures write to
 * locals that the assertions read afterwards; work on a background queue is first waited for with
 * an empty sync. The installed clock is shared by the whole process, so each scope has to end with
 * its test.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchWorkItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace fnd {
namespace {

TEST(Clock, SystemClockReadsRealTime) {
  double a = Clock::now();
  double b = Clock::now();
  // Two readings may be equal, so only a step backwards fails.
  EXPECT_LE(a, b);
  // Some time after 2024-01-01 (725846400 s after the reference date).
  EXPECT_GT(Clock::wallSeconds(), 725846400.0);
}

TEST(Clock, ScopedManualClockDrivesBothReadingsAndRestoresTheSystemClock) {
  auto system = Clock::installed();
  {
    auto clock = ManualClock::make(1000.0);
    ScopedClock scope(clock);
    EXPECT_EQ(Clock::installed(), clock);
    double start = Clock::now();
    EXPECT_EQ(Clock::wallSeconds(), 1000.0);
    clock->advance(2.5);
    // Exact comparison works here because 2.5 and 1002.5 have exact double representations.
    EXPECT_EQ(Clock::now() - start, 2.5);
    EXPECT_EQ(Clock::wallSeconds(), 1002.5);
    clock->advance(-3);  // time never runs backwards
    EXPECT_EQ(Clock::wallSeconds(), 1002.5);
  }
  EXPECT_EQ(Clock::installed(), system);
}

// Scopes that end out of order: the clock of the one still alive stays installed until it ends.
TEST(Clock, AScopeEndingBeforeALaterOneLeavesTheLaterClockInstalled) {
  auto before = Clock::installed();
  auto first = ManualClock::make(), second = ManualClock::make();
  // Held by pointer so that the test can end the scopes in an order that nested blocks would not
  // allow.
  auto outer = std::make_unique<ScopedClock>(first);
  auto inner = std::make_unique<ScopedClock>(second);
  // Putting `before` back at this point would take away the clock that the living scope still
  // relies on.
  outer.reset();
  EXPECT_EQ(Clock::installed(), second);
  bool fired = false;
  DispatchQueue::main()->asyncAfter(1, [&] { fired = true; });
  second->advance(1);
  EXPECT_TRUE(fired);
  // The clock found when this scope began was `first`, whose own scope is over, so the restore has
  // to reach past it to `before`.
  inner.reset();
  EXPECT_EQ(Clock::installed(), before);
}

TEST(Clock, DatesFollowTheInstalledClock) {
  auto clock = ManualClock::make(788918400.0);
  ScopedClock scope(clock);
  EXPECT_EQ(Date::now(), Date(788918400.0));
  clock->advance(60);
  EXPECT_EQ(Date::now(), Date(788918460.0));
}

TEST(Clock, AsyncAfterFiresInDeadlineOrderAtItsOwnDeadline) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  double start = Clock::now();
  std::vector<std::pair<std::string, double>> fired;  // name, clock reading when run
  auto record = [&](std::string name) {
    // `name` is copied because the parameter is gone once record returns; `fired` and `start`
    // outlive the closures and are used by reference.
    return [&, name] { fired.emplace_back(name, Clock::now() - start); };
  };
  auto& main = DispatchQueue::main();
  main->asyncAfter(0.3, record("c"));
  main->asyncAfter(0.1, record("a"));
  main->asyncAfter(DispatchTime::now() + 0.2, record("b"));
  main->asyncAfter(0.1, record("a2"));  // same deadline: scheduling order
  // Runs at 0.15 and schedules more work from there, so the new deadline of 0.25 falls inside the
  // same advance and must still come before "c" at 0.3.
  main->asyncAfter(0.15, [&] {
    fired.emplace_back("nested", Clock::now() - start);
    main->asyncAfter(0.1, record("from-nested"));  // due at 0.25
  });

  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(fired.empty());  // nothing is due before the clock moves

  // Stops between 0.1 and 0.15, so just the two jobs sharing the first deadline are due.
  clock->advance(0.12);
  ASSERT_EQ(fired.size(), 2u);
  clock->advance(1.0);
  std::vector<std::pair<std::string, double>> expected = {
      {"a", 0.1}, {"a2", 0.1}, {"nested", 0.15}, {"b", 0.2}, {"from-nested", 0.25}, {"c", 0.3}};
  // Must be an ASSERT, since the loop below indexes `fired` by the expected size.
  ASSERT_EQ(fired.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(fired[i].first, expected[i].first);
    EXPECT_NEAR(fired[i].second, expected[i].second, 1e-9);  // double sums of tenths
  }
}

TEST(Clock, ZeroAndNegativeDelaysRunOnTheNextPump) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  int ran = 0;
  // Neither deadline lies ahead of the current reading, so pumping the run loop is enough and the
  // clock need not move.
  DispatchQueue::main()->asyncAfter(0.0, [&] { ++ran; });
  DispatchQueue::main()->asyncAfter(-1.0, [&] { ++ran; });
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(ran, 2);
}

TEST(Clock, CancelledWorkItemDoesNotRun) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  int ran = 0;
  auto hide = DispatchWorkItem::make([&] { ++ran; });
  DispatchQueue::main()->asyncAfter(3.0, hide);
  clock->advance(1.0);
  hide->cancel();
  // Scheduled at reading 1 and so due at 4, while the cancelled item was due at 3. The advance to
  // 6 passes both, and the different increments show which one ran: 10, not 1 or 11.
  auto again = DispatchWorkItem::make([&] { ran += 10; });
  DispatchQueue::main()->asyncAfter(3.0, again);
  clock->advance(5.0);
  EXPECT_EQ(ran, 10);
  EXPECT_TRUE(hide->isCancelled());
  EXPECT_FALSE(again->isCancelled());
}

TEST(Clock, BackgroundDelaysFireWhenTheManualClockReachesThem) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  auto queue = DispatchQueue::make("com.mirvok.test.delayed");
  // Atomic because the closure belongs to a background queue while the test thread reads the
  // count.
  std::atomic<int> ran{0};
  queue->asyncAfter(2.0, [&] { ran.fetch_add(1); });
  clock->advance(1.0);
  queue->sync([] {});  // anything handed to the queue has run by now
  EXPECT_EQ(ran.load(), 0);
  // Brings the reading to exactly 2.0: a deadline counts as reached when time equals it.
  clock->advance(1.0);
  queue->sync([] {});
  EXPECT_EQ(ran.load(), 1);
}

TEST(Clock, DelayedWorkNeverReadsATimeBeforeItsDeadline) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  double start = Clock::now();
  auto worker = DispatchQueue::make("com.mirvok.test.deadline-reader");
  struct Reading {
    double deadline;
    // Starting at -1 makes a job that never ran fail the final comparison too.
    std::atomic<double> seen{-1};
  };
  // Many deadlines within one advance: a job released before time reaches it reads too early.
  constexpr int kJobs = 200;
  // Sized once and never grown, because the closures refer to the elements and an atomic member
  // cannot be moved.
  std::vector<Reading> onMain(kJobs), onWorker(kJobs);
  for (int i = 0; i < kJobs; ++i) {
    double delay = 0.01 * (i + 1);
    onMain[i].deadline = onWorker[i].deadline = delay;
    DispatchQueue::main()->asyncAfter(delay, [&, i] { onMain[i].seen = Clock::now() - start; });
    worker->asyncAfter(delay, [&, i] { onWorker[i].seen = Clock::now() - start; });
  }
  clock->advance(0.01 * kJobs + 1);
  worker->sync([] {});  // everything handed to the worker has run by now
  for (auto* readings : {&onMain, &onWorker}) {
    for (auto& r : *readings) {
      SCOPED_TRACE(r.deadline);
      // Only a lower bound is checked: a worker job may read the clock after the advance has moved
      // on.
      EXPECT_GE(r.seen.load(), r.deadline - 1e-9);  // double sums of hundredths
    }
  }
}

TEST(Clock, PendingDelaysKeepTheirRemainingTimeAcrossClockChanges) {
  auto first = ManualClock::make();
  int ran = 0;
  {
    ScopedClock scope(first);
    DispatchQueue::main()->asyncAfter(5.0, [&] { ++ran; });
    first->advance(2.0);
  }
  auto second = ManualClock::make();
  ScopedClock scope(second);
  // Two of the five seconds passed on the first clock, leaving about 3. The checks at 2.9 and 3.1
  // sit on either side of that.
  second->advance(2.9);
  EXPECT_EQ(ran, 0);
  second->advance(0.2);
  EXPECT_EQ(ran, 1);
}

TEST(Clock, RealClockDelaysFire) {
  bool ran = false;
  DispatchQueue::main()->asyncAfter(0.01, [&] { ran = true; });
  // Pumps the main loop until the closure has run; the bound turns a lost timer into a failure
  // instead of a hang.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran; }, test::kWaitBound));
}

}  // namespace
}  // namespace fnd
