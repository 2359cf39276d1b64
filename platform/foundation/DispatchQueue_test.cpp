/*
 * Exercises the queues through what their blocks leave behind: blocks bump atomics or append to
 * vectors, and the main thread then runs RunLoop::main() until a condition on those counters holds
 * or test::kWaitBound passes. Running the loop is more than a way to wait, because blocks sent to
 * the main queue are carried out by it. Plain ints and vectors are written on one serial queue and
 * read once a counter or a sync shows that the writes are over.
 */
#include "platform/foundation/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testdata/Waiting.h"

namespace fnd {
namespace {

// Real waits only where a worker thread has to run, bounded by the test's own timeout and never
// the oracle.

TEST(DispatchQueue, SerialQueueRunsBlocksInOrderOneAtATime) {
  auto queue = DispatchQueue::make("com.mirvok.test.serial", QoS::userInitiated);
  constexpr int kThreads = 4, kPerThread = 500;
  std::mutex mutex;
  // One list per producer, because order is promised among the blocks that one thread enqueues;
  // how the four threads interleave is left open.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> inside{0}, overlaps{0}, done{0};

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue->async([&, t, i] {
          // A previous value other than 0 means that another block had started and not yet
          // finished.
          if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
          {
            // The lock keeps the lists valid even if blocks did overlap, so such a failure shows
            // up as a count in overlaps and not as a data race.
            std::lock_guard<std::mutex> lock(mutex);
            seen[t].push_back(i);
          }
          inside.fetch_sub(1);
          // Bumped last, so once 4 * 500 = 2000 is reached no block still touches seen or mutex.
          done.fetch_add(1);
        });
      }
    });
  }
  for (auto& p : producers) p.join();
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return done == kThreads * kPerThread; }, test::kWaitBound));
  EXPECT_EQ(overlaps.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST(DispatchQueue, MainQueueHopsFromOtherThreadsRunOnTheMainThread) {
  std::atomic<int> onMain{0}, ran{0};
  std::vector<int> order;  // touched only on the main thread
  auto serial = DispatchQueue::make("com.mirvok.test.hop");
  // Each index makes two hops, first onto the serial queue and then onto main. Both have to keep
  // order for the list to read 0 to 49.
  for (int i = 0; i < 50; ++i) {
    serial->async([&, i] {
      DispatchQueue::main()->async([&, i] {
        if (Thread::isMainThread() && DispatchQueue::main()->isCurrent()) onMain.fetch_add(1);
        order.push_back(i);
        // Counted after the push_back, so seeing 50 means that order is complete.
        ran.fetch_add(1);
      });
    });
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ran == 50; }, test::kWaitBound));
  EXPECT_EQ(onMain.load(), 50);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(DispatchQueue, SyncFromAnotherQueueWaitsForEarlierBlocksAndReturnsTheResult) {
  auto counter = DispatchQueue::make("mirvok.filesImport.count");
  auto worker = DispatchQueue::global(QoS::userInitiated);
  int count = 0;  // touched only on `counter`
  std::atomic<int> finished{0};
  for (int i = 0; i < 8; ++i) {
    worker->async([&] {
      // Eight blocks add 100 each to a plain int, so a total of 800 shows that sync keeps the
      // increments apart; a lost update would leave less.
      for (int k = 0; k < 100; ++k) counter->sync([&] { ++count; });
      finished.fetch_add(1);
    });
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished == 8; }, test::kWaitBound));
  EXPECT_EQ(counter->sync([&] { return count; }), 800);
  EXPECT_FALSE(counter->isCurrent());
  // Inside the block the calling thread counts as being on counter, while the line before shows
  // that it does not outside of one.
  EXPECT_TRUE(counter->sync([&] { return counter->isCurrent(); }));
}

