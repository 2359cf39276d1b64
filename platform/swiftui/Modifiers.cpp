/*
 * Implements the view modifiers: each AnyView method wraps the current element in a new one and
 * leaves the original view as it was, so the last modifier called is the outermost. Layout
 * modifiers translate the parent's proposal for their child in sizeThatFits and do the same
 * translation again in placeChildren, from the proposal kept in the node; the two must agree or a
 * child is placed at a size other than the one reported. Other modifiers change the environment,
 * the hosted view or the child's identity. What has to last between updates lives in the node's
 * scratch storage, not in the elements.
 */
#include <algorithm>
#include <cmath>

#include "platform/swiftui/Context.h"
#include "platform/swiftui/Graph.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace sui {

namespace {
// No proposal stays no proposal. A negative `by` enlarges the result: 100 inset by -20 gives 120.
std::optional<double> inset(std::optional<double> v, double by) {
  if (!v) return v;
  return std::max(0.0, *v - by);
}

// The lower bound is applied last and so wins if the two conflict: 5 with a minimum of 10 and a
// maximum of 8 gives 10.
double clampTo(double v, std::optional<double> lo, std::optional<double> hi) {
  if (hi) v = std::min(v, *hi);
  if (lo) v = std::max(v, *lo);
  return v;
}

// The single laid-out child of a modifier, or null.
Node* only(Node& n) {
  // Further children are ignored, so a modifier using this lays out one child at most.
  auto kids = n.layoutChildren();
  return kids.empty() ? nullptr : kids.front();
}

// Offers the child the proposal less the insets, then adds them back to its answer. For a 50 x 50
// box with padding -10 in 100 x 100, the child is offered 120 x 120 and stays at 50, the padding
// reports 30, and the child is placed at (-10, -10), overflowing evenly.
class PaddingElement final : public ModifierElement {
 public:
  PaddingElement(std::shared_ptr<const Element> c, EdgeInsets e)
      : ModifierElement(std::move(c)), e_(e) {}
  ProposedViewSize childProposal(const ProposedViewSize& p) const {
    return {inset(p.width, e_.leading + e_.trailing), inset(p.height, e_.top + e_.bottom)};
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Node* c = only(n);
    cg::Size s = c ? c->measure(childProposal(p)) : cg::Size{};
    // Negative insets larger than the child must not produce a negative size.
    return {std::max(0.0, s.width + e_.leading + e_.trailing),
            std::max(0.0, s.height + e_.top + e_.bottom)};
  }
  void placeChildren(Node& n, cg::Size) const override {
    if (Node* c = only(n))
      c->place({{e_.leading, e_.top}, c->measure(childProposal(n.proposal()))});
  }

 private:
  EdgeInsets e_;
};

// Serves both frame overloads. When `fixed_` is set, the ideal width and height hold the exact
// size and the minimum and maximum play no part.
class FrameElement final : public ModifierElement {
 public:
  FrameElement(std::shared_ptr<const Element> c, FlexibleFrame f, bool fixed)
      : ModifierElement(std::move(c)), f_(f), fixed_(fixed) {}
  ProposedViewSize childProposal(const ProposedViewSize& p) const {
    // An axis without a fixed size passes the parent's proposal through, so frame(none, 40) still
    // lets a text wrap to the width on offer.
    if (fixed_)
      return {f_.idealWidth ? f_.idealWidth : p.width, f_.idealHeight ? f_.idealHeight : p.height};
    auto axis = [](std::optional<double> p, std::optional<double> lo, std::optional<double> ideal,
                   std::optional<double> hi) -> std::optional<double> {
      // With nothing proposed the child is offered the ideal size, which may itself be none.
      if (!p) return ideal;
      return clampTo(*p, lo, hi);
    };
    return {axis(p.width, f_.minWidth, f_.idealWidth, f_.maxWidth),
            axis(p.height, f_.minHeight, f_.idealHeight, f_.maxHeight)};
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Node* c = only(n);
    const cg::Size child = c ? c->measure(childProposal(p)) : cg::Size{};
    if (fixed_)
      return {f_.idealWidth.value_or(child.width), f_.idealHeight.value_or(child.height)};
    auto axis = [](std::optional<double> p, double child, std::optional<double> lo,
                   std::optional<double> ideal, std::optional<double> hi) {
      // Without bounds the frame hugs the child on this axis; an ideal size alone affects only
      // what the child is offered.
      if (!lo && !hi) return child;
      if (!p) return ideal ? clampTo(*ideal, lo, hi) : clampTo(child, lo, hi);
      // A missing bound is replaced by the child's own size. With only an infinite maximum and a
      // child of 30, a proposal of 200 gives 200 and one of 20 gives 30. With only a minimum of 20
      // and a child of 10, `high` would be 10, so it is raised to 20 to keep the range valid.
      const double low = lo.value_or(child), high = hi.value_or(child);
      return clampTo(*p, low, std::max(low, high));
    };
    return {axis(p.width, child.width, f_.minWidth, f_.idealWidth, f_.maxWidth),
            axis(p.height, child.height, f_.minHeight, f_.idealHeight, f_.maxHeight)};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    if (Node* c = only(n)) {
      const cg::Size s = c->measure(childProposal(n.proposal()));
      // The child keeps its measured size and the alignment places it in the frame, so a child
      // larger than the frame sticks out.
      c->place({f_.alignment.position(s, size), s});
    }
  }

