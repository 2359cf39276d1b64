#include "platform/coreimage/TilePool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Thread.h"

namespace ci {

namespace {

struct Job {
  const std::function<void(int)>* fn = nullptr;
  int count = 0;
  int maxHelpers = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  int helpers = 0;  // guarded by the pool mutex
  std::mutex m;
  std::condition_variable finished;
  std::exception_ptr error;  // guarded by m

  // Takes indices until none are left; returns after the last one it ran.
  void work() {
    for (;;) {
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        (*fn)(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!error) error = std::current_exception();
      }
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
        std::lock_guard<std::mutex> lock(m);
        finished.notify_all();
      }
    }
  }
};

}  // namespace

struct TilePool::Impl {
  std::mutex m;
  std::condition_variable wake;
  std::deque<std::shared_ptr<Job>> jobs;
  std::vector<std::thread> threads;
  bool stopping = false;

  void loop() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !jobs.empty(); });
      if (stopping) return;
      std::shared_ptr<Job> job;
      for (auto it = jobs.begin(); it != jobs.end();) {
        Job& j = **it;
        if (j.next.load(std::memory_order_relaxed) >= j.count) {
          it = jobs.erase(it);
          continue;
        }
        if (j.helpers < j.maxHelpers) {
          ++j.helpers;
          job = *it;
          break;
        }
        ++it;
      }
      if (!job) {
        // Every queued job has all the helpers it may have; wait for the next change.
        wake.wait(lock);
        continue;
      }
      lock.unlock();
      job->work();
      lock.lock();
    }
  }
};

TilePool::TilePool() : impl_(new Impl) {
  const int n = fnd::Thread::activeProcessorCount();
  for (int i = 0; i < n - 1; ++i) impl_->threads.emplace_back([this] { impl_->loop(); });
}

TilePool::~TilePool() {
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  for (auto& t : impl_->threads) t.join();
  delete impl_;
}

TilePool& TilePool::shared() {
  // Never destroyed: a background render may still be running on a worker thread at exit.
  static TilePool* const pool = new TilePool;
  return *pool;
}

int TilePool::workerCount() const { return static_cast<int>(impl_->threads.size()) + 1; }

void TilePool::run(int count, int threads, const std::function<void(int)>& fn) {
  if (count <= 0) return;
  const int limit = threads <= 0 ? workerCount() : std::min(threads, workerCount());
  if (count == 1 || limit == 1) {
    for (int i = 0; i < count; ++i) fn(i);
    return;
  }
  auto job = std::make_shared<Job>();
  job->fn = &fn;
  job->count = count;
  job->maxHelpers = std::min(limit, count) - 1;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->jobs.push_back(job);
  }
  impl_->wake.notify_all();
  job->work();
  {
    std::unique_lock<std::mutex> lock(job->m);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) >= count; });
  }
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    auto it = std::find(impl_->jobs.begin(), impl_->jobs.end(), job);
    if (it != impl_->jobs.end()) impl_->jobs.erase(it);
  }
  impl_->wake.notify_all();
  // The error leaves the job here, so the exception is released on this thread however long a
  // helper still holds the job.
  std::exception_ptr error;
  {
    std::lock_guard<std::mutex> lock(job->m);
    error = std::move(job->error);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace ci
