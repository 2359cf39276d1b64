/*
 * Keeps one evaluated tree of nodes in step with its view value and with the kit views that show
 * it. A state change marks a node and schedules an update, which evaluates marked nodes, lays out,
 * syncs the kit views and finally runs queued actions. Layout is either whole, under a new measure
 * epoch, or incremental from the nodes just evaluated. The inUpdate_ flag keeps passes from
 * nesting: requests made during one are scheduled for later.
 */
#include "platform/swiftui/Graph.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/Context.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/View.h"

namespace sui {

Graph::Graph(AnyView root) : root_(std::make_shared<Node>(*this, nullptr, "#0")) {
  nodeAdded(*root_);
  evaluate(*root_, root.element(), base_);
}

// Clearing the shared flag first turns blocks still queued on the main loop into no-ops. Removing
// the nodes may queue actions, which are then dropped.
Graph::~Graph() {
  *alive_ = false;
  hostController_ = nullptr;  // the host is going: nothing is presented or dismissed from it
  nodeRemoved(*root_);
  actions_.clear();  // disappear actions of a gone host do not run
}

// A root of the same kind keeps its node and what the node holds; another kind tears the old tree
// down first. The evaluation here leaves no relayout record, so a whole layout is requested.
void Graph::setRoot(AnyView root) {
  needsWholeLayout_ = true;
  if (root.element()->kind() != root_->element().kind()) {
    nodeRemoved(*root_);
    root_ = std::make_shared<Node>(*this, nullptr, "#0");
    nodeAdded(*root_);
  }
  evaluate(*root_, root.element(), base_);
  setNeedsUpdate();
}

void Graph::setBaseEnvironment(Environment e) {
  base_ = std::move(e);
  needsWholeLayout_ = true;
  root_->needsEvaluation_ = true;
  anyMarked_ = true;
  setNeedsUpdate();
}

void Graph::setHost(std::shared_ptr<ui::View> view, ui::ViewController* controller) {
  hostView_ = std::move(view);
  hostController_ = controller;
}

void Graph::setBounds(const cg::Rect& bounds) {
  if (bounds_ == bounds) return;
  bounds_ = bounds;
  layout();
}

cg::Rect Graph::hostBounds() const { return hostView_ ? hostView_->bounds() : bounds_; }

// Several changes before the main loop turns share one update. The block checks the flag again
// because a direct call to update() in the meantime has already done the work.
void Graph::setNeedsUpdate() {
  if (updateScheduled_) return;
  updateScheduled_ = true;
  fnd::DispatchQueue::main()->async([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a && updateScheduled_) update();
  });
}

void Graph::setNeedsLayout() {
  needsWholeLayout_ = true;
  // A scheduled update ends in a layout and will see the flag set above, so no second block is
  // needed.
  if (layoutScheduled_ || updateScheduled_) return;
  layoutScheduled_ = true;
  fnd::DispatchQueue::main()->async([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a && layoutScheduled_) layout();
  });
}

void Graph::update() {
  updateScheduled_ = false;
  if (inUpdate_) {
    setNeedsUpdate();
    return;
  }
  inUpdate_ = true;
  if (anyMarked_) {
    anyMarked_ = false;
    evaluateMarked(*root_);
  }
  // Cleared before the layout, because runLayout sets the flag itself and would otherwise only
  // reschedule.
  inUpdate_ = false;
  runLayout();
  pendingAnimation_.reset();
}

void Graph::evaluate(Node& node, std::shared_ptr<const Element> element, const Environment& env) {
  node.element_ = std::move(element);
  node.sizes_.clear();
  node.needsPlace_ = true;
  // The environment is inherited and adjusted before expand, so the element builds its children
  // under its own changes.
  node.environment_ = env;
  node.element_->adjustEnvironment(node.environment_);
  node.needsEvaluation_ = false;
  Context ctx(node);
  // These elements are still expanded, but anything they add to the list is discarded;
  // placeChildren supplies their children.
  if (node.element_->buildsChildrenInLayout()) {
    std::vector<Child> none;
    node.element_->expand(ctx, none);
  } else {
    std::vector<Child> kids;
    node.element_->expand(ctx, kids);
    node.setChildren(std::move(kids));
  }
  for (auto& a : node.pending_) actions_.push_back(std::move(a));
  node.pending_.clear();
}

// Stops at the first marked node on each path, as evaluating it hands new values to its children.
// The old sizes are saved first because evaluate clears them, and relayoutChanged needs them for
// comparison.
void Graph::evaluateMarked(Node& node) {
  if (node.needsEvaluation_) {
    Relayout r{node.weak_from_this(), {}};
    if (node.sizesEpoch_ == measureEpoch_) r.sizes = node.sizes_;
    relayouts_.push_back(std::move(r));
    evaluate(node, node.element_, node.parent_ ? node.parent_->environment_ : base_);
    return;
  }
  // Iterates over a copy, so the loop stays valid if an evaluation changes the child list.
  auto children = node.children_;
  for (auto& c : children)
    if (c->attached_) evaluateMarked(*c);
}