 private:
  FlexibleFrame f_;
  bool fixed_;
};

// Moves the child without reporting a different size, so neighbours stay put: in a stack, a 10 x
// 10 box offset by (5, 7) leaves the next box where it was.
class OffsetElement final : public ModifierElement {
 public:
  OffsetElement(std::shared_ptr<const Element> c, cg::Point d) : ModifierElement(std::move(c)), d_(d) {}
  void placeChildren(Node& n, cg::Size) const override {
    if (Node* c = only(n)) c->place({d_, c->measure(n.proposal())});
  }
  // Makes the shift known outside this node, so that an identifier set right around the offset can
  // report the moved frame.
  cg::Point drawingOffset() const override { return d_; }

 private:
  cg::Point d_;
};

class AspectRatioElement final : public ModifierElement {
 public:
  AspectRatioElement(std::shared_ptr<const Element> c, std::optional<double> r, ContentMode m)
      : ModifierElement(std::move(c)), ratio_(r), mode_(m) {}
  // Without an explicit ratio the child's ideal size supplies it, or 1 if that size has no height.
  // The child is thus measured once with no proposal before the real measurement.
  ProposedViewSize childProposal(Node& c, const ProposedViewSize& p) const {
    double r = ratio_.value_or(0);
    if (!ratio_) {
      const cg::Size ideal = c.measure({});
      r = ideal.height > 0 ? ideal.width / ideal.height : 1;
    }
    // A ratio that is zero, negative or not finite cannot shape a proposal, so the parent's goes
    // through unchanged.
    if (r <= 0 || !std::isfinite(r)) return p;
    if (!p.width && !p.height) return {};
    // One known side determines the other: with ratio 2, a height of 50 gives a width of 100.
    if (!p.width) return {*p.height * r, *p.height};
    if (!p.height) return {*p.width, *p.width / r};
    const double w = *p.width, h = *p.height;
    // Fit keeps to the side that runs out first and fill to the other. For ratio 1 in 200 x 100, w
    // / h = 2 is not below 1, so fit uses the height (100 x 100) and fill the width (200 x 200).
    const bool widthLimits = (w / h < r) == (mode_ == ContentMode::fit);
    if (widthLimits) return {w, w / r};
    return {h * r, h};
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Node* c = only(n);
    return c ? c->measure(childProposal(*c, p)) : cg::Size{};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    if (Node* c = only(n)) {
      const cg::Size s = c->measure(childProposal(*c, n.proposal()));
      // Centring makes a filling child overflow equally on opposite sides.
      c->place({Alignment::center().position(s, size), s});
    }
  }

 private:
  std::optional<double> ratio_;
  ContentMode mode_;
};

class FixedSizeElement final : public ModifierElement {
 public:
  FixedSizeElement(std::shared_ptr<const Element> c, bool h, bool v)
      : ModifierElement(std::move(c)), h_(h), v_(v) {}
  // Removing a proposed side makes the child answer with its ideal length there, which may exceed
  // what the parent offered. An axis that is not fixed keeps its proposal.
  ProposedViewSize fix(ProposedViewSize p) const {
    if (h_) p.width.reset();
    if (v_) p.height.reset();
    return p;
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Node* c = only(n);
    return c ? c->measure(fix(p)) : cg::Size{};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    if (Node* c = only(n)) {
      const cg::Size s = c->measure(fix(n.proposal()));
      c->place({Alignment::center().position(s, size), s});
    }
  }

