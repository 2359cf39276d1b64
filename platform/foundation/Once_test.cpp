/*
 * Checks that a once-guarded block runs a single time under racing threads, under competing
 * callers that share the guard, and after a first attempt that threw.
 */
#include "platform/foundation/Once.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fnd {
namespace {

TEST(Once, RacingCallersRunTheBlockOnceAndAllSeeItsResult) {
  Once once;
  std::atomic<int> runs{0};
  int value = 0;  // written inside the once block, read by every caller afterwards
  // A thread that came back without seeing the result would leave a value other than 42 in its own
  // slot.
  std::vector<int> seen(8, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      once([&] {
        runs.fetch_add(1);
        value = 42;
      });
      // Reading the plain int is no data race: call_once orders the block that ran before the
      // return of each caller.
      seen[t] = value;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs.load(), 1);
  for (int v : seen) EXPECT_EQ(v, 42);
  EXPECT_TRUE(once.hasRun());
}

TEST(Once, SharedOnceOnlyStepRacingATimeout) {
  // A completion and a timeout share one step; whichever comes first wins.
  auto once = std::make_shared<Once>();
  std::vector<std::string> log;
  auto finish = [once, &log](std::string why) { (*once)([&] { log.push_back(why); }); };
  finish("completion");
  finish("timeout");
  EXPECT_EQ(log, std::vector<std::string>{"completion"});
}

TEST(Once, ABlockThatThrowsCountsAsNotRun) {
  Once once;
  EXPECT_THROW(once([] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_FALSE(once.hasRun());
  int runs = 0;
  // The throw left the flag open, so this call runs the block and the next one does nothing.
  once([&] { ++runs; });
  once([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace fnd
