/*
 * Drives the shared main loop from the test's own thread. As the loop outlives each test, a block
 * or stop request left behind would reach the next one, so the tests consume what they post.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"

namespace fnd {
namespace {

TEST(RunLoop, RunUntilIdleRunsChainsOfMainQueueWork) {
  int step = 0;
  DispatchQueue::main()->async([&] {
    step = 1;
    DispatchQueue::main()->async([&] { step = 2; });
  });
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(step, 2);
}

TEST(RunLoop, StopFromAnotherThreadEndsRun) {
  std::atomic<bool> ranBlock{false};
  std::thread other([&] {
    DispatchQueue::main()->async([&] { ranBlock = true; });
    RunLoop::main().stop();
  });
  RunLoop::main().run();  // returns once stop() lands, even if it came first
  other.join();
  // run() may have returned on the stop request with the block still queued, so this drains it.
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ranBlock.load());
}

TEST(RunLoop, StopInsideABlockEndsRunAndTheNextRunStartsFresh) {
  DispatchQueue::main()->async([] { RunLoop::main().stop(); });
  RunLoop::main().run();
  int ran = 0;
  // If the earlier stop request had not been cleared, the second run() would return before this
  // block and ran would stay 0.
  DispatchQueue::main()->async([&] {
    ++ran;
    RunLoop::main().stop();
  });
  RunLoop::main().run();
  EXPECT_EQ(ran, 1);
}

TEST(RunLoop, RunUntilGivesUpAfterItsCap) {
  auto clock = ManualClock::make();
  ScopedClock scope(clock);
  bool ran = false;
  DispatchQueue::main()->asyncAfter(1.0, [&] { ran = true; });
  // The manual clock stands still, so the delayed block is never due.
  EXPECT_FALSE(RunLoop::main().runUntil([&] { return ran; }, 0.05));
  // No loop method is called after this, so advance() itself must get the delayed block run.
  clock->advance(1.0);
  EXPECT_TRUE(ran);
}

TEST(RunLoop, RunOnceRunsWhatIsReady) {
  int ran = 0;
  // With nothing queued and no time to wait, it reports that no block ran.
  EXPECT_FALSE(RunLoop::main().runOnce(0));
  DispatchQueue::main()->async([&] { ++ran; });
  DispatchQueue::main()->async([&] { ++ran; });
  EXPECT_TRUE(RunLoop::main().runOnce(0));
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace fnd
