/*
 * Checks the order in which the fair queue runs jobs, how many it runs at once and which it gives
 * up, using promises as gates that hold its threads while further jobs are pushed. A job is called
 * with true when it is to do its work and with false when it is given up. Jobs report through
 * promises or through state under a mutex, and the test's thread waits for them with a time bound,
 * so a job that never reports shows as a failed check.
 */
#include "platform/docdb/server/FairQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svc::server {
namespace {

// A queue of one thread, held until run(), that records the order its jobs ran in.
struct Recorder {
  FairQueue queue{1};
  std::mutex mutex;
  std::vector<std::string> ran;
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();

  // Returns once the gate job occupies the only thread, so that what a test pushes next is all
  // queued before the queue chooses among it. The wait also keeps the local `started` alive until
  // the job, which refers to it, has set it.
  Recorder() {
    std::promise<void> started;
    queue.push("gate", [&](bool) {
      started.set_value();
      opened.wait_for(std::chrono::seconds(10));
    });
    started.get_future().wait_for(std::chrono::seconds(10));
  }
  // A job of `caller` that takes `ms`.
  void push(const std::string& caller, const std::string& name, int ms = 0) {
    // Counts what run() has to wait for; the gate job goes to the queue directly and is left out.
    ++pushed;
    queue.push(caller, [this, name, ms](bool run) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      std::lock_guard lock(mutex);
      ran.push_back(run ? name : "dropped " + name);
      changed.notify_all();
    });
  }
  std::vector<std::string> run() {
    // A promise can be set only once, so run() may be called once per Recorder.
    gate.set_value();
    std::unique_lock lock(mutex);
    // If the time runs out, the jobs recorded so far are returned and the comparison shows how far
    // the queue got.
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran.size() == pushed; });
    return ran;
  }
  std::condition_variable changed;
  size_t pushed = 0;
};

TEST(FairQueue, CallersTakeTurns) {
  struct Case {
    const char* what;
    std::function<void(Recorder&)> pushes;
    std::vector<std::string> order;
  };
  // In the first case each caller gets one job a round: a1 b1 c1, then a2 b2, then a3 a4. In the
  // second, the 35 ms of slow1 count against its caller, so all three quick jobs go before slow2.
  const Case cases[] = {
      {"one caller's many jobs",
       [](Recorder& r) {
         for (int i = 1; i <= 4; ++i) r.push("a", "a" + std::to_string(i));
         r.push("b", "b1");
         r.push("c", "c1");
         r.push("b", "b2");
       },
       {"a1", "b1", "c1", "a2", "b2", "a3", "a4"}},
      {"one caller's costly jobs",
       [](Recorder& r) {
         r.push("slow", "slow1", 35);
         r.push("slow", "slow2", 35);
         for (int i = 1; i <= 3; ++i) r.push("quick", "quick" + std::to_string(i));
       },
       {"slow1", "quick1", "quick2", "quick3", "slow2"}},
  };
  for (const auto& c : cases) {
    Recorder r;
    c.pushes(r);
    EXPECT_EQ(r.run(), c.order) << c.what;
  }
}

// Callers known for costly jobs take at most three quarters of the threads: a quick one still
// runs while they hold them.
TEST(FairQueue, KeepsAQuarterOfItsThreadsForQuickJobs) {
  FairQueue queue(4);
  std::mutex mutex;
  std::condition_variable changed;
  int costlyDone = 0;
  // This first round shows the queue that the four callers are costly, by a job of 30 ms each; the
  // gated jobs further down are pushed under the same names.
  for (int i = 0; i < 4; ++i)
    queue.push("costly" + std::to_string(i), [&](bool) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      std::lock_guard lock(mutex);
      ++costlyDone;
      changed.notify_all();
    });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return costlyDone == 4; }));
  }
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  int holding = 0;
  for (int i = 0; i < 4; ++i)
    queue.push("costly" + std::to_string(i), [&, opened](bool) {
      {
        std::lock_guard lock(mutex);
        ++holding;
        changed.notify_all();
      }
      opened.wait_for(std::chrono::seconds(10));
    });
  {
    // Three take their threads; a fourth, were it let, would have its thread soon after.
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding >= 3; }));
    // The result is ignored on purpose: three holding is the expected outcome, and a fourth would
    // take the last thread and make the check on the quick job fail.
    changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return holding == 4; });
  }
  std::promise<void> quick;
  queue.push("quick", [&](bool) { quick.set_value(); });
  // The bound stays well below the 10 seconds the costly jobs wait at the gate, so the quick job
  // cannot pass just because one of them timed out.
  const auto ran = quick.get_future().wait_for(std::chrono::seconds(2));
  gate.set_value();
  // The queue is declared before the mutex and promises its jobs refer to, so it would be
  // destroyed after them; it is stopped while they still exist.
  queue.stop();
  EXPECT_EQ(ran, std::future_status::ready) << "the quick job waited for the costly ones";
}

