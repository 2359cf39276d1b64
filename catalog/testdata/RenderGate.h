#pragma once

// Holds test renders on their queues until opened.

#include <condition_variable>
#include <mutex>

namespace mirvok::testing {

class RenderGate {
 public:
  void open() { set(true); }
  void close() { set(false); }
  void set(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }
  // Blocks the calling render while closed.
  void pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
};

}  // namespace mirvok::testing
