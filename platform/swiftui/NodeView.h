#pragma once

#include <memory>
#include <string>

#include "platform/uikit/View.h"

namespace sui {

class Node;

// The kit view of a node. Touches reach it only where its node is hit-testable (content,
// a shape, a gesture); elsewhere they pass to what is behind it.
class NodeView : public ui::View {
 public:
  static std::shared_ptr<NodeView> make(Node& node);
  std::shared_ptr<ui::View> hitTest(cg::Point p, const ui::Event* event) override;
  // The node leaves the tree.
  void detach() { node_ = nullptr; }
  Node* node() const { return node_; }

  // Accessibility beyond the kit view's identifier and label.
  std::string accessibilityHint;
  bool isAccessibilityHeader = false;

 protected:
  explicit NodeView(Node& node) : node_(&node) { setOpaque(false); }

 private:
  Node* node_;
};

// Hit testing for kit views that host nodes: subviews front to back, then the view itself
// when `self` takes touches there.
std::shared_ptr<ui::View> hitTestHosted(ui::View& view, cg::Point p, const ui::Event* event,
                                        bool self);

}  // namespace sui
