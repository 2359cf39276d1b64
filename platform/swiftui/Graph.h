#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/Animation.h"
#include "platform/swiftui/Node.h"

namespace ui {
class ViewController;
}

namespace sui {

// One line of the layout dump: a node with an accessibility identifier, its frame in the
// host's coordinates, its effective opacity, and whether touches reach it.
struct LayoutEntry {
  std::string id;
  cg::Rect frame;
  double opacity = 1;
  bool hitTestable = false;
};

// What the last layout pass did: sizes computed, nodes whose children were placed, and the
// distinct nodes that did either.
struct LayoutStats {
  uint64_t measures = 0, places = 0, nodes = 0;
};

// The evaluated tree of one hosted view value. Changes of state mark nodes; one update on the
// main loop evaluates them again, lays the tree out at the host's size, brings the hosted kit
// views up to date and then runs appear, change and task actions.
class Graph {
 public:
  explicit Graph(AnyView root);
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  void setRoot(AnyView root);
  Node& root() { return *root_; }
  // What every node inherits; changing it evaluates the whole tree again.
  const Environment& baseEnvironment() const { return base_; }
  void setBaseEnvironment(Environment e);

  // The view the root's views go into, and the controller presentations start from.
  void setHost(std::shared_ptr<ui::View> view, ui::ViewController* controller);
  ui::View* hostView() const { return hostView_.get(); }
  ui::ViewController* hostController() const { return hostController_; }
  // The box the root is laid out in (the safe area of the host view).
  void setBounds(const cg::Rect& bounds);
  const cg::Rect& bounds() const { return bounds_; }
  // The safe area of the host's container alone (the bounds also keep clear of the keyboard),
  // and whether the keyboard covers more than it.
  void setSafeArea(const cg::Rect& container, bool keyboardShown) {
    containerBounds_ = container;
    keyboardShown_ = keyboardShown;
  }
  const cg::Rect& containerBounds() const { return containerBounds_; }
  bool keyboardShown() const { return keyboardShown_; }
  // The host view's whole bounds, safe area included.
  cg::Rect hostBounds() const;
  // Frames of matched-geometry sources in this layout pass, by namespace and id.
  std::map<std::string, cg::Rect>& matchedGeometry() { return matched_; }

  // Schedules one update on the main loop.
  void setNeedsUpdate();
  // Evaluates marked nodes, lays out, updates the hosted views, runs actions.
  void update();
  // Lays the whole tree out anew and updates views (the host was resized or scrolled).
  void layout();
  // Schedules a whole layout on the main loop.
  void setNeedsLayout();
  uint64_t layoutPass() const { return layoutPass_; }
  const LayoutStats& layoutStats() const { return stats_; }

  std::vector<LayoutEntry> layoutDump() const;
  std::optional<LayoutEntry> entry(const std::string& id) const;
  const std::vector<AnimationRecord>& animationRecord() const { return animations_; }

  // For nodes and elements.
  void evaluate(Node& node, std::shared_ptr<const Element> element, const Environment& env);
  void markNeedsEvaluation(Node& node);
  void nodeAdded(Node& node);
  void nodeRemoved(Node& node);
  void enqueueAction(std::function<void()> action) { actions_.push_back(std::move(action)); }
  void recordAnimation(AnimationRecord r) { animations_.push_back(std::move(r)); }
  // The animation of the state changes waiting for the next update.
  const std::optional<Animation>& pendingAnimation() const { return pendingAnimation_; }

  // For layout. Cached sizes of an older epoch are stale; a whole layout starts a new one.
  uint64_t measureEpoch() const { return measureEpoch_; }
  // Whether a placed node may keep its layout: in a pass after evaluations only, and not
  // under a node that moved.
  bool keepsPlacedNodes() const { return incremental_ && moving_ == 0; }
  void countLayout(Node& node, bool measure);
  class MovedScope {
   public:
    MovedScope(Graph& g, bool moved) : g_(g), moved_(moved) { g_.moving_ += moved_; }
    ~MovedScope() { g_.moving_ -= moved_; }
    MovedScope(const MovedScope&) = delete;
    MovedScope& operator=(const MovedScope&) = delete;

   private:
    Graph& g_;
    bool moved_;
  };

 private:
  // A node evaluated since the last layout, with the sizes it had chosen before.
  struct Relayout {
    std::weak_ptr<Node> node;
    std::vector<Node::CachedSize> sizes;
  };
  void runLayout();
  void relayoutChanged();
  void layoutRoot();
  void evaluateMarked(Node& node);
  void notifyLayout(Node& node);
  void syncViews(Node& node, ui::View& container, const std::optional<Animation>& inherited);
  void runActions();

  std::shared_ptr<Node> root_;
  Environment base_;
  std::shared_ptr<ui::View> hostView_;
  ui::ViewController* hostController_ = nullptr;
  cg::Rect bounds_, containerBounds_;
  bool keyboardShown_ = false;
  bool updateScheduled_ = false;
  bool layoutScheduled_ = false;
  bool anyMarked_ = false;
  bool inUpdate_ = false;
  uint64_t layoutPass_ = 0;
  uint64_t measureEpoch_ = 1;
  bool needsWholeLayout_ = true;
  bool incremental_ = false;
  int moving_ = 0;
  LayoutStats stats_;
  std::vector<Relayout> relayouts_;
  std::vector<std::weak_ptr<Node>> added_;
  std::vector<std::function<void()>> actions_;
  std::vector<AnimationRecord> animations_;
  std::optional<Animation> pendingAnimation_;
  std::map<std::string, cg::Rect> matched_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sui