 private:
  bool h_, v_;
};

// Modifiers that only set properties of the hosted view.
class ViewPropertyElement final : public ModifierElement {
 public:
  using Apply = std::function<void(ui::View&)>;
  ViewPropertyElement(std::shared_ptr<const Element> c, Apply a)
      : ModifierElement(std::move(c)), apply_(std::move(a)) {}
  // Runs on updates of an existing view as well as on a new one, so an Apply should set values and
  // not accumulate them.
  void updateView(Node&, ui::View& v) const override { apply_(v); }

 private:
  Apply apply_;
};

// Shares one implementation between background and overlay. The content alone decides the size;
// the layer is measured against that size afterwards and may overflow it without affecting the
// parent.
class LayeredElement final : public ModifierElement {
 public:
  LayeredElement(std::shared_ptr<const Element> c, AnyView layer, Alignment a, bool above)
      : ModifierElement(std::move(c)), layer_(std::move(layer)), alignment_(a), above_(above) {}
  void expand(Context&, std::vector<Child>& out) const override {
    // Child order is drawing order, so an overlay comes after the content and a background before
    // it. `main` and placeChildren pick children by these positions and must change together with
    // them.
    if (above_) {
      out.push_back({AnyView(content_), {}});
      out.push_back({layer_, {}});
    } else {
      out.push_back({layer_, {}});
      out.push_back({AnyView(content_), {}});
    }
  }
  Node* main(Node& n) const {
    const auto& kids = n.children();
    // Fewer than two children means that one of the pair is absent, so there is nothing to size or
    // place.
    return kids.size() < 2 ? nullptr : kids[above_ ? 0 : 1].get();
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Node* m = main(n);
    return m ? m->measure(p) : cg::Size{};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    Node* m = main(n);
    if (!m) return;
    m->place({{0, 0}, m->measure(n.proposal())});
    Node* layer = n.children()[above_ ? 1 : 0].get();
    std::vector<Node*> layers{layer};
    // A layer made of several views is a group. The group node gets the full content frame, and
    // each view in it is then aligned on its own against that frame instead of being stacked.
    if (layer->isGroup()) {
      layer->setFrame({{0, 0}, size});
      layers = layer->layoutChildren();
    }
    for (Node* l : layers) {
      // The layer is offered the final content size, which is how a plain colour comes to fill the
      // background.
      const cg::Size s = l->measure(ProposedViewSize::of(size));
      l->place({alignment_.position(s, size), s});
    }
  }

 private:
  AnyView layer_;
  Alignment alignment_;
  bool above_;
};

// Passes its content on under an explicit key, so a node can be matched by identity when its
// position among its siblings changes, as the rows of a list do.
class IdentityElement final : public ModifierElement {
 public:
  bool isTransparent() const override { return true; }
  IdentityElement(std::shared_ptr<const Element> c, std::string id)
      : ModifierElement(std::move(c)), id_(std::move(id)) {}
  void expand(Context&, std::vector<Child>& out) const override {
    out.push_back({AnyView(content_), id_});
  }

 private:
  std::string id_;
};

class EnvironmentElement final : public ModifierElement {
 public:
  bool isTransparent() const override { return true; }
  EnvironmentElement(std::shared_ptr<const Element> c, std::function<void(Environment&)> f)
      : ModifierElement(std::move(c)), change_(std::move(f)) {}
  void adjustEnvironment(Environment& e) const override { change_(e); }

 private:
  std::function<void(Environment&)> change_;
};

// One class handles both events: `appear_` selects which of the two queues the action. The action
// is handed to the node as pending and not called here, so it does not run in the middle of this
// callback.
class LifeCycleElement final : public ModifierElement {
 public:
  bool isTransparent() const override { return true; }
  LifeCycleElement(std::shared_ptr<const Element> c, std::function<void()> a, bool appear)
      : ModifierElement(std::move(c)), action_(std::move(a)), appear_(appear) {}
  void appear(Node& n) const override {
    if (appear_) n.addPendingAction(action_);
  }
  void disappear(Node& n) const override {
    if (!appear_) n.addPendingAction(action_);
  }

 private:
  std::function<void()> action_;
  bool appear_;
};

class CoordinateSpaceElement final : public ModifierElement {
 public:
  CoordinateSpaceElement(std::shared_ptr<const Element> c, std::string name)
      : ModifierElement(std::move(c)), name_(std::move(name)) {}
  const std::string& coordinateSpaceName() const override { return name_; }

