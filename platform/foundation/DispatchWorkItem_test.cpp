/*
 * Checks that an item runs each time it is performed until it is cancelled, and that cancelling
 * frees its captures yet lets a run in progress finish.
 */
#include "platform/foundation/DispatchWorkItem.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {
namespace {

TEST(DispatchWorkItem, PerformRunsUntilCancelled) {
  int ran = 0;
  auto item = DispatchWorkItem::make([&] { ++ran; });
  item->perform();
  item->perform();
  EXPECT_EQ(ran, 2);
  item->cancel();
  item->perform();
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(item->isCancelled());
}

TEST(DispatchWorkItem, CancelledItemQueuedWithAsyncDoesNotRun) {
  int ran = 0;
  auto item = DispatchWorkItem::make([&] { ++ran; });
  // The block waits for the main loop, which runs further down, so cancel falls between queueing
  // and running.
  DispatchQueue::main()->async(item);
  item->cancel();
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(ran, 0);
}

TEST(DispatchWorkItem, CancelReleasesWhatTheBlockCaptured) {
  // A pending hide holds its state weakly; cancelling drops even a strong capture at once.
  auto state = std::make_shared<int>(1);
  std::weak_ptr<int> watch = state;
  auto item = DispatchWorkItem::make([state] { (void)state; });
  // From here on the block's capture is the one strong reference, so watch expires exactly when
  // the block is destroyed.
  state.reset();
  EXPECT_FALSE(watch.expired());
  item->cancel();
  EXPECT_TRUE(watch.expired());
}

TEST(DispatchWorkItem, CancelFromInsideTheBlockLetsItFinish) {
  int steps = 0;
  std::shared_ptr<DispatchWorkItem> item;
  // Captures item by reference, as a copy taken here would still be null.
  item = DispatchWorkItem::make([&] {
    ++steps;
    item->cancel();
    ++steps;
  });
  item->perform();
  EXPECT_EQ(steps, 2);
  item->perform();
  EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace fnd
