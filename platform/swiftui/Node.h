#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/swiftui/AnyView.h"

namespace sui {

class Graph;

// One evaluated view: its current description, environment, hook storage, children and
// layout. Nodes live while their identity does; the hosted kit view lives with them.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node(Graph& graph, Node* parent, std::string key);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  Graph& graph() const { return *graph_; }
  Node* parent() const { return parent_; }
  const Element& element() const { return *element_; }
  const Environment& environment() const { return environment_; }
  const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
  // The identity among siblings: "#<position>" or "=<explicit id>".
  const std::string& key() const { return key_; }

  // Replaces the children with nodes for `kids`, reusing those whose identity stays, then
  // evaluates them. Lazy containers and geometry readers call it while laying out.
  void setChildren(std::vector<Child> kids);

  // Groups (and views whose body is one) are flattened into the containers around them.
  bool isGroup() const;
  // The children as a container lays them out: groups opened up, in order.
  std::vector<Node*> layoutChildren();

  // Layout. Sizes are cached per proposal until the node is evaluated again or the whole tree
  // is laid out anew; `place` takes the frame in the parent's space and, in a pass that lays out
  // only changed nodes, leaves an unchanged node at an unchanged frame as it is.
  cg::Size measure(const ProposedViewSize& proposal);
  void place(const cg::Rect& frame);
  // The proposal the node was placed for (the latest one asked that gave its size), for placing
  // its children as they were sized; the size itself when none did.
  ProposedViewSize proposal() const;
  // Frames of groups, which span their container.
  void setFrame(const cg::Rect& frame) { frame_ = frame; }
  const cg::Rect& frame() const { return frame_; }
  // The frame in the host's coordinates, or in the space of the nearest ancestor named `space`
  // (the host's for an unknown name); scroll offsets count.
  cg::Rect frameInHost() const;
  // The frame in the content coordinates of `ancestor`.
  cg::Rect frameIn(const Node& ancestor) const;
  cg::Rect frameInSpace(const std::string& space) const;

  // State changed: the node's body is evaluated again on the main loop.
  void setNeedsEvaluation();

  // Hook storage, in call order within the body; a slot of another type is made anew.
  template <class S, class Make>
  std::shared_ptr<S> slot(size_t index, Make make) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    auto& s = slots_[index];
    if (!s.value || s.type != typeid(S)) s = {typeid(S), std::shared_ptr<void>(make())};
    return std::static_pointer_cast<S>(s.value);
  }

  // Per-node data of the element (caches, the last value seen).
  template <class S>
  S& scratch() {
    if (!scratch_ || scratchType_ != typeid(S)) {
      scratch_ = std::make_shared<S>();
      scratchType_ = typeid(S);
    }
    return *std::static_pointer_cast<S>(scratch_);
  }

  // Run after the evaluation pass, children's before their parents'.
  void addPendingAction(std::function<void()> action) {
    pending_.push_back(std::move(action));
  }

  const std::shared_ptr<ui::View>& view() const { return view_; }
  bool isAttached() const { return attached_; }

 private:
  friend class Graph;
  struct Slot {
    std::type_index type = typeid(void);
    std::shared_ptr<void> value;
  };
  struct CachedSize {
    ProposedViewSize proposal;
    cg::Size size;
  };

  Graph* graph_;
  Node* parent_;
  std::string key_;
  std::shared_ptr<const Element> element_;
  Environment environment_;
  std::vector<std::shared_ptr<Node>> children_;
  std::vector<Slot> slots_;
  std::shared_ptr<void> scratch_;
  std::type_index scratchType_ = typeid(void);
  std::vector<std::function<void()>> pending_;
  // The sizes the node chose, kept while its description and children stay (sizesEpoch_ is
  // the graph's measure epoch they belong to).
  std::vector<CachedSize> sizes_;
  uint64_t sizesEpoch_ = 0;
  uint64_t countedPass_ = 0;
  cg::Rect frame_;
  std::shared_ptr<ui::View> view_;
  bool needsEvaluation_ = false;
  // Evaluated, or on the path to an evaluated node, since it was last placed.
  bool needsPlace_ = true;
  bool attached_ = true;
  bool isNew_ = true;
};

}  // namespace sui
