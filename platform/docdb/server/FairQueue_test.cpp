#include "platform/docdb/server/FairQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc::server {
namespace {

TEST(FairQueue, CallersTakeTurns) {
  FairQueue queue(1);
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  std::mutex mutex;
  std::vector<std::string> ran;
  std::promise<void> done;
  ASSERT_TRUE(queue.push("gate", [&](bool) { opened.wait_for(std::chrono::seconds(10)); }));
  auto job = [&](std::string name, bool last = false) {
    return [&, name, last](bool run) {
      std::lock_guard lock(mutex);
      ran.push_back(run ? name : "dropped " + name);
      if (last) done.set_value();
    };
  };
  // A queues much, then B and C one each, while the one thread is busy.
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(queue.push("a", job("a" + std::to_string(i), i == 4)));
  ASSERT_TRUE(queue.push("b", job("b1")));
  ASSERT_TRUE(queue.push("c", job("c1")));
  ASSERT_TRUE(queue.push("b", job("b2")));
  gate.set_value();
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  queue.stop();
  const std::vector<std::string> turns = {"a1", "b1", "c1", "a2", "b2", "a3", "a4"};
  EXPECT_EQ(ran, turns);
}

TEST(FairQueue, GivesUpWhatWaitsWhenStopped) {
  FairQueue queue(1);
  std::promise<void> started;
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  ASSERT_TRUE(queue.push("a", [&](bool) {
    started.set_value();
    opened.wait_for(std::chrono::seconds(10));
  }));
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::promise<bool> told;
  ASSERT_TRUE(queue.push("b", [&](bool run) { told.set_value(run); }));
  std::thread stopper([&] { queue.stop(); });
  // The waiting job is told at once, while the running one is still let run.
  auto answer = told.get_future();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(answer.get());
  gate.set_value();
  stopper.join();
  EXPECT_FALSE(queue.push("c", [](bool) {}));
}

}  // namespace
}  // namespace svc::server
