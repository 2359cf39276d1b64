/*
 * Builds modifiers that work on frames during layout, and a view that evaluates itself again on a
 * timer. The safe area elements stretch a frame past the safe bounds or reserve a strip for an
 * inset. Matched geometry shares frames through a map on the graph: sources write theirs while
 * being placed, and followers read them in didLayout. The timeline keeps itself going by
 * scheduling one delayed evaluation from each expansion.
 */
#include "platform/swiftui/SafeArea.h"

#include <cmath>
#include <map>

#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/Context.h"
#include "platform/swiftui/Graph.h"
#include "platform/swiftui/Stacks.h"

namespace sui {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kTouching = 0.5;  // how near a frame edge must be to the safe area's

Node* only(Node& n) {
  auto kids = n.layoutChildren();
  return kids.empty() ? nullptr : kids.front();
}

class IgnoresSafeAreaElement final : public ModifierElement {
 public:
  IgnoresSafeAreaElement(std::shared_ptr<const Element> c, unsigned regions, unsigned e)
      : ModifierElement(std::move(c)), regions_(regions), edges_(e) {}
  void placeChildren(Node& n, cg::Size size) const override {
    // Three nested areas matter here: the safe bounds, the container's bounds without the
    // keyboard, and the host's full bounds.
    const cg::Rect safe = n.graph().bounds();
    const bool container = regions_ & safeAreaRegions::container;
    const cg::Rect host = n.graph().hostBounds();
    // Edges are compared in the host's coordinates, while `f` is in the parent's. Only distances
    // pass from one to the other.
    const cg::Rect at = n.frameInHost();
    cg::Rect f = n.frame();
    // Grows an edge only if it was asked for, touches the safe area's edge and has somewhere to
    // go. For top and leading the origin moves back by as much as the size grows, which keeps the
    // opposite edge still.
    auto extend = [&](unsigned edge, bool touches, double by) {
      if (!(edges_ & edge) || !touches || by <= 0) return;
      if (edge == edges::top) f.origin.y -= by, f.size.height += by;
      if (edge == edges::bottom) f.size.height += by;
      if (edge == edges::leading) f.origin.x -= by, f.size.width += by;
      if (edge == edges::trailing) f.size.width += by;
    };
    extend(edges::top, container && std::abs(at.minY() - safe.minY()) < kTouching,
           safe.minY() - host.minY());
    // Below the bottom of the bounds lie the keyboard (when up), then the container's inset.
    double bottom = safe.maxY();
    // Say the host ends at 844, the container at 810 and the keyboard leaves 500. Ignoring only
    // the keyboard reaches 810, ignoring both reaches 844, and ignoring only the container stays
    // at 500, so content does not slide under the keyboard. With no keyboard, ignoring the
    // container reaches 844.
    const bool keyboard = n.graph().keyboardShown();
    if (regions_ & safeAreaRegions::keyboard && keyboard) bottom = n.graph().containerBounds().maxY();
    if (regions_ & safeAreaRegions::container && (!keyboard || regions_ & safeAreaRegions::keyboard))
      bottom = host.maxY();
    extend(edges::bottom, std::abs(at.maxY() - safe.maxY()) < kTouching, bottom - safe.maxY());
    extend(edges::leading, container && std::abs(at.minX() - safe.minX()) < kTouching,
           safe.minX() - host.minX());
    extend(edges::trailing, container && std::abs(at.maxX() - safe.maxX()) < kTouching,
           host.maxX() - safe.maxX());
    // The child is measured against the extended frame, not the size passed in, or it would not
    // fill the added space.
    n.setFrame(f);
    if (Node* c = only(n)) c->place({{0, 0}, c->measure(ProposedViewSize::of(f.size))});
    (void)size;
  }

 private:
  unsigned regions_, edges_;
};

class SafeAreaInsetElement final : public ModifierElement {
 public:
  SafeAreaInsetElement(std::shared_ptr<const Element> c, VerticalEdge e, AnyView inset, double s)
      : ModifierElement(std::move(c)), edge_(e), inset_(std::move(inset)), spacing_(s) {}
  void expand(Context& ctx, std::vector<Child>& out) const override {
    ModifierElement::expand(ctx, out);
    // Pushed after the content, since parts() takes the first child as the content and the second
    // as the inset.
    out.push_back({inset_, "inset"});
  }
  std::pair<Node*, Node*> parts(Node& n) const {
    const auto& k = n.children();
    if (k.size() < 2) return {nullptr, nullptr};
    return {k[0].get(), k[1].get()};
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    auto [main, inset] = parts(n);
    if (!main) return {};
    // The inset is measured first, at its ideal height, and the content gets the rest. With 300
    // offered, an inset of 40 and a spacing of 8, the content is offered 252. An absent height
    // stays absent for the content.
    const cg::Size in = inset->measure({p.width, std::nullopt});
    const double used = in.height + spacing_;
    cg::Size m = main->measure({p.width, p.height ? std::optional(std::max(0.0, *p.height - used))
                                                  : std::nullopt});
    return {std::max(m.width, in.width), m.height + used};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    auto [main, inset] = parts(n);
    if (!main) return;
    const cg::Size in = inset->measure({size.width, std::nullopt});
    const double rest = std::max(0.0, size.height - in.height - spacing_);
    const cg::Size m = main->measure({size.width, rest});
    const bool top = edge_ == VerticalEdge::top;
    // Both parts are centred across. A top inset pushes the content down by its height and the
    // spacing; a bottom one leaves the content at 0 and sits against the lower edge.
    main->place({{(size.width - m.width) / 2, top ? in.height + spacing_ : 0}, m});
    inset->place({{(size.width - in.width) / 2, top ? 0 : size.height - in.height}, in});
  }

