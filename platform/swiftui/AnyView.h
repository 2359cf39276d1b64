#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/swiftui/Animation.h"
#include "platform/swiftui/Environment.h"
#include "platform/swiftui/ProposedViewSize.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"

namespace ui {
class View;
}

namespace sui {

class AnyView;
class Context;
class Node;
class Task;
enum class TaskPriority;

// A child description and its explicit identity (empty: identified by position).
struct Child;

// What a view value is: an immutable description. Evaluation turns it into a node whose
// identity is the description's kind and its place (or explicit id) among its siblings.
class Element {
 public:
  virtual ~Element() = default;
  // Nodes are reused only for elements of the same kind.
  virtual const std::type_info& kind() const { return typeid(*this); }
  // The child descriptions; hooks (state, observed objects, tasks) go through `ctx`.
  virtual void expand(Context& ctx, std::vector<Child>& out) const;
  // Groups (ForEach, Group) are flattened into the stack or container around them.
  virtual bool isGroup() const { return false; }
  // A view whose node is only its body: a group when its body is one.
  virtual bool isTransparent() const { return false; }
  virtual void adjustEnvironment(Environment&) const {}
  // The name of the coordinate space the node opens, if any.
  virtual const std::string& coordinateSpaceName() const;
  // How far the node's content is scrolled.
  virtual cg::Point contentOffset(const Node&) const { return {}; }
  // The node entered the tree (after its first layout) or is leaving it.
  virtual void appear(Node&) const {}
  virtual void disappear(Node&) const {}

  // Layout: the size chosen for a proposal; then children placed in a box of the chosen size.
  // By default children are stacked on each other, centred, and the size is the largest.
  virtual cg::Size sizeThatFits(Node& node, const ProposedViewSize& proposal) const;
  virtual void placeChildren(Node& node, cg::Size size) const;

  // Hosting: the kit view that shows the node, and how the description updates it.
  virtual std::shared_ptr<ui::View> makeView(Node& node) const;
  virtual void updateView(Node&, ui::View&) const {}
  // Whether the node takes touches where it is (content, a shape, a gesture).
  virtual bool hitTestable(const Node&) const { return false; }
  // The node leaves the tree.
  virtual void dismantle(Node&) const {}
  // Children made while laying out (lazy stacks, geometry readers), not when evaluated.
  virtual bool buildsChildrenInLayout() const { return false; }
  // The accessibility identifier the node carries, if any.
  virtual const std::string* identifier() const { return nullptr; }
  // Whether touches may reach the node's subtree.
  virtual bool allowsHitTesting() const { return true; }
  // The animation that the node's changes run with in this update, if it sets one.
  virtual std::optional<Animation> animationFor(Node&) const { return std::nullopt; }
  // A scroll view's visible part, in its content's coordinates.
  virtual std::optional<cg::Rect> visibleRect(const Node&) const { return std::nullopt; }
  // Where the child with the explicit id is or would be, in the node's coordinates (lazy
  // containers answer for children they have not built).
  virtual std::optional<cg::Rect> frameOfChild(Node&, const std::string&) const {
    return std::nullopt;
  }
  // The tree was laid out (children's calls come before their parents').
  virtual bool observesLayout() const { return false; }
  virtual void didLayout(Node&) const {}
  // The axis of a stack, along which its spacers grow.
  virtual std::optional<Axis> stackAxis() const { return std::nullopt; }
  // How far the content is drawn from where the node was laid out (an offset).
  virtual cg::Point drawingOffset() const { return {}; }
};

// A modifier's element: one content child, laid out as it is unless overridden.
class ModifierElement : public Element {
 public:
  explicit ModifierElement(std::shared_ptr<const Element> content) : content_(std::move(content)) {}
  void expand(Context& ctx, std::vector<Child>& out) const override;

 protected:
  std::shared_ptr<const Element> content_;
};

enum class ContentMode { fit, fill };

struct FlexibleFrame {
  std::optional<double> minWidth, idealWidth, maxWidth, minHeight, idealHeight, maxHeight;
  Alignment alignment;
};

struct TapLocation {
  cg::Point location;  // in the tapped view's coordinates (or the named space)
};

// A type-erased view value. Views with a `body(Context&) const` convert to it.
class AnyView {
 public:
  AnyView();  // EmptyView
  explicit AnyView(std::shared_ptr<const Element> element) : element_(std::move(element)) {}
  template <class V>
    requires requires(const V& v, Context& c) {
      { v.body(c) } -> std::convertible_to<AnyView>;
    }
  AnyView(V view);

  const std::shared_ptr<const Element>& element() const { return element_; }

