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
  const cg::Point a = touches()[0]->location(nullptr), b = touches()[1]->location(nullptr);
  return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double s) {
  // Keep the live ratio consistent: the new scale applies to the current distance.
  if (touches().size() >= 2 && s != 0) startDistance_ = distance() / s;
  scale_ = s;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (touches().size() > 2) return;
  if (touches().size() == 2) {
    startDistance_ = distance();
    lastTime_ = event.timestamp;
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  if (touches().size() < 2 || startDistance_ <= 0) return;
  const double s = distance() / startDistance_;
  const double dt = event.timestamp - lastTime_;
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

// Rotation

std::shared_ptr<RotationGestureRecognizer> RotationGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<RotationGestureRecognizer>(new RotationGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

double RotationGestureRecognizer::angle() const {
  const cg::Point a = touches()[0]->location(nullptr), b = touches()[1]->location(nullptr);
  return std::atan2(b.y - a.y, b.x - a.x);
}

void RotationGestureRecognizer::setRotation(double r) {
  if (touches().size() >= 2) startAngle_ = angle() - r;
  rotation_ = r;
}

void RotationGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (touches().size() == 2) startAngle_ = angle();
}

void RotationGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (touches().size() < 2) return;
  double r = angle() - startAngle_;
  while (r > M_PI) r -= 2 * M_PI;
  while (r < -M_PI) r += 2 * M_PI;
  if (r == rotation_ && !isActive()) return;
  rotation_ = r;
  setState(isActive() ? State::changed : State::began);
}

void RotationGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  setState(isActive() ? State::ended : State::failed);
}

void RotationGestureRecognizer::reset() { startAngle_ = rotation_ = 0; }

// Swipe

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<SwipeGestureRecognizer>(new SwipeGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (touches().size() > size_t(numberOfTouchesRequired)) return setState(State::failed);
  start_ = centroid(nullptr);
  startTime_ = event.timestamp;
}

bool SwipeGestureRecognizer::matches() const {
  const cg::Point c = centroid(nullptr);
  const double dx = c.x - start_.x, dy = c.y - start_.y;
  const auto along = [&](double main, double cross) {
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
  setState(State::failed);
}

}  // namespace ui
