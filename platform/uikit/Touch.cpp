/*
 * Keeps a touch's points in window coordinates and converts them at each call, so the result
 * follows where the view is then.
 */
#include "platform/uikit/Touch.h"

#include "platform/uikit/View.h"

namespace ui {

cg::Point Touch::location(const View* in) const {
  return in ? in->convertFrom(windowLocation_, nullptr) : windowLocation_;
}
cg::Point Touch::previousLocation(const View* in) const {
  return in ? in->convertFrom(previousWindowLocation_, nullptr) : previousWindowLocation_;
}
// The view, window and recognisers stay as they were.
void Touch::update(const State& s) {
  phase_ = s.phase;
  windowLocation_ = s.windowLocation;
  previousWindowLocation_ = s.previousWindowLocation;
  tapCount_ = s.tapCount;
  timestamp_ = s.timestamp;
}

}  // namespace ui
