#pragma once

// Jobs of many callers run on a fixed set of threads, the callers taking turns (round robin):
// a caller with many jobs waiting waits behind each other caller's next one, so one caller's
// costly requests cannot keep the others' waiting.

#include <condition_variable>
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

  explicit FairQueue(int threads);
  ~FairQueue() { stop(); }
  FairQueue(const FairQueue&) = delete;
  FairQueue& operator=(const FairQueue&) = delete;

  // Queues `job` behind `caller`'s earlier ones; false once stopped (the job is not called).
  bool push(const std::string& caller, Job job);
  // Lets running jobs end, gives up the waiting ones, and joins the threads.
  void stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::unordered_map<std::string, std::deque<Job>> waiting_;
  std::deque<std::string> turns_;  // callers with jobs waiting, in the order of their turns
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace svc::server
