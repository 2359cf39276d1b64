/*
 * Reports how far two fingers have spread as a ratio to their distance when the second one landed.
 * Fingers 100 apart that move to 150 give a scale of 1.5. The gesture begins at the first change
 * of that ratio and finishes as soon as a finger is lifted.
 */
#include "platform/uikit/PinchGestureRecognizer.h"

#include <cmath>

namespace ui {

// Pinch

std::shared_ptr<PinchGestureRecognizer> PinchGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<PinchGestureRecognizer>(new PinchGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

double PinchGestureRecognizer::distance() const {
  // Needs at least two touches; callers check first.
  const cg::Point a = touches()[0]->location(nullptr), b = touches()[1]->location(nullptr);
  return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double s) {
  // Keep the live ratio consistent: the new scale applies to the current distance.
  if (touches().size() >= 2 && s != 0) startDistance_ = distance() / s;
  scale_ = s;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  // A further finger leaves the starting distance as it is.
  if (touches().size() > 2) return;
  if (touches().size() == 2) {
    startDistance_ = distance();
    lastTime_ = event.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  // A starting distance of 0 cannot be divided by.
  if (touches().size() < 2 || startDistance_ <= 0) return;
  const double s = distance() / startDistance_;
  const double dt = event.timestamp - lastTime_;
  // Change of scale per second, worked out before scale_ is overwritten.
  velocity_ = dt > 0 ? (s - scale_) / dt : 0;
  lastTime_ = event.timestamp;
  if (s == scale_ && !isActive()) return;
  scale_ = s;
  setState(isActive() ? State::changed : State::began);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  setState(isActive() ? State::ended : State::failed);
}

void PinchGestureRecognizer::reset() { startDistance_ = 0, scale_ = 1, velocity_ = 0; }

}  // namespace ui
