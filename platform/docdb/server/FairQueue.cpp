#include "platform/docdb/server/FairQueue.h"

#include <algorithm>

namespace svc::server {

FairQueue::FairQueue(int threads) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { work(); });
}

bool FairQueue::push(const std::string& caller, Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    auto& jobs = waiting_[caller];
    if (jobs.empty()) turns_.push_back(caller);
    jobs.push_back(std::move(job));
  }
  queued_.notify_one();
  return true;
}

void FairQueue::stop() {
  std::unordered_map<std::string, std::deque<Job>> abandoned;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
    abandoned.swap(waiting_);
    turns_.clear();
  }
  queued_.notify_all();
  for (auto& [caller, jobs] : abandoned)
    for (auto& job : jobs) job(false);
  for (auto& t : threads_) t.join();
  threads_.clear();
}

void FairQueue::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !turns_.empty(); });
      if (turns_.empty()) return;
      const std::string caller = std::move(turns_.front());
      turns_.pop_front();
      auto it = waiting_.find(caller);
      job = std::move(it->second.front());
      it->second.pop_front();
      if (it->second.empty())
        waiting_.erase(it);
      else
        turns_.push_back(caller);
    }
    job(true);
  }
}

}  // namespace svc::server
