#include "platform/foundation/DispatchGroup.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testdata/Waiting.h"

namespace fnd {
namespace {

TEST(DispatchGroup, NotifyRunsOnItsQueueAfterEveryMember) {
  auto group = DispatchGroup::make();
  auto queue = DispatchQueue::make("mirvok.export.video");
  std::atomic<int> members{0};
  int seenByNotify = -1;
  bool notifiedOnMain = false;
  for (int i = 0; i < 20; ++i) queue->async(group, [&] { members.fetch_add(1); });
  group->enter();  // a member that leaves later, from another thread
  group->notify(DispatchQueue::main(), [&] {
    seenByNotify = members.load();
    notifiedOnMain = Thread::isMainThread();
  });
  RunLoop::main().runUntilIdle();
  DispatchQueue::global()->async([&members, group] {
    members.fetch_add(1);
    group->leave();
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return seenByNotify >= 0; }, test::kWaitBound));
  EXPECT_EQ(seenByNotify, 21);
  EXPECT_TRUE(notifiedOnMain);
}

TEST(DispatchGroup, NotifyOnAnEmptyGroupRunsAtOnce) {
  auto group = DispatchGroup::make();
  bool ran = false;
  group->notify(DispatchQueue::main(), [&] { ran = true; });
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ran);
}

TEST(DispatchGroup, WaitReturnsWhenEmptyOrTimesOut) {
  auto group = DispatchGroup::make();
  EXPECT_EQ(group->wait(0.0), DispatchTimeoutResult::success);
  group->enter();
  EXPECT_EQ(group->wait(0.01), DispatchTimeoutResult::timedOut);
  auto release = DispatchSemaphore::make(0);
  DispatchQueue::global()->async([release, group] {
    release->wait();
    group->leave();
  });
  release->signal();
  EXPECT_EQ(group->wait(test::kWaitBound), DispatchTimeoutResult::success);
  group->wait();
}

TEST(DispatchGroupDeathTest, UnbalancedLeaveStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(DispatchGroup::make()->leave(), "without a matching enter");
}

TEST(DispatchSemaphore, LimitsWorkInFlight) {
  // At most four in flight, as an import keeps its decodes.
  auto slots = DispatchSemaphore::make(4);
  std::atomic<int> inFlight{0}, most{0}, done{0};
  auto queue = DispatchQueue::make("com.mirvok.test.feeder");
  queue->async([&, slots] {
    for (int i = 0; i < 40; ++i) {
      slots->wait();
      DispatchQueue::global(QoS::userInitiated)->async([&, slots] {
        int now = inFlight.fetch_add(1) + 1;
        int prev = most.load();
        while (now > prev && !most.compare_exchange_weak(prev, now)) {
        }
        inFlight.fetch_sub(1);
        slots->signal();
        done.fetch_add(1);
      });
    }
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done == 40; }, test::kWaitBound));
  EXPECT_LE(most.load(), 4);
  EXPECT_GE(most.load(), 1);
}

TEST(DispatchSemaphore, SignalAndTimedWait) {
  auto sem = DispatchSemaphore::make(1);
  EXPECT_EQ(sem->wait(0.0), DispatchTimeoutResult::success);
  EXPECT_EQ(sem->wait(0.01), DispatchTimeoutResult::timedOut);
  EXPECT_FALSE(sem->signal());  // nobody was waiting
  sem->wait();
  std::atomic<bool> woke{false};
  std::atomic<bool> waiting{false};
  DispatchQueue::global()->async([&, sem] {
    waiting = true;
    sem->wait();
    woke = true;
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return waiting.load(); }, test::kWaitBound));
  sem->signal();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return woke.load(); }, test::kWaitBound));
}

}  // namespace
}  // namespace fnd