 private:
  std::string name_;
};

class AccessibilityElement final : public ModifierElement {
 public:
  AccessibilityElement(std::shared_ptr<const Element> c, std::string id)
      : ModifierElement(std::move(c)), id_(std::move(id)) {}
  // Points into this element, so the pointer is good only while the element lives.
  const std::string* identifier() const override { return &id_; }
  void updateView(Node&, ui::View& v) const override { v.setAccessibilityIdentifier(id_); }

 private:
  std::string id_;
};

// The flags are independent: contentShape makes an otherwise empty area catch hits, while
// allowsHitTesting only permits or blocks them. Passing true to the latter therefore gives a
// spacer no shape.
class HitTestingElement final : public ModifierElement {
 public:
  HitTestingElement(std::shared_ptr<const Element> c, bool allows, bool shape)
      : ModifierElement(std::move(c)), allows_(allows), shape_(shape) {}
  bool allowsHitTesting() const override { return allows_; }
  bool hitTestable(const Node&) const override { return shape_; }
  void updateView(Node&, ui::View& v) const override { v.setUserInteractionEnabled(allows_); }

 private:
  bool allows_, shape_;
};

class TapElement final : public ModifierElement {
 public:
  TapElement(std::shared_ptr<const Element> c, int count, std::function<void(TapLocation)> a)
      : ModifierElement(std::move(c)), count_(count),
        action_(std::make_shared<std::function<void(TapLocation)>>(std::move(a))) {}
  // A disabled environment makes the area stop counting as tappable, in line with the recognizer
  // being switched off below.
  bool hitTestable(const Node& n) const override { return n.environment().isEnabled; }
  void updateView(Node& n, ui::View& v) const override {
    struct Recognizer {
      std::shared_ptr<ui::TapGestureRecognizer> tap;
      std::shared_ptr<std::function<void(TapLocation)>> action;
    };
    auto& r = n.scratch<Recognizer>();
    // Refreshed on every update, so the recognizer calls the newest closure with its current
    // captures although it is created only once.
    r.action = action_;
    if (!r.tap) {
      // Created once per node, so an update in the middle of a gesture does not replace the
      // recognizer. The handler refers to `r` in the scratch storage, which must stay in place for
      // as long as the recognizer can fire.
      r.tap = ui::TapGestureRecognizer::make([&r](ui::GestureRecognizer& g) {
        // Only the ended state triggers the action, with the location in the coordinates of the
        // recognizer's own view.
        if (g.state() == ui::GestureRecognizer::State::ended && r.action)
          (*r.action)({g.location(g.view().get())});
      });
      v.addGestureRecognizer(r.tap);
    }
    r.tap->numberOfTapsRequired = count_;
    // Disabling keeps the recognizer attached, so enabling it again needs no new one.
    r.tap->setEnabled(n.environment().isEnabled);
  }

 private:
  int count_;
  std::shared_ptr<std::function<void(TapLocation)>> action_;
};

class AnimationElement final : public ModifierElement {
 public:
  AnimationElement(std::shared_ptr<const Element> c, std::optional<Animation> a,
                   std::function<bool(Node&)> changed)
      : ModifierElement(std::move(c)), animation_(a), changed_(std::move(changed)) {}
  void expand(Context& ctx, std::vector<Child>& out) const override {
    // Expansion comes before the layout it affects, so the animation is tied to the next pass. If
    // the counter stands at 7 and the value changed, 8 is stored and animationFor answers during
    // pass 8 only. An expansion without a change stores 0.
    ctx.node().scratch<Active>().pass = changed_(ctx.node()) ? ctx.node().graph().layoutPass() + 1 : 0;
    ModifierElement::expand(ctx, out);
  }
  std::optional<Animation> animationFor(Node& n) const override {
    if (n.scratch<Active>().pass == n.graph().layoutPass()) return animation_;
    return std::nullopt;
  }

 private:
  struct Active {
    uint64_t pass = 0;
  };
  std::optional<Animation> animation_;
  std::function<bool(Node&)> changed_;
};

// Notes insertions and removals in the graph's record of animations, and only while an animation
// is pending; without one they leave no trace.
class TransitionElement final : public ModifierElement {
 public:
  TransitionElement(std::shared_ptr<const Element> c, Transition t)
      : ModifierElement(std::move(c)), t_(t) {}
  void appear(Node& n) const override { record(n, "insert"); }
  void disappear(Node& n) const override { record(n, "remove"); }