// A group's jobs run at most as many at once as each may run beside; the others wait, and a
// job of another group runs meanwhile.
TEST(FairQueue, RunsAGroupsJobsAtMostTheirShareAtOnce) {
  for (const int most : {4, 16}) {
    SCOPED_TRACE(most);
    // Twice as many threads as the group may use: with 16, the 32 threads could take all 32 jobs
    // at once, so only the group's bound holds any back.
    FairQueue queue(2 * most);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int mostSeen = 0;
    int done = 0;
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    auto job = [&](bool) {
      {
        std::lock_guard lock(mutex);
        mostSeen = std::max(mostSeen, ++running);
        changed.notify_all();
      }
      opened.wait_for(std::chrono::seconds(10));
      std::lock_guard lock(mutex);
      --running;
      ++done;
      changed.notify_all();
    };
    for (int caller = 0; caller < 8; ++caller)
      for (int i = 0; i < 4; ++i) queue.push("u" + std::to_string(caller), job, {"10.0.0.1", most});
    {
      std::unique_lock lock(mutex);
      EXPECT_TRUE(
          changed.wait_for(lock, std::chrono::seconds(10), [&] { return running >= most; }));
      // More, were they let, would start soon after.
      changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return running > most; });
      EXPECT_EQ(running, most);
    }
    std::promise<void> other;
    queue.push("other", [&](bool) { other.set_value(); }, {"10.0.0.2", most});
    EXPECT_EQ(other.get_future().wait_for(std::chrono::seconds(2)), std::future_status::ready);
    gate.set_value();
    {
      std::unique_lock lock(mutex);
      EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return done == 32; }));
      // The peak also covers the jobs that started after the gate opened, when places were being
      // freed and taken again quickly.
      EXPECT_EQ(mostSeen, most);
    }
    EXPECT_EQ(queue.mostRunning("10.0.0.1"), most);
    queue.stop();
  }
}

// A job waiting past its time to start is given up, its caller's later ones with it, while the
// running job runs on.
TEST(FairQueue, GivesUpAJobWaitingPastItsTime) {
  FairQueue queue(4);
  std::promise<void> started;
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  // With a bound of 1 this job takes the group's only place, so the next one waits although three
  // threads are idle.
  ASSERT_TRUE(queue.push("a",
                         [&](bool) {
                           started.set_value();
                           opened.wait_for(std::chrono::seconds(10));
                         },
                         {"10.0.0.1", 1, soon}));
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  std::promise<bool> told;
  ASSERT_TRUE(queue.push("b", [&](bool run) { told.set_value(run); }, {"10.0.0.1", 1, soon}));
  auto answer = told.get_future();
  queue.expire(soon - std::chrono::milliseconds(1));
  // These 200 ms run past `soon` on the real clock, so the check also shows that the time given to
  // expire() decides, not the passing of time alone. The next call, with exactly `soon`, is enough
  // to give the job up.
  EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  queue.expire(soon);
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(answer.get());
  gate.set_value();
  queue.stop();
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
  // Stopping happens on another thread so that this one can see the waiting job answered, and then
  // open the gate, while the first job still holds the queue's thread.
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