void Graph::markNeedsEvaluation(Node& node) {
  if (!node.attached_) return;
  node.needsEvaluation_ = true;
  anyMarked_ = true;
  // The latest animated change decides the animation for the whole update. One that disables
  // animations drops it, and one without either leaves it as it was.
  if (const Transaction* t = Transaction::current()) {
    if (t->disablesAnimations) pendingAnimation_.reset();
    else if (t->animation) pendingAnimation_ = t->animation;
  }
  setNeedsUpdate();
}

void Graph::nodeAdded(Node& node) { added_.push_back(node.weak_from_this()); }

// Children go first, so disappear hooks run from the deepest node up. The attached flag makes a
// second removal return at once.
void Graph::nodeRemoved(Node& node) {
  if (!node.attached_) return;
  for (auto& c : node.children_) nodeRemoved(*c);
  node.attached_ = false;
  if (node.element_) {
    node.element_->disappear(node);
    node.element_->dismantle(node);
  }
  for (auto& a : node.pending_) actions_.push_back(std::move(a));
  node.pending_.clear();
  if (node.view_) {
    if (auto* nv = dynamic_cast<NodeView*>(node.view_.get())) nv->detach();
    node.view_->removeFromSuperview();
  }
  node.slots_.clear();
}

void Graph::layout() {
  needsWholeLayout_ = true;
  runLayout();
}

void Graph::runLayout() {
  if (inUpdate_) {  // asked from inside a pass: once it is done
    setNeedsLayout();
    return;
  }
  inUpdate_ = true;
  layoutScheduled_ = false;
  ++layoutPass_;
  stats_ = {};
  matched_.clear();
  incremental_ = !needsWholeLayout_;
  if (needsWholeLayout_) {
    needsWholeLayout_ = false;
    // A new epoch makes every cached size stale without visiting the nodes, and the whole layout
    // covers any pending relayouts.
    ++measureEpoch_;
    relayouts_.clear();
    layoutRoot();
  } else {
    relayoutChanged();
  }
  incremental_ = false;
  notifyLayout(*root_);
  if (hostView_) syncViews(*root_, *hostView_, pendingAnimation_);
  // Runs after the views are synced, so new nodes still counted as new there and were not animated
  // into place. Nodes added by an appear hook wait for the next pass.
  auto added = std::move(added_);
  added_.clear();
  for (auto& w : added)
    if (auto n = w.lock(); n && n->attached_) {
      n->isNew_ = false;
      n->element_->appear(*n);
      for (auto& a : n->pending_) actions_.push_back(std::move(a));
      n->pending_.clear();
    }
  // Cleared before the actions, so one that asks for a layout gets it at once.
  inUpdate_ = false;
  runActions();
}

void Graph::layoutRoot() {
  // The root may choose less than the bounds and is then centred: 200 × 100 in 300 × 300 lands at
  // (50, 100).
  const cg::Size size = root_->measure(ProposedViewSize::of(bounds_.size));
  const cg::Point at = Alignment::center().position(size, bounds_.size);
  root_->place({{bounds_.origin.x + at.x, bounds_.origin.y + at.y}, size});
}

// From each evaluated node up: a node whose sizes for the proposals it was given stay the same
// is placed again in its frame, and its ancestors keep their layout; otherwise its parent is
// measured again. Groups are laid out by their containers, which always look again.
void Graph::relayoutChanged() {
  auto relayouts = std::move(relayouts_);
  relayouts_.clear();
  std::vector<std::shared_ptr<Node>> placeAgain;
  bool fromRoot = false;
  for (auto& r : relayouts) {
    auto changed = r.node.lock();
    if (!changed || !changed->attached_) continue;
    Node* n = changed.get();
    std::vector<Node::CachedSize> before = std::move(r.sizes);
    // Climbs until a node's answers are unchanged. A label that was 80 × 20 and still is stops
    // here; if it is now 90 × 20, its parent is compared with its own earlier answers next.
    for (;;) {
      bool same = !n->isGroup();
      if (same)
        for (const auto& c : before)
          if (!(n->measure(c.proposal) == c.size)) {
            same = false;
            break;
          }
      if (same) {
        // Without earlier sizes nothing can differ, so the climb ends, but there is no layout to
        // repeat.
        if (!before.empty()) placeAgain.push_back(n->shared_from_this());
        break;
      }
      if (!n->parent_) {
        fromRoot = true;
        break;
      }
      n = n->parent_;
      // The parent's old answers are taken out of its cache, so that measuring it computes afresh
      // instead of returning them.
      before =
          n->sizesEpoch_ == measureEpoch_ ? std::move(n->sizes_) : std::vector<Node::CachedSize>{};
      n->sizes_.clear();
      n->needsPlace_ = true;
    }
  }
  if (fromRoot) layoutRoot();
  // Placing the root can replace children, so nodes detached by it are skipped.
  for (const auto& n : placeAgain)
    if (n->attached_) n->place(n->frame_);
}

