/*
 * Reroutes touches on the container's bare area.
 */
#include "editor/cropper/ScrollViewContainer.h"

namespace mirvok {

std::shared_ptr<ScrollViewContainer> ScrollViewContainer::make(const cg::Rect& frame) {
  return std::shared_ptr<ScrollViewContainer>(new ScrollViewContainer(frame));
}

std::shared_ptr<ui::View> ScrollViewContainer::hitTest(cg::Point p, const ui::Event* event) {
  auto hit = View::hitTest(p, event);
  // Hits on subviews and misses pass unchanged; without a scroll view the container itself is the
  // result.
  if (hit.get() == this && scrollView) return scrollView;
  return hit;
}

}  // namespace mirvok
