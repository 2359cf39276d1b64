/*
 * Supplies the default behaviour of elements, the empty and group views, and the link from model
 * changes to node evaluation. By default an element has no children of its own, takes the size of
 * its largest layout child and centres the children in it. observeChanges() subscribes a node to a
 * model and passes each notice to markChanged().
 */
#include "platform/swiftui/AnyView.h"

#include <algorithm>

#include "platform/swiftui/Context.h"
#include "platform/swiftui/NodeView.h"

namespace sui {

void Element::expand(Context&, std::vector<Child>&) const {}

const std::string& Element::coordinateSpaceName() const {
  // Static because a reference to it is returned.
  static const std::string none;
  return none;
}

// Width and height are taken separately: children of 40 × 10 and 20 × 30 give 40 × 30, and no
// children give zero.
cg::Size Element::sizeThatFits(Node& node, const ProposedViewSize& proposal) const {
  cg::Size size;
  for (Node* c : node.layoutChildren()) {
    const cg::Size s = c->measure(proposal);
    size.width = std::max(size.width, s.width);
    size.height = std::max(size.height, s.height);
  }
  return size;
}

void Element::placeChildren(Node& node, cg::Size size) const {
  for (Node* c : node.layoutChildren()) {
    // Measured with the node's own proposal. A 40 × 20 child in a 100 × 50 box lands at 30, 15.
    const cg::Size s = c->measure(node.proposal());
    c->place({Alignment::center().position(s, size), s});
  }
}

std::shared_ptr<ui::View> Element::makeView(Node& node) const { return NodeView::make(node); }

void ModifierElement::expand(Context&, std::vector<Child>& out) const {
  out.push_back({AnyView(content_), {}});
}

namespace {
class EmptyElement final : public Element {
 public:
};

class GroupElement final : public Element {
 public:
  explicit GroupElement(std::vector<AnyView> children) : children_(std::move(children)) {}
  void expand(Context&, std::vector<Child>& out) const override {
    for (const auto& c : children_) out.push_back({c, {}});
  }
  bool isGroup() const override { return true; }

 private:
  std::vector<AnyView> children_;
};
}  // namespace

// Holds an empty element rather than null, so modifiers can wrap a default view like any other.
AnyView::AnyView() : element_(std::make_shared<EmptyElement>()) {}

AnyView EmptyView() { return AnyView(); }

AnyView Group(std::vector<AnyView> children) {
  return AnyView(std::make_shared<GroupElement>(std::move(children)));
}

namespace detail {
// Nodes are marked on the main queue only: at once if already there, otherwise by a queued block.
// The weak pointer lets a node go away in the meantime.
void markChanged(const std::weak_ptr<Node>& node) {
  const auto& main = fnd::DispatchQueue::main();
  if (main->isCurrent()) {
    if (auto n = node.lock()) n->setNeedsEvaluation();
  } else {
    main->async([node] {
      if (auto n = node.lock()) n->setNeedsEvaluation();
    });
  }
}

AnyCancellable observeChanges(const ObservableObject& model, std::weak_ptr<Node> node) {
  return model.objectWillChange().publisher().sink([node](Void) { markChanged(node); });
}
}  // namespace detail

}  // namespace sui