 private:
  void record(Node& n, const char* what) const {
    const auto& anim = n.graph().pendingAnimation();
    if (!anim) return;
    std::string id;
    // Looks for a name at this node and then upwards, taking the nearest identifier that is not
    // empty.
    for (const Node* p = &n; p && id.empty(); p = p->parent())
      if (const auto* i = p->element().identifier()) id = *i;
    // If no ancestor is named, follows the first children downwards. When that finds nothing
    // either, the entry is recorded with an empty id.
    for (Node* p = &n; p && id.empty();) {
      const auto& kids = p->children();
      p = kids.empty() ? nullptr : kids.front().get();
      if (p)
        if (const auto* i = p->element().identifier()) id = *i;
    }
    n.graph().recordAnimation({id, what, t_.description() + " " + anim->description()});
  }
  Transition t_;
};

// Each element class used here takes the wrapped element as its first constructor argument; the
// rest is forwarded as given.
template <class E, class... A>
AnyView wrap(const std::shared_ptr<const Element>& e, A&&... a) {
  return AnyView(std::make_shared<E>(e, std::forward<A>(a)...));
}
}  // namespace

AnyView AnyView::padding(double all) const { return padding(EdgeInsets::all(all)); }
// `set` is a bit mask of edges. With only the leading bit and 20, the insets become {0, 20, 0, 0}.
AnyView AnyView::padding(unsigned set, double l) const {
  return padding(EdgeInsets{set & edges::top ? l : 0, set & edges::leading ? l : 0,
                            set & edges::bottom ? l : 0, set & edges::trailing ? l : 0});
}
AnyView AnyView::padding(EdgeInsets e) const { return wrap<PaddingElement>(element_, e); }

// The exact size travels in the ideal fields, which FrameElement reads as fixed because of the
// final `true`. A missing side follows the child.
AnyView AnyView::frame(std::optional<double> w, std::optional<double> h, Alignment a) const {
  FlexibleFrame f;
  f.idealWidth = w;
  f.idealHeight = h;
  f.alignment = a;
  return wrap<FrameElement>(element_, f, true);
}
AnyView AnyView::frame(FlexibleFrame f) const { return wrap<FrameElement>(element_, f, false); }
AnyView AnyView::offset(double x, double y) const {
  return wrap<OffsetElement>(element_, cg::Point{x, y});
}
AnyView AnyView::aspectRatio(std::optional<double> r, ContentMode m) const {
  return wrap<AspectRatioElement>(element_, r, m);
}
AnyView AnyView::fixedSize(bool h, bool v) const { return wrap<FixedSizeElement>(element_, h, v); }

AnyView AnyView::clipped() const {
  return wrap<ViewPropertyElement>(element_, [](ui::View& v) { v.setClipsToBounds(true); });
}
AnyView AnyView::rotationEffect(double degrees) const {
  // Only the view's transform changes. Layout goes on using the size before rotation, so a turned
  // view can overlap its neighbours.
  return wrap<ViewPropertyElement>(element_, [degrees](ui::View& v) {
    v.setTransform(cg::AffineTransform::rotation(degrees * M_PI / 180));
  });
}
AnyView AnyView::opacity(double value) const {
  return wrap<ViewPropertyElement>(element_, [value](ui::View& v) { v.setAlpha(value); });
}
AnyView AnyView::shadow(ui::Color color, double radius, double x, double y) const {
  // The layer's opacity is set to 1, so the strength of the shadow comes from the colour's alpha.
  // A colour with alpha 0 hides the shadow while keeping the same modifier structure.
  return wrap<ViewPropertyElement>(element_, [=](ui::View& v) {
    auto& l = v.layer();
    l.setShadowColor(color);
    l.setShadowOpacity(1);
    l.setShadowRadius(radius);
    l.setShadowOffset(cg::Size{x, y});
  });
}
AnyView AnyView::background(AnyView view, Alignment a) const {
  return wrap<LayeredElement>(element_, std::move(view), a, false);
}
AnyView AnyView::overlay(AnyView view, Alignment a) const {
  return wrap<LayeredElement>(element_, std::move(view), a, true);
}
AnyView AnyView::coordinateSpace(std::string name) const {
  return wrap<CoordinateSpaceElement>(element_, std::move(name));
}
AnyView AnyView::id(std::string identity) const {
  return wrap<IdentityElement>(element_, std::move(identity));
}

