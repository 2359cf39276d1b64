/*
 * Follows the centroid of the fingers and turns its path into a translation and a velocity. The
 * start and the latest centroid are kept in window coordinates and converted to a view's only when
 * asked for. Whenever a finger joins or leaves, the start is shifted together with the centroid,
 * so the change of fingers does not count as movement.
 */
#include "platform/uikit/PanGestureRecognizer.h"

#include <cmath>

#include "platform/uikit/View.h"

namespace ui {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::make(Action action) {
  auto g = std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
  if (action) g->addTarget(std::move(action));
  return g;
}

namespace {
cg::Point toView(const View* in, cg::Point w) { return in ? in->convertFrom(w, nullptr) : w; }
}  // namespace

// Both points are converted before subtracting, so a scaled or rotated view gets the movement in
// its own units.
cg::Point PanGestureRecognizer::translation(const View* in) const {
  const cg::Point a = toView(in, start_), b = toView(in, last_);
  return {b.x - a.x, b.y - a.y};
}

// Moves the start, not the current point: with the finger at 150, a translation of 20 puts the
// start at 130, and later movement adds to the 20.
void PanGestureRecognizer::setTranslation(cg::Point t, const View* in) {
  const cg::Point cur = toView(in, last_);
  const cg::Point s{cur.x - t.x, cur.y - t.y};
  start_ = in ? in->convert(s, nullptr) : s;
}

cg::Point PanGestureRecognizer::velocity(const View* in) const {
  // No time has passed between samples, as before the first move, so there is no speed to divide
  // out.
  if (lastDt_ <= 0) return {};
  const cg::Point a = toView(in, {last_.x - lastDelta_.x, last_.y - lastDelta_.y}),
                  b = toView(in, last_);
  return {(b.x - a.x) / lastDt_, (b.y - a.y) / lastDt_};
}

void PanGestureRecognizer::touchesBegan(const TouchSet& began, const Event& event) {
  if (touches().size() > size_t(maximumNumberOfTouches)) {
    // Too many fingers fail a gesture that has not begun; one under way goes on.
    if (!isActive()) setState(State::failed);
    return;
  }
  const cg::Point c = centroid(nullptr);
  // touches() already includes the new ones, so equal counts mean these are the first fingers
  // down.
  if (touches().size() == began.size()) {
    start_ = last_ = c;
  } else {
    // Another finger moves the centroid: keep the translation continuous.
    start_.x += c.x - last_.x, start_.y += c.y - last_.y;
    // With start 100 and last 130, a new centroid of 180 moves the start to 150, and the
    // translation stays 30.
    last_ = c;
  }
  lastTime_ = event.timestamp;
  lastDt_ = 0;
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  const cg::Point c = centroid(nullptr);
  lastDelta_ = {c.x - last_.x, c.y - last_.y};
  // Taken before lastTime_ is overwritten in the next step.
  lastDt_ = event.timestamp - lastTime_;
  lastTime_ = event.timestamp;
  last_ = c;
  if (isActive()) return setState(State::changed);
  if (touches().size() < size_t(minimumNumberOfTouches)) return;
  // The start is not moved here, so the first translation reported already includes the distance
  // that made the gesture begin.
  if (std::hypot(c.x - start_.x, c.y - start_.y) > hysteresis) setState(State::began);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
  if (ended.size() < touches().size()) {
    // Fingers remain: re-base so the centroid jump is no movement.
    cg::Point sum;
    size_t n = 0;
    for (const auto& t : touches()) {
      // touches() still holds the fingers being lifted, so they are left out of the new centroid.
      if (std::find(ended.begin(), ended.end(), t) != ended.end()) continue;
      const cg::Point p = t->location(nullptr);
      sum.x += p.x, sum.y += p.y, ++n;
    }
    const cg::Point c{sum.x / double(n), sum.y / double(n)};
    start_.x += c.x - last_.x, start_.y += c.y - last_.y;
    last_ = c;
    return;
  }
  setState(isActive() ? State::ended : State::failed);
}

void PanGestureRecognizer::reset() {
  start_ = last_ = lastDelta_ = {};
  lastDt_ = 0;
}

}  // namespace ui
