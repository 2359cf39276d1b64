#pragma once

#include <memory>
#include <mutex>

#include "camera/CapturePipeline.h"

namespace mirvok {

// The one place the camera's snapshot lives: written on the main thread, read from any queue.
class CaptureSnapshotSlot {
 public:
  std::shared_ptr<const CaptureSnapshot> get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  void set(CaptureSnapshot snapshot) {
    auto next = std::make_shared<const CaptureSnapshot>(std::move(snapshot));
    std::lock_guard lock(mutex_);
    current_ = std::move(next);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const CaptureSnapshot> current_ = std::make_shared<const CaptureSnapshot>();
};

}  // namespace mirvok
