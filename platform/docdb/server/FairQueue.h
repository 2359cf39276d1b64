#pragma once

// Jobs of many callers run on a fixed set of threads, the callers taking turns by the time their
// jobs have taken: the next job is the waiting one of the caller that has used least, so one
// caller's costly requests wait behind the others' and a caller with many waiting has one run
// at a time among them. A caller new to the queue starts level with the least of those waiting.
// A quarter of the threads are kept for quick jobs: once the others are busy, only a caller new
// to the queue or whose last job was quick is served, so a quick request never waits for a
// costly one to end. A job may name a group (its client's address) and the most of that group's
// jobs it may run beside: it waits, its caller's later jobs behind it, until fewer run.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace svc::server {

class FairQueue {
 public:
  // A job is told whether it runs (false: the queue stopped before its turn, and it is to give
  // up at once).
  using Job = std::function<void(bool run)>;
  // What a job counts as at the least (so quick jobs take turns), and the step its time is
  // counted in.
  static constexpr auto kQuantum = std::chrono::milliseconds(10);
  // Idle callers are forgotten once this many are known, those idle longer than kIdleKept.
  static constexpr size_t kKeptIdle = 1024;
  static constexpr auto kIdleKept = std::chrono::seconds(10);

  explicit FairQueue(int threads);
  ~FairQueue() { stop(); }
  FairQueue(const FairQueue&) = delete;
  FairQueue& operator=(const FairQueue&) = delete;

  // Where a job may run: while fewer than `most` jobs of `group` run (0: no bound), and by
  // `due`, past which it is given up (see expire()).
  struct Bound {
    std::string group;
    int most = 0;
    std::chrono::steady_clock::time_point due = std::chrono::steady_clock::time_point::max();
  };

  // Queues `job` behind `caller`'s earlier ones; false once stopped (the job is not called).
  bool push(const std::string& caller, Job job, Bound bound);
  bool push(const std::string& caller, Job job);
  // Gives up the jobs whose time to start has passed (each is called with false).
  void expire(std::chrono::steady_clock::time_point now);
  // The most jobs of `group` that have run at once, while the group is known.
  int mostRunning(const std::string& group);
  // Whether `caller`'s last job was quick (so is one not known).
  bool quick(const std::string& caller);
  // Lets running jobs end, gives up the waiting ones, and joins the threads.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;
  struct Group {
    int running = 0;
    int waiting = 0;
    int most = 0;  // the most that ran at once
  };
  struct Waiting {
    Job job;
    Group* group = nullptr;
    int most = 0;
    Clock::time_point due;
  };
  struct Caller {
    std::deque<Waiting> jobs;
    Clock::duration used{};
    // Of callers level, one not served yet goes first, in the order they came, then the one
    // served longest ago.
    std::uint64_t turn = 0;
    std::uint64_t came = 0;
    int running = 0;
    Clock::duration last{};  // what its last job counted as
    Clock::time_point idle;  // since when it has had no job waiting or running
  };

  // Whether a caller's next job may run now.
  bool mayRun(const Caller& caller) const {
    if (caller.jobs.empty()) return false;
    const auto& next = caller.jobs.front();
    return (!next.group || next.most <= 0 || next.group->running < next.most) &&
           (running_ < threadCount_ - threadCount_ / 4 || caller.last <= kQuantum);
  }
  void work();
  void forgetIdle(Clock::time_point now);

  std::mutex mutex_;
  std::condition_variable queued_;
  // Callers with jobs waiting or running, and those idle lately (so a caller sending one
  // costly request at a time is still known by its last).
  std::unordered_map<std::string, Caller> callers_;
  // Those of them with jobs waiting, the only ones a thread looks through for the next job.
  std::unordered_map<std::string, Caller*> waitingCallers_;
  std::unordered_map<std::string, Group> groups_;
  size_t forgetAt_ = kKeptIdle;  // how many known callers make the idle ones forgotten
  size_t waiting_ = 0;
  int running_ = 0;
  int threadCount_ = 1;
  Clock::duration level_{};  // the time used of the caller served last
  std::uint64_t turns_ = 0;
  std::uint64_t arrivals_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace svc::server
