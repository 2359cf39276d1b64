#include "platform/foundation/DispatchWorkItem.h"

namespace fnd {

std::shared_ptr<DispatchWorkItem> DispatchWorkItem::make(std::function<void()> block) {
  return std::make_shared<DispatchWorkItem>(std::move(block));
}

void DispatchWorkItem::perform() {
  std::function<void()> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_.load() || !block_) return;
    block = block_;
  }
  block();
}

void DispatchWorkItem::cancel() {
  std::function<void()> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_.store(true);
  dropped = std::move(block_);
  block_ = nullptr;
}

}  // namespace fnd
