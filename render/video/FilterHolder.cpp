/*
 * Keeps frame settings as an unchanging shared snapshot and publishes each change as a new copy,
 * so a reader's snapshot stays the same while it works.
 */
#include "render/video/FilterHolder.h"

namespace mirvok {

std::shared_ptr<FilterHolder> FilterHolder::make(FrameSettings initial) {
  return std::shared_ptr<FilterHolder>(new FilterHolder(std::move(initial)));
}

FilterHolder::FilterHolder(FrameSettings initial)
    : settings_(std::make_shared<const FrameSettings>(std::move(initial))) {}

std::shared_ptr<const FrameSettings> FilterHolder::snapshot() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void FilterHolder::update(const std::function<void(FrameSettings&)>& change) {
  // Held from copy to swap, so simultaneous updates can't overwrite each other.
  std::lock_guard writer(writers_);
  auto next = std::make_shared<FrameSettings>(*snapshot());
  change(*next);
  std::lock_guard lock(mutex_);
  settings_ = std::move(next);
}

}  // namespace mirvok
