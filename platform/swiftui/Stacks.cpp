/*
 * Lays out children in a column, a row or on top of each other, and provides the spacer that fills
 * what is left. A stack measures and places through the same distribute step, which is given the
 * proposal both times so that the sizes agree. Spacers need to know their direction, so they look
 * up through their ancestors for the nearest stack axis. The public functions at the end only fill
 * in defaults and wrap the elements.
 */
#include "platform/swiftui/Stacks.h"

#include <algorithm>
#include <numeric>

#include "platform/swiftui/Node.h"

namespace sui {

void ForEachElement::expand(Context&, std::vector<Child>& out) const {
  // Adds to what is already in the list, so several groups can expand into one. All children are
  // made here; lazy containers can use child to make single ones.
  out.reserve(out.size() + count_);
  for (size_t i = 0; i < count_; ++i) out.push_back(make_(i));
}

namespace {

// Holds a fixed list of children and passes them on without an identity of their own, unlike those
// of a ForEach.
class ChildrenElement : public Element {
 public:
  explicit ChildrenElement(std::vector<AnyView> children) : children_(std::move(children)) {}
  void expand(Context&, std::vector<Child>& out) const override {
    for (const auto& c : children_) out.push_back({c, {}});
  }

 protected:
  std::vector<AnyView> children_;
};

// Sizes along and across an axis.
double along(Axis a, cg::Size s) { return a == Axis::vertical ? s.height : s.width; }
double across(Axis a, cg::Size s) { return a == Axis::vertical ? s.width : s.height; }
// A proposal is ordered width, height, so the length along the axis goes second for a vertical
// stack and first for a horizontal one.
ProposedViewSize propose(Axis a, std::optional<double> alongV, std::optional<double> acrossV) {
  return a == Axis::vertical ? ProposedViewSize{acrossV, alongV} : ProposedViewSize{alongV, acrossV};
}

// Declared early because the stack needs it before SpacerElement is defined.
bool isSpacer(const Node& n);

class StackElement final : public ChildrenElement {
 public:
  StackElement(Axis axis, int alignment, std::optional<double> spacing, std::vector<AnyView> c)
      : ChildrenElement(std::move(c)), axis_(axis), alignment_(alignment),
        spacing_(spacing.value_or(kDefaultSpacing)) {}
  // One class serves both directions, so each axis reports its own tag type and a row is not taken
  // for a column.
  const std::type_info& kind() const override {
    return axis_ == Axis::vertical ? typeid(VerticalTag) : typeid(HorizontalTag);
  }
  std::optional<Axis> stackAxis() const override { return axis_; }

  // Offers each child an equal share of what is left, least flexible first. Flexibility is
  // what a child takes along the axis when offered nothing and everything at its ideal size
  // across: probes that stay the same however deep the stacks nest. Spacers come last and their
  // least lengths are kept for them, so a text beside a spacer takes the room it needs.
  std::vector<cg::Size> distribute(const std::vector<Node*>& kids, const ProposedViewSize& p) const {
    std::vector<cg::Size> sizes(kids.size());
    const std::optional<double> a = axis_ == Axis::vertical ? p.height : p.width;
    const std::optional<double> x = axis_ == Axis::vertical ? p.width : p.height;
    // With no length to share, each child takes its ideal size along the axis.
    if (!a) {
      for (size_t i = 0; i < kids.size(); ++i) sizes[i] = kids[i]->measure(propose(axis_, {}, x));
      return sizes;
    }
    std::vector<double> least(kids.size()), flex(kids.size());
    std::vector<bool> spacer(kids.size());
    double reserved = 0;
    size_t others = 0;
    for (size_t i = 0; i < kids.size(); ++i) {
      least[i] = along(axis_, kids[i]->measure(propose(axis_, 0.0, std::nullopt)));
      const double hi = along(axis_, kids[i]->measure(propose(axis_, infinity, std::nullopt)));
      flex[i] = hi - least[i];
      spacer[i] = isSpacer(*kids[i]);
      if (spacer[i])
        reserved += least[i];
      else
        ++others;
    }
    std::vector<size_t> order(kids.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
      // Spacers sort after everything else, then lower flexibility first. The sort is stable, so
      // equal children keep their order.
      return spacer[l] != spacer[r] ? spacer[r] : flex[l] < flex[r];
    });
    double remaining = *a - spacing_ * double(kids.size() - 1);
    size_t left = kids.size();
    for (size_t i : order) {
      // Once the spacers' turn comes, left counts only spacers, so they split the rest evenly. The
      // others divide what remains after the reserve; others-- still counts the current child in
      // its own share.
      const double share =
          spacer[i] ? remaining / double(left) : (remaining - reserved) / double(others--);
      // Children that took more than their share can push the rest below zero, and a negative
      // length must not be proposed.
      sizes[i] = kids[i]->measure(propose(axis_, std::max(0.0, share), x));
      remaining -= along(axis_, sizes[i]);
      --left;
    }
    return sizes;
  }

  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    auto kids = n.layoutChildren();
    if (kids.empty()) return {};
    auto sizes = distribute(kids, p);
    double total = spacing_ * double(kids.size() - 1), cross = 0;
    for (const auto& s : sizes) {
      total += along(axis_, s);
      cross = std::max(cross, across(axis_, s));
    }
    return axis_ == Axis::vertical ? cg::Size{cross, total} : cg::Size{total, cross};
  }