TEST(DispatchQueue, SyncOntoMainFromAWorkerRunsWhenTheLoopRuns) {
  std::atomic<bool> done{false};
  std::atomic<int> value{0};
  DispatchQueue::global()->async([&] {
    // The worker stays blocked here until runUntil on the main thread picks the block up. The 7
    // shows both that it ran on the main thread and that its result came back to the worker.
    value = DispatchQueue::main()->sync([] { return Thread::isMainThread() ? 7 : -1; });
    // Set after value, so the wait cannot end before the result is stored.
    done = true;
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, test::kWaitBound));
  EXPECT_EQ(value.load(), 7);
}

TEST(DispatchQueue, SyncRethrowsAndLeavesTheQueueUsable) {
  auto queue = DispatchQueue::make("com.mirvok.test.throw");
  EXPECT_THROW(queue->sync([] { throw std::runtime_error("x"); }), std::runtime_error);
  // A second sync must still get through, which would fail if the throw had left the queue held.
  EXPECT_EQ(queue->sync([] { return 3; }), 3);

  std::atomic<bool> caught{false};
  DispatchQueue::global()->async([&] {
    try {
      // The block throws on the main thread, but the exception has to surface in the worker's sync
      // call and not in the run loop.
      DispatchQueue::main()->sync([] { throw std::runtime_error("on main"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return caught.load(); }, test::kWaitBound));
}

TEST(DispatchQueue, SyncBehindAsyncWorkKeepsOrder) {
  auto queue = DispatchQueue::make("com.mirvok.test.order");
  std::vector<int> order;  // written on `queue` only
  for (int i = 0; i < 100; ++i) queue->async([&, i] { order.push_back(i); });
  // This sync lines up behind the 100 pending blocks, so its return also means that their writes
  // are done and order can be read here without a lock.
  queue->sync([&] { order.push_back(100); });
  ASSERT_EQ(order.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(order[i], i);
}

TEST(DispatchQueue, ConcurrentQueueRunsBlocksSideBySide) {
  auto queue = DispatchQueue::make("com.mirvok.test.concurrent", QoS::utility,
                                   DispatchQueue::Attributes::concurrent);
  // Two blocks that each wait for the other can only finish when they run at the same time.
  std::atomic<int> arrived{0}, finished{0};
  for (int i = 0; i < 2; ++i) {
    queue->async([&] {
      arrived.fetch_add(1);
      while (arrived.load() < 2) std::this_thread::yield();
      finished.fetch_add(1);
    });
  }
  // If the queue ran one block at a time, the first would spin with arrived stuck at 1 and this
  // wait would run out.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return finished == 2; }, test::kWaitBound));
}

TEST(DispatchQueue, ManyBlockedWorkersDoNotStallThePool) {
  // More blocked blocks than cores: each waits on a serial queue that is itself queued behind
  // them in the pool; the pool has to start stand-ins for the blocked workers.
  auto serial = DispatchQueue::make("com.mirvok.test.blocked");
  // With 8 cores this makes 28 blocks. hardware_concurrency may return 0 when the count is
  // unknown, and the added 4 still leaves some work.
  int n = 3 * int(std::thread::hardware_concurrency()) + 4;
  std::atomic<int> done{0};
  for (int i = 0; i < n; ++i)
    DispatchQueue::global()->async([&] {
      serial->sync([] {});
      done.fetch_add(1);
    });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done == n; }, test::kWaitBound));
}

TEST(DispatchQueue, ConcurrentPerformRunsEveryIterationOnce) {
  // With zero iterations the body must not be called, as hits has no element to index.
  for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(1000)}) {
    SCOPED_TRACE(n);
    std::vector<std::atomic<int>> hits(n);
    // The call returns after its last iteration, which is why hits can be read straight away
    // without running the loop.
    DispatchQueue::concurrentPerform(n, [&](size_t i) { hits[i].fetch_add(1); });
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  }
  // Nested inside pool work: the caller takes part, so it cannot starve.
  std::atomic<int> total{0};
  // 64 outer iterations start 16 inner ones each, 1024 in all.
  DispatchQueue::concurrentPerform(64, [&](size_t) {
    DispatchQueue::concurrentPerform(16, [&](size_t) { total.fetch_add(1); });
  });
  EXPECT_EQ(total.load(), 64 * 16);
}

