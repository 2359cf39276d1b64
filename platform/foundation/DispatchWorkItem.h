#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace fnd {

// A block that can be cancelled before it runs; a cancelled item does nothing when performed
// or when a queue reaches it.
class DispatchWorkItem {
 public:
  static std::shared_ptr<DispatchWorkItem> make(std::function<void()> block);

  explicit DispatchWorkItem(std::function<void()> block)
      : block_(std::make_shared<const std::function<void()>>(std::move(block))) {}
  DispatchWorkItem(const DispatchWorkItem&) = delete;
  DispatchWorkItem& operator=(const DispatchWorkItem&) = delete;

  void perform();
  // Drops the block (and what it captured); a run already under way finishes.
  void cancel();
  bool isCancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::shared_ptr<const std::function<void()>> block_;  // shared so a run outlives a cancel
};

}  // namespace fnd