  // Layout.
  AnyView padding(double all = 16) const;
  AnyView padding(unsigned edgeSet, double length) const;
  AnyView padding(EdgeInsets insets) const;
  AnyView frame(std::optional<double> width, std::optional<double> height,
                Alignment alignment = {}) const;
  AnyView frame(FlexibleFrame f) const;
  AnyView offset(double x, double y) const;
  AnyView aspectRatio(std::optional<double> ratio, ContentMode mode) const;
  AnyView fixedSize(bool horizontal = true, bool vertical = true) const;
  AnyView clipped() const;
  AnyView rotationEffect(double degrees) const;
  AnyView opacity(double value) const;
  AnyView background(AnyView view, Alignment alignment = {}) const;
  AnyView overlay(AnyView view, Alignment alignment = {}) const;
  AnyView coordinateSpace(std::string name) const;
  AnyView shadow(ui::Color color, double radius, double x = 0, double y = 0) const;

  // Identity.
  AnyView id(std::string identity) const;

  // Environment.
  AnyView environment(std::function<void(Environment&)> change) const;
  AnyView font(ui::Font f) const;
  AnyView foregroundColor(ui::Color c) const;
  AnyView tracking(double t) const;
  AnyView lineSpacing(double s) const;
  AnyView underline(bool on = true) const;
  AnyView textCase(TextCase c) const;
  AnyView lineLimit(std::optional<int64_t> lines) const;
  AnyView minimumScaleFactor(double f) const;
  AnyView monospacedDigit() const;
  AnyView multilineTextAlignment(ui::TextAlignment a) const;
  AnyView disabled(bool d) const;
  AnyView preferredColorScheme(ColorScheme s) const;

  // Life cycle.
  AnyView onAppear(std::function<void()> action) const;
  AnyView onDisappear(std::function<void()> action) const;
  // Runs `action(old, new)` after an evaluation in which `value` changed.
  template <class T>
  AnyView onChange(T value, std::function<void(const T&, const T&)> action) const;

  // .task(id:priority:): runs when the view appears and again, the previous run cancelled,
  // when `id` changes; cancelled when the view disappears.
  template <class Id>
  AnyView task(Id id, std::function<void(Task)> action, TaskPriority priority) const;
  template <class Id>
  AnyView task(Id id, std::function<void(Task)> action) const;

  // Input.
  AnyView onTapGesture(std::function<void()> action) const;
  AnyView onTapGesture(int count, std::function<void(TapLocation)> action) const;
  AnyView contentShape() const;
  AnyView allowsHitTesting(bool enabled) const;
  // What the Escape key does while this view shows on the top screen (a page's Close).
  AnyView onExitCommand(std::function<void()> action) const;

  // Accessibility.
  AnyView accessibilityIdentifier(std::string id) const;
  AnyView accessibilityLabel(std::string label) const;
  AnyView accessibilityHint(std::string hint) const;
  // accessibilityAddTraits(.isHeader).
  AnyView accessibilityHeader() const;

  // Animation: changes of `value` animate with `animation`; `transition` is used on insertion
  // and removal.
  template <class T>
  AnyView animation(std::optional<Animation> animation, T value) const;
  AnyView transition(Transition t) const;

  // Preferences: a value for ancestors, reduced over the subtree by Key::reduce.
  template <class Key>
  AnyView preference(typename Key::Value value) const;
  template <class Key>
  AnyView onPreferenceChange(std::function<void(const typename Key::Value&)> action) const;

  // Generic: wraps this view in the element made by `make(content)`.
  AnyView modified(const std::function<std::shared_ptr<const Element>(
                       std::shared_ptr<const Element>)>& make) const {
    return AnyView(make(element_));
  }

 private:
  std::shared_ptr<const Element> element_;
};

struct Child {
  AnyView view;
  std::string id;
};

// A user view: its node holds the hooks of its body.
template <class V>
class CompositeElement final : public Element {
 public:
  explicit CompositeElement(V v) : view_(std::move(v)) {}
  const std::type_info& kind() const override { return typeid(V); }
  void expand(Context& ctx, std::vector<Child>& out) const override {
    out.push_back({AnyView(view_.body(ctx)), {}});
  }
  bool isTransparent() const override { return true; }

 private:
  V view_;
};

template <class V>
  requires requires(const V& v, Context& c) {
    { v.body(c) } -> std::convertible_to<AnyView>;
  }
AnyView::AnyView(V view) : element_(std::make_shared<CompositeElement<V>>(std::move(view))) {}

AnyView EmptyView();
// Shows the views one over the other in the container that holds it (stacks flatten it).
AnyView Group(std::vector<AnyView> children);

}  // namespace sui
