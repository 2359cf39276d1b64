/*
 * Runs or drops a block: perform takes its own reference under the mutex and calls the block
 * unlocked, so cancel can come from another thread or from the block itself.
 */
#include "platform/foundation/DispatchWorkItem.h"

namespace fnd {

std::shared_ptr<DispatchWorkItem> DispatchWorkItem::make(std::function<void()> block) {
  return std::make_shared<DispatchWorkItem>(std::move(block));
}

void DispatchWorkItem::perform() {
  std::shared_ptr<const std::function<void()>> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calling an empty std::function would throw std::bad_function_call.
    if (cancelled_.load() || !block_ || !*block_) return;
    block = block_;
  }
  (*block)();
}

void DispatchWorkItem::cancel() {
  std::shared_ptr<const std::function<void()>> dropped;  // released outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_.store(true);
  dropped = std::move(block_);
}

}  // namespace fnd
