/*
 * Recognizes a press by racing a one-shot timer against finger movement and lifting. The timer is
 * armed when exactly the required number of touches is down, and its firing moves the state from
 * possible to began. Moving too far or lifting first cancels it and fails the gesture; once
 * active, the same events report changed and ended instead.
 */
#include "platform/uikit/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/Timing.h"

namespace ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<LongPressGestureRecognizer>(new LongPressGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
  if (timer_) timing::cancel(timer_);
  timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (isActive()) return;
  cancelTimer();
  // With two fingers required, the first only waits, the second arms the timer and a third fails
  // the gesture.
  if (touches().size() != size_t(numberOfTouchesRequired)) {
    if (touches().size() > size_t(numberOfTouchesRequired)) setState(State::failed);
    return;
  }
  start_ = centroid(nullptr);
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  // The callback holds no ownership, so a pending timer does not keep the recognizer alive; `this`
  // is touched only while `self` holds it.
  timer_ = timing::after(minimumPressDuration, [weak, this] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared first, as a fired timer must not be cancelled later.
    timer_ = 0;
    if (state() == State::possible) setState(State::began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (isActive()) return setState(State::changed);
  const cg::Point p = centroid(nullptr);
  // Straight-line distance from the starting centroid: by default 6 across and 8 down gives
  // exactly 10 and still passes.
  if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) {
    cancelTimer();
    setState(State::failed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  cancelTimer();
  setState(isActive() ? State::ended : State::failed);
}

void LongPressGestureRecognizer::reset() { cancelTimer(); }

}  // namespace ui
