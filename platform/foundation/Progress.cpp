/*
 * Counts finished units and passes each change to observers, and carries a one-time cancellation.
 * One mutex guards all the state, but handlers are called after it is released, so they may call
 * back into the same object.
 */
#include "platform/foundation/Progress.h"

#include <vector>

namespace fnd {

std::shared_ptr<Progress> Progress::make(int64_t totalUnitCount) {
  return std::shared_ptr<Progress>(new Progress(totalUnitCount));
}

int64_t Progress::totalUnitCount() const {
  std::lock_guard lock(mutex_);
  return total_;
}

int64_t Progress::completedUnitCount() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

double Progress::fractionCompleted() const {
  std::lock_guard lock(mutex_);
  return total_ > 0 ? double(completed_) / double(total_) : 0.0;
}

void Progress::setCompletedUnitCount(int64_t count) {
  std::vector<std::shared_ptr<std::function<void(double)>>> observers;
  double fraction = 0;
  {
    std::lock_guard lock(mutex_);
    if (count == completed_) return;
    completed_ = count;
    fraction = total_ > 0 ? double(completed_) / double(total_) : 0.0;
    // Copying the shared pointers keeps each handler alive during its call, even if its
    // observation is invalidated meanwhile; a handler already copied still runs.
    for (auto& [token, handler] : observers_) observers.push_back(handler);
  }
  for (auto& handler : observers) (*handler)(fraction);
}

void Progress::cancel() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    // Moving the handler out also releases it, and what it captured, after this one call.
    handler = std::move(cancellationHandler_);
  }
  if (handler) handler();
}

bool Progress::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void Progress::setCancellationHandler(std::function<void()> handler) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock as cancel(), so a handler is either stored for the cancel to
    // take or run here, never both.
    if (!cancelled_) {
      cancellationHandler_ = std::move(handler);
      return;
    }
  }
  if (handler) handler();
}

std::shared_ptr<Progress::Observation> Progress::observeFractionCompleted(
    std::function<void(double)> handler) {
  auto observation = std::make_shared<Observation>();
  std::lock_guard lock(mutex_);
  // Weak, so that an observation does not keep the progress alive; invalidate() does nothing once
  // the progress is gone or a second time.
  observation->progress_ = weak_from_this();
  observation->token_ = nextToken_++;
  observers_[observation->token_] =
      std::make_shared<std::function<void(double)>>(std::move(handler));
  return observation;
}

void Progress::removeObserver(uint64_t token) {
  std::lock_guard lock(mutex_);
  observers_.erase(token);
}

void Progress::Observation::invalidate() {
  if (auto progress = progress_.lock()) progress->removeObserver(token_);
  progress_.reset();
}

}  // namespace fnd
