#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchTime.h"

namespace fnd {

class DispatchQueue;

// Counts outstanding work; notify blocks run once the count is back to zero.
class DispatchGroup {
 public:
  static std::shared_ptr<DispatchGroup> make();

  DispatchGroup() = default;
  DispatchGroup(const DispatchGroup&) = delete;
  DispatchGroup& operator=(const DispatchGroup&) = delete;

  void enter();
  // A leave without a matching enter stops the process.
  void leave();

  // Queues `work` on `queue` when the group is (or next becomes) empty.
  void notify(const std::shared_ptr<DispatchQueue>& queue, std::function<void()> work);

  // Waits for the group to empty; the timeout is real time, in seconds.
  void wait();
  [[nodiscard]] DispatchTimeoutResult wait(double timeoutSeconds);

 private:
  std::mutex mutex_;
  std::condition_variable empty_;
  int64_t count_ = 0;
  std::vector<std::pair<std::shared_ptr<DispatchQueue>, std::function<void()>>> notifies_;
};

}  // namespace fnd
