#pragma once

#include <mutex>
#include <utility>

namespace fnd {

// A plain mutual-exclusion lock; it meets BasicLockable, so std::lock_guard works with it.
class Lock {
 public:
  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  bool tryLock() { return mutex_.try_lock(); }

  template <class F>
  decltype(auto) withLock(F&& f) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(f)();
  }

 private:
  std::mutex mutex_;
};

}  // namespace fnd