AnyView AnyView::environment(std::function<void(Environment&)> change) const {
  return wrap<EnvironmentElement>(element_, std::move(change));
}
AnyView AnyView::font(ui::Font f) const {
  return environment([f](Environment& e) { e.font = f; });
}
AnyView AnyView::foregroundColor(ui::Color c) const {
  return environment([c](Environment& e) { e.foregroundColor = c; });
}
AnyView AnyView::tracking(double t) const {
  return environment([t](Environment& e) { e.tracking = t; });
}
AnyView AnyView::lineSpacing(double s) const {
  return environment([s](Environment& e) { e.lineSpacing = s; });
}
AnyView AnyView::underline(bool on) const {
  return environment([on](Environment& e) { e.underline = on; });
}
AnyView AnyView::textCase(TextCase c) const {
  return environment([c](Environment& e) { e.textCase = c; });
}
// Passing none overwrites a limit set further out instead of leaving it in force.
AnyView AnyView::lineLimit(std::optional<int64_t> lines) const {
  return environment([lines](Environment& e) { e.lineLimit = lines; });
}
AnyView AnyView::minimumScaleFactor(double f) const {
  return environment([f](Environment& e) { e.minimumScaleFactor = f; });
}
AnyView AnyView::monospacedDigit() const {
  return environment([](Environment& e) { e.monospacedDigit = true; });
}
AnyView AnyView::multilineTextAlignment(ui::TextAlignment a) const {
  return environment([a](Environment& e) { e.multilineTextAlignment = a; });
}
// Combined with the inherited value and not assigned, so disabled(false) inside a disabled parent
// stays disabled: false && true is false.
AnyView AnyView::disabled(bool d) const {
  return environment([d](Environment& e) { e.isEnabled = e.isEnabled && !d; });
}
AnyView AnyView::preferredColorScheme(ColorScheme s) const {
  return environment([s](Environment& e) { e.colorScheme = s; });
}

AnyView AnyView::onAppear(std::function<void()> action) const {
  return wrap<LifeCycleElement>(element_, std::move(action), true);
}
AnyView AnyView::onDisappear(std::function<void()> action) const {
  return wrap<LifeCycleElement>(element_, std::move(action), false);
}

// Adapts the plain action to the form that takes a location, so both overloads share one element
// with a count of 1.
AnyView AnyView::onTapGesture(std::function<void()> action) const {
  return onTapGesture(1, [action = std::move(action)](TapLocation) { action(); });
}
AnyView AnyView::onTapGesture(int count, std::function<void(TapLocation)> action) const {
  return wrap<TapElement>(element_, count, std::move(action));
}
AnyView AnyView::contentShape() const { return wrap<HitTestingElement>(element_, true, true); }
AnyView AnyView::allowsHitTesting(bool enabled) const {
  return wrap<HitTestingElement>(element_, enabled, false);
}

AnyView AnyView::onExitCommand(std::function<void()> action) const {
  return wrap<ViewPropertyElement>(element_,
                                   [action](ui::View& v) { ui::setEscapeAction(v, action); });
}

AnyView AnyView::accessibilityIdentifier(std::string id) const {
  return wrap<AccessibilityElement>(element_, std::move(id));
}
AnyView AnyView::accessibilityLabel(std::string label) const {
  return wrap<ViewPropertyElement>(element_,
                                   [label](ui::View& v) { v.setAccessibilityLabel(label); });
}

// The hint is a field of NodeView and not of ui::View, so it is skipped for a hosted view of
// another type.
AnyView AnyView::accessibilityHint(std::string hint) const {
  return wrap<ViewPropertyElement>(element_, [hint](ui::View& v) {
    if (auto* n = dynamic_cast<NodeView*>(&v)) n->accessibilityHint = hint;
  });
}
AnyView AnyView::accessibilityHeader() const {
  return wrap<ViewPropertyElement>(element_, [](ui::View& v) {
    if (auto* n = dynamic_cast<NodeView*>(&v)) n->isAccessibilityHeader = true;
  });
}

AnyView AnyView::transition(Transition t) const { return wrap<TransitionElement>(element_, t); }

namespace detail {
// Gives code outside this file a way to build an AnimationElement, which is otherwise hidden in
// the unnamed namespace.
AnyView animated(const std::shared_ptr<const Element>& e, std::optional<Animation> a,
                 std::function<bool(Node&)> changed) {
  return wrap<AnimationElement>(e, a, std::move(changed));
}
}  // namespace detail

}  // namespace sui
