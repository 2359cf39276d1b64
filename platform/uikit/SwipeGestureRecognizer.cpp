/*
 * Measures how far the centroid of the touches has moved since the last touch began, and
 * recognizes the swipe during a move, as soon as distance and direction fit.
 */
#include "platform/uikit/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

// Swipe

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // Too many fingers fail at once, while too few just wait for more.
  if (touches().size() > size_t(numberOfTouchesRequired)) return setState(State::failed);
  start_ = centroid(nullptr);
  startTime_ = event.timestamp;
}

bool SwipeGestureRecognizer::matches() const {
  const cg::Point c = centroid(nullptr);
  const double dx = c.x - start_.x, dy = c.y - start_.y;
  const auto along = [&](double main, double cross) {
    // A move of 60 across and 20 down matches right, as 20 is below 30; with 30 down it does not.
    return main >= minimumDistance && std::abs(cross) < main / 2;
  };
  return ((direction & right) && along(dx, dy)) || ((direction & left) && along(-dx, dy)) ||
         ((direction & down) && along(dy, dx)) || ((direction & up) && along(-dy, dx));
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  if (event.timestamp - startTime_ > maximumDuration) return setState(State::failed);
  if (touches().size() == size_t(numberOfTouchesRequired) && matches()) setState(recognized);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Moves alone can match, so a lifted finger ends the attempt.
  setState(State::failed);
}

}  // namespace ui
