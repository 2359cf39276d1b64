/*
 * Recognizes a tap, or several in a row, by counting fingers and lifts. Each completed tap either
 * finishes the gesture or starts a timer that fails it unless a new touch cancels the timer first.
 */
#include "platform/uikit/TapGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/Timing.h"

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

TapGestureRecognizer::~TapGestureRecognizer() { cancelTimer(); }

void TapGestureRecognizer::cancelTimer() {
  if (timer_) timing::cancel(timer_);
  timer_ = 0;
}

void TapGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  cancelTimer();
  if (touches().size() > size_t(numberOfTouchesRequired)) return setState(State::failed);
  maxTouches_ = std::max(maxTouches_, touches().size());
  start_ = centroid(nullptr);
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  const cg::Point p = centroid(nullptr);
  if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement) setState(State::failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
  if (ended.size() < touches().size()) return;  // fingers still down
  // Fingers may land and lift one by one, so the largest number seen during the tap is what
  // counts.
  if (maxTouches_ != size_t(numberOfTouchesRequired)) return setState(State::failed);
  maxTouches_ = 0;
  if (++taps_ >= numberOfTapsRequired) return setState(recognized);
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = timing::after(maximumTapInterval, [weak, this] {
    auto self = weak.lock();
    if (!self) return;
    // The timer has already fired; clearing its id first keeps a later cancelTimer() from
    // cancelling a spent one.
    timer_ = 0;
    setState(State::failed);
  });
}

void TapGestureRecognizer::reset() {
  cancelTimer();
  taps_ = 0;
  maxTouches_ = 0;
}

}  // namespace ui
