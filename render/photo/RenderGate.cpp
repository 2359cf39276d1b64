/*
 * Limits concurrent renders with two counting semaphores, one for all renders and one for
 * thumbnails. enter() takes the slots and returns a Pass, whose destruction or reassignment hands
 * them back through leave(). The atomic counters only report; the semaphores do the limiting.
 */
#include "render/photo/RenderGate.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/DispatchSemaphore.h"

namespace mirvok {
namespace {

// Counted per thread, not per gate, so a pass has to be released on the thread that entered.
thread_local int tPassesHeld = 0;

}  // namespace

RenderGate& RenderGate::shared() {
  // Never destroyed: renders on worker threads may still give passes back while the process exits.
  static auto* gate = new RenderGate(kLimit, kThumbnailLimit);
  return *gate;
}

// Limits are forced into range: (0, 5) becomes 1 and 1. limit_ is declared first, so it is ready
// when the thumbnail limit is clamped to it.
RenderGate::RenderGate(int limit, int thumbnailLimit)
    : limit_(std::max(1, limit)),
      thumbnailLimit_(std::clamp(thumbnailLimit, 1, limit_)),
      all_(std::make_unique<fnd::DispatchSemaphore>(limit_)),
      thumbnails_(std::make_unique<fnd::DispatchSemaphore>(thumbnailLimit_)) {}

RenderGate::~RenderGate() = default;

RenderGate::Pass RenderGate::enter(Kind kind) {
  if (tPassesHeld > 0) return Pass();
  ++waiting_;
  // Always in this order, so two kinds waiting at once cannot hold each other up.
  if (kind == Kind::thumbnail) thumbnails_->wait();
  all_->wait();
  --waiting_;
  ++running_;
  if (kind == Kind::thumbnail) {
    const int now = ++runningThumbnails_;
    // A failed exchange reloads `most`, so the loop ends once this count is stored or a higher one
    // is found.
    for (int most = mostRunningThumbnails_.load(); now > most;)
      if (mostRunningThumbnails_.compare_exchange_weak(most, now)) break;
  }
  ++tPassesHeld;
  return Pass(this, kind);
}

void RenderGate::leave(Kind kind) {
  --tPassesHeld;
  if (kind == Kind::thumbnail) --runningThumbnails_;
  --running_;
  all_->signal();
  if (kind == Kind::thumbnail) thumbnails_->signal();
}

RenderGate::Pass::Pass(Pass&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), kind_(other.kind_) {}

RenderGate::Pass& RenderGate::Pass::operator=(Pass&& other) noexcept {
  if (this != &other) {
    release();
    gate_ = std::exchange(other.gate_, nullptr);
    kind_ = other.kind_;
  }
  return *this;
}

RenderGate::Pass::~Pass() { release(); }

void RenderGate::Pass::release() {
  if (auto* gate = std::exchange(gate_, nullptr)) gate->leave(kind_);
}

}  // namespace mirvok