 private:
  VerticalEdge edge_;
  AnyView inset_;
  double spacing_;
};

class MatchedGeometryElement final : public ModifierElement {
 public:
  MatchedGeometryElement(std::shared_ptr<const Element> c, std::string key, bool source)
      : ModifierElement(std::move(c)), key_(std::move(key)), source_(source) {}
  bool observesLayout() const override { return true; }
  void placeChildren(Node& n, cg::Size size) const override {
    // Stored in host coordinates, because a follower may have a different parent.
    if (source_) n.graph().matchedGeometry()[key_] = n.frameInHost();
    ModifierElement::placeChildren(n, size);
  }
  void didLayout(Node& n) const override {
    if (source_) return;
    const auto& frames = n.graph().matchedGeometry();
    auto it = frames.find(key_);
    // With no source recorded under the key, the view keeps its own frame.
    if (it == frames.end()) return;
    const cg::Rect here = n.frameInHost();
    cg::Rect f = n.frame();
    // Adds the distance between the two host positions to the local origin. With the source at x
    // 100, this view at 30 and its local x 10, the new x is 80.
    f.origin.x += it->second.origin.x - here.origin.x;
    f.origin.y += it->second.origin.y - here.origin.y;
    f.size = it->second.size;
    n.setFrame(f);
    if (Node* c = only(n)) c->place({{0, 0}, c->measure(ProposedViewSize::of(f.size))});
  }

 private:
  std::string key_;
  bool source_;
};

class TimelineElement final : public Element {
 public:
  TimelineElement(double interval, bool paused, std::function<AnyView(const TimelineContext&)> c)
      : interval_(interval), paused_(paused), content_(std::move(c)) {}
  bool isTransparent() const override { return true; }
  void expand(Context& ctx, std::vector<Child>& out) const override {
    out.push_back({content_({fnd::Date::now().timeIntervalSinceReferenceDate()}), {}});
    // Marks a timer as outstanding. The node can be evaluated for other reasons too, and without
    // the flag each time would start another chain of timers.
    auto& pending = ctx.node().scratch<bool>();
    // Pausing does not cancel a timer already set: it fires once more, and that evaluation
    // schedules nothing.
    if (paused_ || pending) return;
    pending = true;
    // Held weakly, so a waiting timer does not keep a removed node alive; a detached node ends the
    // chain.
    fnd::DispatchQueue::main()->asyncAfter(interval_, [weak = ctx.node().weak_from_this()] {
      auto n = weak.lock();
      if (!n || !n->isAttached()) return;
      // Cleared before asking for evaluation, so that the coming expansion can schedule the next
      // tick.
      n->scratch<bool>() = false;
      n->setNeedsEvaluation();
    });
  }

 private:
  double interval_;
  bool paused_;
  std::function<AnyView(const TimelineContext&)> content_;
};

}  // namespace

AnyView ignoresSafeArea(const AnyView& view, unsigned regions, unsigned edgeSet) {
  return AnyView(std::make_shared<IgnoresSafeAreaElement>(view.element(), regions, edgeSet));
}

AnyView safeAreaInset(const AnyView& view, VerticalEdge edge, AnyView content,
                      std::optional<double> spacing) {
  return AnyView(std::make_shared<SafeAreaInsetElement>(view.element(), edge, std::move(content),
                                                        spacing.value_or(0)));
}

AnyView matchedGeometryEffect(const AnyView& view, std::string id, std::string ns, bool isSource) {
  // The separator keeps the pairs apart: "a" with "bc" and "ab" with "c" would otherwise share the
  // key "abc".
  return AnyView(
      std::make_shared<MatchedGeometryElement>(view.element(), ns + '\x1f' + id, isSource));
}

AnyView TimelineView(std::optional<double> minimumInterval, bool paused,
                     std::function<AnyView(const TimelineContext&)> content) {
  // Without an interval it ticks about 60 times a second.
  return AnyView(std::make_shared<TimelineElement>(minimumInterval.value_or(kFrame), paused,
                                                   std::move(content)));
}

}  // namespace sui