void Graph::countLayout(Node& node, bool measure) {
  ++(measure ? stats_.measures : stats_.places);
  // Counts a node once per pass: measured three times and placed once, it adds 3, 1 and 1 to the
  // stats.
  if (node.countedPass_ == layoutPass_) return;
  node.countedPass_ = layoutPass_;
  ++stats_.nodes;
}

void Graph::notifyLayout(Node& node) {
  for (auto& c : node.children_) notifyLayout(*c);
  if (!node.element_->observesLayout()) return;
  node.element_->didLayout(node);
  for (auto& a : node.pending_) actions_.push_back(std::move(a));
  node.pending_.clear();
}

namespace {
const std::string* nearestIdentifier(const Node& n) {
  for (const Node* p = &n; p; p = p->parent())
    if (const auto* id = p->element().identifier()) return id;
  return nullptr;
}
}  // namespace

// Brings a node's view up to date before its children's. The node's own animation wins over the
// inherited one and is passed down.
void Graph::syncViews(Node& node, ui::View& container, const std::optional<Animation>& inherited) {
  if (!node.view_) node.view_ = node.element_->makeView(node);
  ui::View& v = *node.view_;
  std::optional<Animation> anim = node.element_->animationFor(node);
  if (!anim) anim = inherited;
  const cg::Rect& f = node.frame_;
  const cg::Size oldSize = v.bounds().size;
  const cg::Point oldCenter = v.center();
  const double oldAlpha = v.alpha();
  auto apply = [&] {
    // Centre and bounds are set instead of the frame, which the kit leaves undefined under a
    // transform. The bounds origin is kept, as it is the scroll offset in a scroll view.
    v.setBounds({v.bounds().origin, f.size});
    v.setCenter({f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2});
    node.element_->updateView(node, v);
  };
  if (anim && !node.isNew_) {
    ui::View::animate(anim->duration, apply);
    const bool moved = !(oldSize == f.size) || !(oldCenter == v.center());
    if (const auto* id = node.element_->identifier(); id && moved)
      recordAnimation({*id, "frame", anim->description()});
    if (oldAlpha != v.alpha())
      if (const auto* id = nearestIdentifier(node))
        recordAnimation({*id, "opacity", anim->description()});
  } else {
    ui::View::performWithoutAnimation(apply);
  }
  if (v.superview().get() != &container) container.addSubview(node.view_);
  ui::View* previous = nullptr;
  for (auto& c : node.children_) {
    syncViews(*c, v, anim);
    ui::View* cv = c->view_.get();
    // Keeps subviews in child order. With children A, B and subviews [B, A], B's index 0 is below
    // A's 1, so B is inserted again relative to A.
    if (previous) {
      const auto& subs = v.subviews();
      size_t pi = 0, ci = 0;
      for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].get() == previous) pi = i;
        if (subs[i].get() == cv) ci = i;
      }
      if (ci < pi) v.insertSubview(c->view_, previous, true);
    }
    previous = cv;
  }
}

void Graph::runActions() {
  // Actions may queue more, so each batch is moved out before it runs and the loop goes on until
  // none are left.
  while (!actions_.empty()) {
    auto actions = std::move(actions_);
    actions_.clear();
    for (auto& a : actions) a();
  }
}

namespace {
// A node that is disabled or refuses hit testing rules out its whole subtree, whatever its
// descendants answer.
bool subtreeHitTestable(const Node& n) {
  if (!n.element().allowsHitTesting() || !n.environment().isEnabled) return false;
  if (n.element().hitTestable(n)) return true;
  for (const auto& c : n.children())
    if (subtreeHitTestable(*c)) return true;
  return false;
}

void dump(const Node& n, double opacity, bool reachable, std::vector<LayoutEntry>& out) {
  if (n.view()) opacity *= n.view()->alpha();
  reachable = reachable && n.element().allowsHitTesting() && n.environment().isEnabled;
  if (const auto* id = n.element().identifier()) {
    // The modifiers right under the identifier count as the identified view's own: their
    // opacity, and their offsets move where it is drawn.
    double own = opacity;
    cg::Rect frame = n.frameInHost();
    // Follows the chain while there is exactly one child. An identifier over opacity 0.5 over an
    // offset of (0, 10) reports 0.5 and a frame 10 lower. The recursion below passes on opacity,
    // not own, so nothing is multiplied twice.
    for (const Node* c = &n; c->children().size() == 1;) {
      c = c->children().front().get();
      if (c->view()) own *= c->view()->alpha();
      const cg::Point d = c->element().drawingOffset();
      frame.origin.x += d.x;
      frame.origin.y += d.y;
    }
    out.push_back({*id, frame, own, reachable && subtreeHitTestable(n)});
  }
  for (const auto& c : n.children()) dump(*c, opacity, reachable, out);
}
}  // namespace

std::vector<LayoutEntry> Graph::layoutDump() const {
  std::vector<LayoutEntry> out;
  dump(*root_, 1, true, out);
  return out;
}

// Builds the full dump on each call and returns the first match, parents before children.
std::optional<LayoutEntry> Graph::entry(const std::string& id) const {
  for (auto& e : layoutDump())
    if (e.id == id) return e;
  return std::nullopt;
}

}  // namespace sui
