/*
 * Turns the angle of the line between two touches into a gesture: the second finger fixes a
 * reference angle, moves report the difference from it, and lifting a finger ends or fails the
 * gesture.
 */
#include "platform/uikit/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace ui {

// Rotation

std::shared_ptr<RotationGestureRecognizer> RotationGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<RotationGestureRecognizer>(new RotationGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

// Reads the first two touches, so callers must check that two exist.
double RotationGestureRecognizer::angle() const {
  const cg::Point a = touches()[0]->location(nullptr), b = touches()[1]->location(nullptr);
  return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double r) {
  // Shifts the reference angle so that later moves continue from r instead of jumping back.
  if (touches().size() >= 2) startAngle_ = angle() - r;
  rotation_ = r;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (touches().size() == 2) startAngle_ = angle();
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (touches().size() < 2) return;
  // Wrapped into -pi to pi: going from 3.0 to -3.0 gives -6.0, which becomes about 0.28.
  double r = angle() - startAngle_;
  while (r > std::numbers::pi) r -= 2 * std::numbers::pi;
  while (r < -std::numbers::pi) r += 2 * std::numbers::pi;
  if (r == rotation_ && !isActive()) return;
  rotation_ = r;
  setState(isActive() ? State::changed : State::began);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  setState(isActive() ? State::ended : State::failed);
}

void RotationGestureRecognizer::reset() { startAngle_ = rotation_ = 0; }

}  // namespace ui
