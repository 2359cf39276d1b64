/*
 * Keeps a count of permits under one mutex: signal adds one, and both forms of wait block until
 * the count is above zero and then take one. Each wait enters a BlockingScope of the worker pool
 * before it can block.
 */
#include "platform/foundation/DispatchSemaphore.h"

#include <chrono>

#include "platform/foundation/WorkerPool.h"

namespace fnd {

std::shared_ptr<DispatchSemaphore> DispatchSemaphore::make(int64_t value) {
  return std::make_shared<DispatchSemaphore>(value);
}

DispatchSemaphore::DispatchSemaphore(int64_t value) : value_(value) {
  if (value < 0) detail::fatalMisuse("DispatchSemaphore made with a negative value");
}

bool DispatchSemaphore::signal() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++value_;
  if (waiters_ == 0) return false;
  available_.notify_one();  // under the lock: a woken waiter may destroy the semaphore at once
  return true;
}

void DispatchSemaphore::wait() {
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiters_;
  // The condition is checked again after each wakeup, because wakeups can be spurious and another
  // thread may have taken the permit first.
  available_.wait(lock, [&] { return value_ > 0; });
  --waiters_;
  --value_;
}

DispatchTimeoutResult DispatchSemaphore::wait(double timeoutSeconds) {
  detail::WorkerPool::BlockingScope blocking;
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiters_;
  // A zero, negative or NaN timeout becomes 0, which takes a permit if there is one and otherwise
  // gives up at once.
  bool got = available_.wait_for(
      lock, std::chrono::duration<double>(timeoutSeconds > 0 ? timeoutSeconds : 0),
      [&] { return value_ > 0; });
  --waiters_;
  if (!got) return DispatchTimeoutResult::timedOut;
  --value_;
  return DispatchTimeoutResult::success;
}

}  // namespace fnd