TEST(DispatchQueue, LabelsAndGlobalQueues) {
  EXPECT_EQ(DispatchQueue::make("com.mirvok.cicontext.queue")->label(),
            "com.mirvok.cicontext.queue");
  EXPECT_EQ(DispatchQueue::global(QoS::background)->qos(), QoS::background);
  // Compares the returned handles, so both names have to lead to the same queue.
  EXPECT_EQ(DispatchQueue::global(QoS::unspecified), DispatchQueue::global(QoS::default_));
  EXPECT_TRUE(Thread::isMainThread());
  bool syncRanOnMain = true;
  DispatchQueue::global()->sync([&] { syncRanOnMain = Thread::isMainThread(); });
  EXPECT_TRUE(syncRanOnMain);  // sync on a concurrent queue runs on the caller's thread
  // poolIsMain starts as true, so the final check passes only if the block ran and found itself
  // off the main thread.
  std::atomic<bool> poolIsMain{true}, done{false};
  DispatchQueue::global()->async([&] {
    poolIsMain = Thread::isMainThread();
    done = true;
  });
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, test::kWaitBound));
  EXPECT_FALSE(poolIsMain.load());
}

TEST(DispatchQueue, QueueWithPendingWorkOutlivesItsLastReference) {
  std::atomic<int> ran{0};
  {
    // This handle goes away at the end of the scope while blocks may still be pending, so the
    // pending work itself has to keep the queue going.
    auto queue = DispatchQueue::make("com.mirvok.test.shortlived");
    for (int i = 0; i < 10; ++i) queue->async([&] { ran.fetch_add(1); });
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return ran == 10; }, test::kWaitBound));
}

using DispatchQueueDeathTest = ::testing::Test;

// What an entry point waits for before its statics go: blocks running and queued on global and
// made queues, and what they queue in turn; a block that does not end is given up on.
TEST(DispatchQueue, FinishWorkWaitsForEveryRunningAndQueuedBlock) {
  std::atomic<int> done = 0;
  const auto serial = DispatchQueue::make("finish.serial");
  for (int i = 0; i < 4; ++i) {
    // Each pool block reaches serial after a 100 ms sleep, so finishWork has to cover work that is
    // queued while it is already waiting.
    DispatchQueue::global(QoS::utility)->async([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      serial->async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++done;
      });
      ++done;
    });
  }
  EXPECT_TRUE(DispatchQueue::finishWork());
  // Four pool blocks plus the four serial blocks they queued.
  EXPECT_EQ(done.load(), 8);

  std::atomic<bool> release = false;
  DispatchQueue::global()->async([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // The block loops until release is set, so a bounded wait has to give up and report false.
  EXPECT_FALSE(DispatchQueue::finishWork(0.2));
  // The block refers to release on this stack frame, so it has to be let go and waited for before
  // the test returns.
  release = true;
  EXPECT_TRUE(DispatchQueue::finishWork());
}

TEST(DispatchQueueDeathTest, SyncOntoMainFromMainStops) {
  // The threadsafe style starts the test binary afresh for the child process. A plain fork would
  // copy just the calling thread, along with locks that pool threads may hold at that moment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(DispatchQueue::main()->sync([] {}), "main queue from the main thread");
}

TEST(DispatchQueueDeathTest, SyncOntoTheCurrentSerialQueueStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The clash is with a queue two levels up, not the innermost one: a is held, b is entered from
  // it, and then a is asked for again. The check has to see past b, and its message has to carry
  // the label of a.
  EXPECT_DEATH(
      {
        auto a = DispatchQueue::make("com.mirvok.test.a");
        auto b = DispatchQueue::make("com.mirvok.test.b");
        a->sync([&] { b->sync([&] { a->sync([] {}); }); });
      },
      "com.mirvok.test.a");
}

}  // namespace
}  // namespace fnd
