#include "platform/docdb/server/FairQueue.h"

#include <algorithm>
#include <tuple>

namespace svc::server {

FairQueue::FairQueue(int threads) : threadCount_(std::max(1, threads)) {
  for (int i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { work(); });
}

bool FairQueue::push(const std::string& caller, Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    if (callers_.size() >= forgetAt_) forgetIdle(Clock::now());
    const auto [it, fresh] = callers_.try_emplace(caller);
    auto& c = it->second;
    if (fresh) c.came = ++arrivals_;
    // One idle a while banks no time: it comes back level with the others at the least.
    if (c.jobs.empty() && c.running == 0) c.used = std::max(c.used, level_);
    if (c.jobs.empty()) waitingCallers_.emplace(caller, &c);
    c.jobs.push_back(std::move(job));
    ++waiting_;
  }
  queued_.notify_one();
  return true;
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
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
    for (auto& [name, caller] : callers_) {
      for (auto& job : caller.jobs) abandoned.push_back(std::move(job));
      caller.jobs.clear();
    }
    waitingCallers_.clear();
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
  forgetAt_ = std::max(kKeptIdle, 2 * callers_.size());
}

void FairQueue::work() {
  for (;;) {
    Job job;
    std::string name;
    {
      std::unique_lock lock(mutex_);
      auto next = waitingCallers_.end();
      auto order = [](const Caller& c) { return std::tie(c.used, c.turn, c.came); };
      queued_.wait(lock, [&] {
        if (stopping_ && waiting_ == 0) return true;
        next = waitingCallers_.end();
        for (auto it = waitingCallers_.begin(); it != waitingCallers_.end(); ++it)
          if (mayRun(*it->second) &&
              (next == waitingCallers_.end() || order(*it->second) < order(*next->second)))
            next = it;
        return next != waitingCallers_.end();
      });
      if (next == waitingCallers_.end()) return;
      name = next->first;
      auto& caller = *next->second;
      job = std::move(caller.jobs.front());
      caller.jobs.pop_front();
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
      auto& caller = callers_[name];
      caller.last = (took / kQuantum + 1) * kQuantum;
      caller.used += caller.last;
      --running_;
      if (--caller.running == 0 && caller.jobs.empty()) caller.idle = Clock::now();
    }
    // No other thread is woken: the one place freed is this thread's, which looks for the next
    // job itself.
  }
}

}  // namespace svc::server
