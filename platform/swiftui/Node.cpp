/*
 * Keeps the tree of evaluated views in step with new descriptions and lays it out. Children are
 * matched to existing nodes by key and element kind, so a match keeps its stored state, and then
 * evaluated with this node's environment. Layout then asks for sizes, which are cached per
 * proposal, and places frames in the parent's space; the frame queries walk up the parents to turn
 * those into other coordinates.
 */
#include "platform/swiftui/Node.h"

#include <algorithm>
#include <unordered_map>

#include "platform/swiftui/Graph.h"
#include "platform/uikit/View.h"

namespace sui {

Node::Node(Graph& graph, Node* parent, std::string key)
    : graph_(&graph), parent_(parent), key_(std::move(key)) {}

Node::~Node() = default;

void Node::setChildren(std::vector<Child> kids) {
  std::vector<std::shared_ptr<Node>> old = std::move(children_);
  children_.clear();
  children_.reserve(kids.size());
  // The index is built only for more than eight old children; shorter lists are scanned directly.
  std::unordered_map<std::string, size_t> byKey;
  if (old.size() > 8) {
    byKey.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) byKey.emplace(old[i]->key_, i);
  }
  for (size_t i = 0; i < kids.size(); ++i) {
    const auto& e = kids[i].view.element();
    // The prefixes keep the two sorts of key apart: the third child without an id is "#2", while
    // one with the id "2" is "=2".
    std::string key = kids[i].id.empty() ? "#" + std::to_string(i) : "=" + kids[i].id;
    std::shared_ptr<Node> reused;
    size_t at = old.size();
    if (!byKey.empty()) {
      if (auto it = byKey.find(key); it != byKey.end()) at = it->second;
    } else {
      for (size_t j = 0; j < old.size(); ++j)
        if (old[j] && old[j]->key_ == key) {
          at = j;
          break;
        }
    }
    // A claimed entry in `old` is left null, so two kids with the same key cannot share a node. A
    // node of another kind stays in `old` and is removed below.
    if (at < old.size() && old[at] && old[at]->element_->kind() == e->kind()) {
      reused = std::move(old[at]);
    }
    if (!reused) {
      reused = std::make_shared<Node>(*graph_, this, std::move(key));
      graph_->nodeAdded(*reused);
    }
    children_.push_back(std::move(reused));
  }
  for (auto& n : old)
    if (n) graph_->nodeRemoved(*n);
  for (size_t i = 0; i < kids.size(); ++i)
    graph_->evaluate(*children_[i], kids[i].view.element(), environment_);
}

bool Node::isGroup() const {
  if (element_->isGroup()) return true;
  return element_->isTransparent() && children_.size() == 1 && children_[0]->isGroup();
}

namespace {
void collect(Node& n, std::vector<Node*>& out, const cg::Rect& span) {
  for (const auto& c : n.children()) {
    if (c->isGroup()) {
      // The group's origin is zero in its container, so its children's frames are already in the
      // container's space and the walks up the parents stay right.
      c->setFrame(span);
      collect(*c, out, span);
    } else {
      out.push_back(c.get());
    }
  }
}
}  // namespace

std::vector<Node*> Node::layoutChildren() {
  std::vector<Node*> out;
  out.reserve(children_.size());
  collect(*this, out, {{0, 0}, frame_.size});
  return out;
}

cg::Size Node::measure(const ProposedViewSize& proposal) {
  if (sizesEpoch_ != graph_->measureEpoch()) {
    sizes_.clear();
    sizesEpoch_ = graph_->measureEpoch();
  }
  // The latest asked goes last: parents ask for a child's size right before placing it.
  for (auto c = sizes_.begin(); c != sizes_.end(); ++c)
    if (c->proposal == proposal) {
      // With A, B, C cached, asking for A again gives B, C, A. `proposal` searches from the back
      // and relies on this order.
      std::rotate(c, c + 1, sizes_.end());
      return sizes_.back().size;
    }
  graph_->countLayout(*this, true);
  cg::Size s = element_->sizeThatFits(*this, proposal);
  sizes_.push_back({proposal, s});
  return s;
}

ProposedViewSize Node::proposal() const {
  if (sizesEpoch_ == graph_->measureEpoch())
    for (auto c = sizes_.rbegin(); c != sizes_.rend(); ++c)
      if (c->size == frame_.size) return c->proposal;
  return ProposedViewSize::of(frame_.size);
}

void Node::place(const cg::Rect& frame) {
  const bool moved = !(frame.origin == frame_.origin);
  if (!needsPlace_ && !moved && frame.size == frame_.size && graph_->keepsPlacedNodes()) return;
  // Must be set before the children are placed, since `layoutChildren` and the frame queries read
  // it.
  frame_ = frame;
  needsPlace_ = false;
  graph_->countLayout(*this, false);
  // Whatever lies under a node that moved is placed again: geometry readers read where it is.
  Graph::MovedScope scope(*graph_, moved);
  element_->placeChildren(*this, frame.size);
}

cg::Rect Node::frameInHost() const { return frameInSpace({}); }

cg::Rect Node::frameInSpace(const std::string& space) const {
  cg::Point origin = frame_.origin;
  for (const Node* p = parent_; p; p = p->parent_) {
    const cg::Point scroll = p->element_->contentOffset(*p);
    origin.x -= scroll.x;
    origin.y -= scroll.y;
    // Tested after the scroll offset is taken off but before this ancestor's origin is added. A
    // node at y 50 in a scroller at y 100, scrolled by 20, is at 30 in the scroller's space and
    // 130 in the host's, if the scroller's parent is the root at zero.
    if (!space.empty() && p->element_->coordinateSpaceName() == space) return {origin, frame_.size};
    origin.x += p->frame_.origin.x;
    origin.y += p->frame_.origin.y;
  }
  return {origin, frame_.size};
}

cg::Rect Node::frameIn(const Node& ancestor) const {
  cg::Point origin = frame_.origin;
  // Stops short of `ancestor`, so its own scroll offset is not taken off: the node at y 50 stays
  // at 50 however far the scroller has moved.
  for (const Node* p = parent_; p && p != &ancestor; p = p->parent_) {
    const cg::Point scroll = p->element_->contentOffset(*p);
    origin.x += p->frame_.origin.x - scroll.x;
    origin.y += p->frame_.origin.y - scroll.y;
  }
  return {origin, frame_.size};
}

void Node::setNeedsEvaluation() { graph_->markNeedsEvaluation(*this); }

}  // namespace sui
