#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/foundation/DispatchTime.h"

namespace fnd {

// A counting semaphore.
class DispatchSemaphore {
 public:
  // A negative value stops the process.
  static std::shared_ptr<DispatchSemaphore> make(int64_t value);

  explicit DispatchSemaphore(int64_t value);
  DispatchSemaphore(const DispatchSemaphore&) = delete;
  DispatchSemaphore& operator=(const DispatchSemaphore&) = delete;

  // Returns whether a waiting thread was woken.
  bool signal();
  void wait();
  // The timeout is real time, in seconds.
  [[nodiscard]] DispatchTimeoutResult wait(double timeoutSeconds);

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  int64_t value_;
  int64_t waiters_ = 0;
};

}  // namespace fnd
