#include "platform/docdb/server/FairQueue.h"

#include <algorithm>
#include <tuple>

namespace svc::server {

FairQueue::FairQueue(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { work(); });
}

bool FairQueue::push(const std::string& caller, Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    const auto [it, fresh] = callers_.try_emplace(caller);
    if (fresh) {
      it->second.used = level_;
      it->second.came = ++arrivals_;
    }
    it->second.jobs.push_back(std::move(job));
    ++waiting_;
  }
  queued_.notify_one();
  return true;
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
    waiting_ = 0;
  }
  queued_.notify_all();
  for (auto& job : abandoned) job(false);
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void FairQueue::work() {
  for (;;) {
    Job job;
    std::string name;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || waiting_ > 0; });
      if (waiting_ == 0) return;
      auto next = callers_.end();
      auto order = [](const Caller& c) { return std::tie(c.used, c.turn, c.came); };
      for (auto it = callers_.begin(); it != callers_.end(); ++it)
        if (!it->second.jobs.empty() &&
            (next == callers_.end() || order(it->second) < order(next->second)))
          next = it;
      name = next->first;
      auto& caller = next->second;
      job = std::move(caller.jobs.front());
      caller.jobs.pop_front();
      --waiting_;
      ++caller.running;
      caller.turn = ++turns_;
      level_ = std::max(level_, caller.used);
    }
    const auto started = Clock::now();
    job(true);
    const auto took = Clock::now() - started;
    std::lock_guard lock(mutex_);
    auto& caller = callers_[name];
    caller.used += (took / kQuantum + 1) * kQuantum;
    if (--caller.running == 0 && caller.jobs.empty()) callers_.erase(name);
  }
}

}  // namespace svc::server
