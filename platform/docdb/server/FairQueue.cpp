/*
 * Runs queued jobs on worker threads, choosing each time among the callers with jobs waiting.
 * push() files a job under its caller and wakes a thread; work() picks a job, runs it with the
 * lock released, then charges its time to the caller, which settles that caller's place in later
 * choices. expire() and stop() take jobs out unrun and call them with false. The counts, maps and
 * per-caller times are shared under mutex_.
 */
#include "platform/docdb/server/FairQueue.h"

#include <algorithm>
#include <tuple>

namespace svc::server {

FairQueue::FairQueue(int threads) : threadCount_(std::max(1, threads)) {
  // Threads start here, after every member is initialised; they read threadCount_, not threads_,
  // which is still growing.
  for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { work(); });
}

bool FairQueue::push(const std::string& caller, Job job, Bound bound) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (callers_.size() >= forgetAt_) forgetIdle(Clock::now());
    // The pointer outlives later insertions, since unordered_map does not move its elements when
    // it rehashes.
    Group* group = bound.group.empty() ? nullptr : &groups_[bound.group];
    if (group) ++group->waiting;
    const auto [it, fresh] = callers_.try_emplace(caller);
    auto& c = it->second;
    if (fresh) c.came = ++arrivals_;
    // One idle a while banks no time: it comes back level with the others at the least.
    if (c.jobs.empty() && c.running == 0) c.used = std::max(c.used, level_);
    if (c.jobs.empty()) waitingCallers_.emplace(caller, &c);
    c.jobs.push_back({std::move(job), group, bound.most, bound.due});
    ++waiting_;
  }
  queued_.notify_one();
  return true;
}

bool FairQueue::push(const std::string& caller, Job job) {
  return push(caller, std::move(job), Bound{});
}

void FairQueue::expire(Clock::time_point now) {
  std::vector<Job> late;
  {
    std::lock_guard lock(mutex_);
    for (auto it = waitingCallers_.begin(); it != waitingCallers_.end();) {
      auto& jobs = it->second->jobs;
      // A caller's jobs wait in the order they came, each as long as the others.
      while (!jobs.empty() && jobs.front().due <= now) {
        if (jobs.front().group) --jobs.front().group->waiting;
        late.push_back(std::move(jobs.front().job));
        jobs.pop_front();
        --waiting_;
      }
      if (jobs.empty()) {
        it->second->idle = now;
        it = waitingCallers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Called with the lock released, as mutex_ is not recursive and a job may call back into the
  // queue.
  for (auto& job : late) job(false);
}

int FairQueue::mostRunning(const std::string& group) {
  std::lock_guard lock(mutex_);
  const auto it = groups_.find(group);
  return it == groups_.end() ? 0 : it->second.most;
}

bool FairQueue::quick(const std::string& caller) {
  std::lock_guard lock(mutex_);
  const auto it = callers_.find(caller);
  return it == callers_.end() || it->second.last <= kQuantum;
}

void FairQueue::stop() {
  std::vector<Job> abandoned;
  {
    std::lock_guard lock(mutex_);
    // A repeated call, such as the destructor's after an explicit stop(), finds nothing left to
    // join.
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
    for (auto& [name, caller] : callers_) {
      for (auto& waiting : caller.jobs) abandoned.push_back(std::move(waiting.job));
      caller.jobs.clear();
    }
    waitingCallers_.clear();
    // Only the waiting counts are reset; jobs still running lower the running counts themselves in
    // work().
    for (auto& [name, group] : groups_) group.waiting = 0;
    waiting_ = 0;
  }
  queued_.notify_all();
  for (auto& job : abandoned) job(false);
  for (auto& t : threads_) t.join();
  threads_.clear();
}

// Looked through again only once as many more are known, so callers all active lately are
// not looked through at every push.
void FairQueue::forgetIdle(Clock::time_point now) {
  for (auto it = callers_.begin(); it != callers_.end();) {
    const auto& c = it->second;
    if (c.jobs.empty() && c.running == 0 && now - c.idle > kIdleKept)
      it = callers_.erase(it);
    else
      ++it;
  }
  // Queued jobs and work() hold raw pointers to groups, so one is erased only when both its counts
  // are zero.
  for (auto it = groups_.begin(); it != groups_.end();)
    it = it->second.running == 0 && it->second.waiting == 0 ? groups_.erase(it) : std::next(it);
  // With 1500 callers left the next look is at 3000; with 200 left it is at 1024.
  forgetAt_ = std::max(kKeptIdle, 2 * callers_.size());
}

void FairQueue::work() {
  for (;;) {
    Job job;
    std::string name;
    Group* group = nullptr;
    {
      std::unique_lock lock(mutex_);
      auto next = waitingCallers_.end();
      auto order = [](const Caller& c) { return std::tie(c.used, c.turn, c.came); };
      queued_.wait(lock, [&] {
        if (stopping_ && waiting_ == 0) return true;
        // Reset on each check, because the lock is released while waiting and other threads may
        // have erased the entry found before.
        next = waitingCallers_.end();
        // With 8 threads, once 6 jobs run, mayRun() passes only callers whose last job counted 10
        // ms or less; below 4 threads the quarter rounds to none.
        for (auto it = waitingCallers_.begin(); it != waitingCallers_.end(); ++it)
          if (mayRun(*it->second) &&
              (next == waitingCallers_.end() || order(*it->second) < order(*next->second)))
            next = it;
        return next != waitingCallers_.end();
      });
      // Reached only when stopping with nothing waiting, which ends the thread.
      if (next == waitingCallers_.end()) return;
      name = next->first;
      auto& caller = *next->second;
      auto& front = caller.jobs.front();
      job = std::move(front.job);
      group = front.group;
      caller.jobs.pop_front();
      if (group) {
        --group->waiting;
        group->most = std::max(group->most, ++group->running);
      }
      if (caller.jobs.empty()) waitingCallers_.erase(next);
      --waiting_;
      ++running_;
      ++caller.running;
      caller.turn = ++turns_;
      level_ = std::max(level_, caller.used);
    }
    const auto started = Clock::now();
    job(true);
    const auto took = Clock::now() - started;
    {
      std::lock_guard lock(mutex_);
      // Looked up again by name; the entry is still there because forgetIdle() keeps callers with
      // a job running.
      auto& caller = callers_[name];
      // Whole steps, plus one: 3 ms counts as 10 and is quick, 25 ms counts as 30.
      caller.last = (took / kQuantum + 1) * kQuantum;
      caller.used += caller.last;
      --running_;
      if (group) --group->running;
      if (--caller.running == 0 && caller.jobs.empty()) caller.idle = Clock::now();
    }
    // No other thread is woken: the one place freed is this thread's, which looks for the next
    // job itself.
  }
}

}  // namespace svc::server
