#include "platform/foundation/DispatchGroup.h"

#include <chrono>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/WorkerPool.h"

namespace fnd {

std::shared_ptr<DispatchGroup> DispatchGroup::make() { return std::make_shared<DispatchGroup>(); }

void DispatchGroup::enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
}

void DispatchGroup::leave() {
  decltype(notifies_) ready;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) detail::fatalMisuse("DispatchGroup::leave without a matching enter");
    if (--count_ > 0) return;
    ready.swap(notifies_);
    empty_.notify_all();  // under the lock: a woken waiter may destroy the group at once
  }
  for (auto& [queue, work] : ready) queue->async(std::move(work));
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue,
                           std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0) {
      notifies_.emplace_back(queue, std::move(work));
      return;
    }
  }
  queue->async(std::move(work));
}

void DispatchGroup::wait() {
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  empty_.wait(lock, [&] { return count_ == 0; });
}

DispatchTimeoutResult DispatchGroup::wait(double timeoutSeconds) {
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  bool done =
      empty_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0),
                      [&] { return count_ == 0; });
  return done ? DispatchTimeoutResult::success : DispatchTimeoutResult::timedOut;
}

}  // namespace fnd
