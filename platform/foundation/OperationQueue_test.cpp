/*
 * Exercises operation queues on real worker threads, using semaphores where a check needs an
 * operation held in its slot. While a held operation takes the last slot, the ones added after it
 * stay queued, which makes cancelling and counting predictable. What the operations wrote is read
 * after a wait on the operation, the queue or the main loop.
 */
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testdata/Waiting.h"

namespace fnd {
namespace {

TEST(OperationQueue, RespectsMaxConcurrentOperationCount) {
  struct Case {
    int64_t max;
    int expectedMost;
  };
  for (Case c : {Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.max);
    auto queue = OperationQueue::make();
    queue->setMaxConcurrentOperationCount(c.max);
    queue->setQualityOfService(QoS::userInitiated);
    EXPECT_EQ(queue->maxConcurrentOperationCount(), c.max);
    EXPECT_EQ(queue->qualityOfService(), QoS::userInitiated);
    std::atomic<int> inFlight{0}, most{0};
    auto gate = DispatchSemaphore::make(0);
    std::vector<int> order;  // appended under the lock below
    std::mutex orderMutex;
    for (int i = 0; i < 12; ++i) {
      // i is copied because the loop variable changes before the block runs; the counters and
      // order are captured by reference, so the queue must drain before this iteration ends.
      queue->addOperation([&, i, gate] {
        int now = inFlight.fetch_add(1) + 1;
        int prev = most.load();
        // Raises most to now if it is lower. A failed exchange reloads prev, so the loop stops
        // once another thread has stored a peak at least as high.
        while (now > prev && !most.compare_exchange_weak(prev, now)) {
        }
        // With max 3, operations 0, 1 and 2 block here, while 3 to 11 pass straight through once
        // they get a slot.
        if (i < c.max) gate->wait();  // hold the first ones until all slots are taken
        {
          std::lock_guard<std::mutex> lock(orderMutex);
          order.push_back(i);
        }
        inFlight.fetch_sub(1);
      });
    }
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return inFlight.load() == c.max; }, test::kWaitBound));
    // One signal per held operation; with fewer, one would stay blocked and the wait below would
    // not return.
    for (int i = 0; i < c.max; ++i) gate->signal();
    queue->waitUntilAllOperationsAreFinished();
    // Equality checks both sides: the limit is never exceeded, and it is actually reached.
    EXPECT_EQ(most.load(), c.expectedMost);
    EXPECT_EQ(queue->operationCount(), 0);
    ASSERT_EQ(order.size(), 12u);
    // With several slots the append order depends on thread timing, so only the count is checked
    // for max 3.
    if (c.max == 1) {
      for (int i = 0; i < 12; ++i) EXPECT_EQ(order[i], i);  // serial: request order
    }
  }
}

TEST(OperationQueue, CancelAllSkipsQueuedAndFlagsRunning) {
  auto queue = OperationQueue::make();
  queue->setMaxConcurrentOperationCount(1);
  auto started = DispatchSemaphore::make(0);
  auto proceed = DispatchSemaphore::make(0);
  std::atomic<bool> sawCancel{false};
  std::atomic<int> laterRan{0};
  auto first = queue->addOperation([&, started, proceed](const Operation& op) {
    started->signal();
    proceed->wait();
    sawCancel = op.isCancelled();
  });
  std::vector<std::shared_ptr<Operation>> later;
  for (int i = 0; i < 5; ++i) later.push_back(queue->addOperation([&] { laterRan.fetch_add(1); }));
  // The first operation must be running before the cancel; if it were still queued, it would be
  // skipped and sawCancel would stay false.
  started->wait();
  EXPECT_TRUE(first->isExecuting());
  queue->cancelAllOperations();
  // The first operation still blocks on proceed here, so the queued ones are finished by the
  // cancel itself, without waiting for a slot.
  for (auto& op : later) {
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isFinished());
  }
  proceed->signal();
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(sawCancel.load());
  EXPECT_TRUE(first->isFinished());
  EXPECT_EQ(laterRan.load(), 0);

  // The queue keeps working after a cancel.
  auto after = queue->addOperation([] {});
  after->waitUntilFinished();
  EXPECT_FALSE(after->isCancelled());
}

TEST(OperationQueue, OperationCancelledBeforeItsTurnNeverRuns) {
  auto queue = OperationQueue::make();
  queue->setMaxConcurrentOperationCount(1);
  auto gate = DispatchSemaphore::make(0);
  bool ran = false;
  queue->addOperation([gate] { gate->wait(); });
  auto op = Operation::make([&] { ran = true; });
  queue->addOperation(op);
  // The gate still holds the only slot, so op is cancelled while queued.
  op->cancel();
  gate->signal();
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(op->isFinished());
}

TEST(OperationQueue, MainQueueRunsOperationsOnTheMainThread) {
  EXPECT_EQ(OperationQueue::current(), OperationQueue::main().get());
  std::atomic<bool> onMain{false};
  std::atomic<bool> finished{false};
  OperationQueue* seen = nullptr;
  DispatchQueue::global()->async([&] {
    EXPECT_EQ(OperationQueue::current(), nullptr);
    auto op = OperationQueue::main()->addOperation([&] {
      onMain = Thread::isMainThread();
      seen = OperationQueue::current();
    });
    // This wait is on a worker, leaving the main thread free to run the operation inside runUntil.
    // Storing finished afterwards makes the plain pointer seen readable there.
    op->waitUntilFinished();
    finished = true;
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished.load(); }, test::kWaitBound));
  EXPECT_TRUE(onMain.load());
  EXPECT_EQ(seen, OperationQueue::main().get());
}

TEST(OperationQueue, CurrentIsTheRunningQueue) {
  auto queue = OperationQueue::make();
  OperationQueue* seen = nullptr;
  queue->addOperation([&] { seen = OperationQueue::current(); })->waitUntilFinished();
  EXPECT_EQ(seen, queue.get());
}

}  // namespace
}  // namespace fnd
