#pragma once

#include <atomic>
#include <mutex>
#include <utility>

namespace fnd {

// Runs a block at most once, however many threads call it at the same time; the others wait for
// the first to finish, and later calls do nothing. A block that throws counts as not run.
// Lazily made process-wide values can simply be function-local statics.
class Once {
 public:
  template <class F>
  void operator()(F&& f) {
    std::call_once(flag_, [&] {
      std::forward<F>(f)();
      ran_.store(true);
    });
  }
  bool hasRun() const { return ran_.load(); }

 private:
  std::once_flag flag_;
  std::atomic<bool> ran_{false};
};

}  // namespace fnd
