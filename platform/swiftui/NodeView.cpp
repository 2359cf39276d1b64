/*
 * Decides which kit view takes a touch, asking subviews from the last added to the first before
 * the view itself.
 */
#include "platform/swiftui/NodeView.h"

#include "platform/swiftui/Node.h"

namespace sui {

std::shared_ptr<NodeView> NodeView::make(Node& node) {
  return std::shared_ptr<NodeView>(new NodeView(node));
}

std::shared_ptr<ui::View> hitTestHosted(ui::View& view, cg::Point p, const ui::Event* event,
                                        bool self) {
  if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled()) return nullptr;
  // Without clipping, subviews that reach outside the bounds can still be hit.
  if (view.clipsToBounds() && !view.pointInside(p, event)) return nullptr;
  const auto& subs = view.subviews();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    cg::Point q = (*it)->convertFrom(p, &view);
    if (auto hit = (*it)->hitTest(q, event)) return hit;
  }
  if (self && view.pointInside(p, event)) return view.shared_from_this();
  return nullptr;
}

std::shared_ptr<ui::View> NodeView::hitTest(cg::Point p, const ui::Event* event) {
  // After `detach` the view no longer takes touches itself, though its subviews are still asked.
  return hitTestHosted(*this, p, event, node_ && node_->element().hitTestable(*node_));
}

}  // namespace sui