  void placeChildren(Node& n, cg::Size size) const override {
    auto kids = n.layoutChildren();
    if (kids.empty()) return;
    // Uses the proposal the node was measured with, not the final size, so the children come out
    // as they did in sizeThatFits.
    auto sizes = distribute(kids, n.proposal());
    double pos = 0;
    const double room = across(axis_, size);
    for (size_t i = 0; i < kids.size(); ++i) {
      const double c = across(axis_, sizes[i]);
      // For a child 60 across in a room of 100, the three alignments give 0, 20 and 40.
      const double off = alignment_ == 0 ? 0 : alignment_ == 1 ? (room - c) / 2 : room - c;
      const cg::Point origin = axis_ == Axis::vertical ? cg::Point{off, pos} : cg::Point{pos, off};
      kids[i]->place({origin, sizes[i]});
      pos += along(axis_, sizes[i]) + spacing_;
    }
  }

 private:
  struct VerticalTag {};
  struct HorizontalTag {};
  Axis axis_;
  int alignment_;  // leading/top, centre, trailing/bottom
  double spacing_;
};

class ZStackElement final : public ChildrenElement {
 public:
  ZStackElement(Alignment a, std::vector<AnyView> c) : ChildrenElement(std::move(c)), a_(a) {}
  void placeChildren(Node& n, cg::Size size) const override {
    for (Node* c : n.layoutChildren()) {
      // Each child is offered the whole proposal, independent of its siblings, and aligned by its
      // own size.
      const cg::Size s = c->measure(n.proposal());
      c->place({a_.position(s, size), s});
    }
  }

 private:
  Alignment a_;
};

class SpacerElement final : public Element {
 public:
  explicit SpacerElement(double minLength) : min_(minLength) {}
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    std::optional<Axis> axis;
    // Climbs through groups and transparent elements, such as a ForEach, and stops at the first
    // real ancestor. The axis is read before that check, so a stack that is itself the stopping
    // point still counts.
    for (Node* q = n.parent(); q && !axis; q = q->parent()) {
      axis = q->element().stackAxis();
      if (!q->isGroup() && !q->element().isTransparent()) break;
    }
    // No proposal gives the minimum, and so does a smaller one; with a minimum of 8, offers of 0
    // and 40 give 8 and 40.
    auto grow = [&](std::optional<double> v) { return v ? std::max(min_, *v) : min_; };
    // Outside a stack it grows both ways. Inside one it is zero across, so it never makes the
    // stack wider than its other children do.
    if (!axis) return {grow(p.width), grow(p.height)};
    if (*axis == Axis::vertical) return {0, grow(p.height)};
    return {grow(p.width), 0};
  }

 private:
  double min_;
};

// Matches the exact element type, so a node whose element is a modifier around a spacer is shared
// out with the ordinary children.
bool isSpacer(const Node& n) { return typeid(n.element()) == typeid(SpacerElement); }

}  // namespace

AnyView VStack(std::vector<AnyView> c) {
  return VStack(HorizontalAlignment::center, std::nullopt, std::move(c));
}
AnyView VStack(HorizontalAlignment a, std::optional<double> spacing, std::vector<AnyView> c) {
  // The alignment travels as a number, so both alignment enums must run start, centre, end from 0.
  return AnyView(std::make_shared<StackElement>(Axis::vertical, int(a), spacing, std::move(c)));
}
AnyView HStack(std::vector<AnyView> c) {
  return HStack(VerticalAlignment::center, std::nullopt, std::move(c));
}
AnyView HStack(VerticalAlignment a, std::optional<double> spacing, std::vector<AnyView> c) {
  return AnyView(std::make_shared<StackElement>(Axis::horizontal, int(a), spacing, std::move(c)));
}
AnyView ZStack(std::vector<AnyView> c) { return ZStack(Alignment::center(), std::move(c)); }
AnyView ZStack(Alignment a, std::vector<AnyView> c) {
  return AnyView(std::make_shared<ZStackElement>(a, std::move(c)));
}
AnyView Spacer(std::optional<double> minLength) {
  // Only a missing minimum becomes 8; an explicit 0 is kept and lets the spacer vanish.
  return AnyView(std::make_shared<SpacerElement>(minLength.value_or(kDefaultSpacing)));
}

}  // namespace sui
