/*
 * Implements scroll views, their proxy, and lazy stacks and grids over the kit's scroll view. A
 * change in the kit view's geometry asks the graph for layout; each lazy container then finds
 * which rows fall in the window of the nearest scroll view, builds those, and stores their lengths
 * in its node's scratch. A length that differs from its estimate asks for another layout.
 * ScrollElement leaves the content size in scratch while placing, and updateView later hands it to
 * the kit view. Jumps to an id go through findChild, which can also locate rows not built, and
 * then reveal.
 */
#include "platform/swiftui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/swiftui/Graph.h"
#include "platform/swiftui/NodeView.h"
#include "platform/swiftui/Stacks.h"
#include "platform/swiftui/Animation.h"
#include "platform/swiftui/Context.h"
#include "platform/uikit/ScrollView.h"

namespace sui {

namespace {

// Rows past the visible part that lazy containers build, as a share of the view's length.
constexpr double kLazyMargin = 0.5;
// The row length assumed before any row is measured.
constexpr double kEstimatedRow = 44;

class ScrollHost;

// Folds the kit's drag, deceleration and animation callbacks into one phase. A drag that ends with
// speed passes through decelerating and becomes idle when that ends; one that ends at rest is idle
// at once.
class ScrollPhases final : public ui::ScrollViewDelegate {
 public:
  void scrollViewWillBeginDragging(ui::ScrollView&) override { set(ScrollPhase::interacting); }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    set(decelerate ? ScrollPhase::decelerating : ScrollPhase::idle);
  }
  void scrollViewDidEndDecelerating(ui::ScrollView&) override { set(ScrollPhase::idle); }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { set(ScrollPhase::idle); }
  void set(ScrollPhase p) {
    // Several callbacks can end in the same phase, so a repeat is dropped and the listener hears
    // of changes only.
    if (p == phase) return;
    // Stored before the call, so a listener that causes another callback is compared with the new
    // phase.
    phase = p;
    if (onChange) onChange(p);
  }
  ScrollPhase phase = ScrollPhase::idle;
  std::function<void(ScrollPhase)> onChange;
};

class ScrollHost final : public ui::ScrollView {
 public:
  static std::shared_ptr<ScrollHost> make(Node& n) {
    auto v = std::shared_ptr<ScrollHost>(new ScrollHost(n));
    v->init();
    v->setDelegate(v->phases);
    // The observer belongs to the view and may run after the node is gone or detached; the weak
    // pointer lets it do nothing then.
    std::weak_ptr<Node> node = n.weak_from_this();
    v->addGeometryObserver([node](ui::ScrollView&) {
      if (auto l = node.lock(); l && l->isAttached()) l->graph().setNeedsLayout();
    });
    return v;
  }
  std::shared_ptr<ui::View> hitTest(cg::Point p, const ui::Event* e) override {
    return hitTestHosted(*this, p, e, true);
  }
  std::shared_ptr<ScrollPhases> phases = std::make_shared<ScrollPhases>();
  // The last id passed through the position binding in either direction. updateView compares
  // against it to tell a value set from outside from one it reported itself.
  std::optional<std::string> reportedPosition;
  // A proxy's request made before the host had a size, carried out once it has one.
  struct Reveal {
    std::string id;
    std::optional<UnitPoint> anchor;
  };
  std::optional<Reveal> pendingReveal;

 private:
  explicit ScrollHost(Node&) : ui::ScrollView({}) {}
};

// Before the host has a size the tree is laid out at its smallest, so no scroll position
// reckoned then would hold.
bool hostHasSize(const Node& n) {
  const cg::Size s = n.graph().bounds().size;
  return s.width > 0 && s.height > 0;
}

// Null when the content produces no layout children; callers then treat the content as having zero
// size.
Node* firstChild(Node& n) {
  auto kids = n.layoutChildren();
  return kids.empty() ? nullptr : kids.front();
}

// The first node with an explicit id whose frame reaches below the top of the visible part.
const Node* firstVisibleIdentified(const Node& n, const Node& scroll, double top) {
  for (const auto& c : n.children()) {
    // Keys made from explicit ids start with '='. Such a node is judged by its own frame and its
    // subtree is not searched, so an outer id wins over ids nested in it.
    if (c->key().starts_with('=')) {
      // Strictly greater: with top at 44, a row spanning 0 to 44 is already out of view and the
      // next one is taken.
      if (c->frameIn(scroll).maxY() > top) return c.get();
      continue;
    }
    if (const Node* f = firstVisibleIdentified(*c, scroll, top)) return f;
  }
  return nullptr;
}

// Searches depth first and returns the frame in the scroll view's content coordinates, or nothing
// for an unknown id. When an id occurs twice, the first one met wins.
std::optional<cg::Rect> findChild(Node& n, const std::string& id, const Node& scroll) {
  for (const auto& c : n.children()) {
    if (c->key() == "=" + id) return c->frameIn(scroll);
    // A lazy container answers for rows it has not built, using estimated lengths where none are
    // measured.
    if (auto r = c->element().frameOfChild(*c, id)) {
      const cg::Rect base = c->frameIn(scroll);
      // The container's answer is relative to itself: a row at y 88 in a container at y 100 is at
      // 188 here.
      return cg::Rect{{base.origin.x + r->origin.x, base.origin.y + r->origin.y}, r->size};
    }
    if (auto r = findChild(*c, id, scroll)) return r;
  }
  return std::nullopt;
}

// Moves `sv` so that `target` (content coordinates) sits at `anchor`, or just comes into view.
void reveal(ui::ScrollView& sv, const cg::Rect& target, std::optional<UnitPoint> anchor, bool animated) {
  const cg::Size view = sv.bounds().size;
  cg::Point offset = sv.contentOffset();
  if (anchor) {
    // Lines up the same relative point of target and view. With anchor y 0.5, a target from 1000
    // to 1044 and a view 400 high, the offset is 1000 + 0.5 * (44 - 400) = 822, which puts the
    // target's middle at the view's middle.
    offset = {target.origin.x + anchor->x * (target.size.width - view.width),
              target.origin.y + anchor->y * (target.size.height - view.height)};
  } else {
    // A target already in view leaves the offset alone. From offset 0 in a view 400 high, a target
    // ending at 1044 moves it to 644, just enough to show its bottom edge.
    if (target.minY() < offset.y) offset.y = target.minY();
    else if (target.maxY() > offset.y + view.height) offset.y = target.maxY() - view.height;
    if (target.minX() < offset.x) offset.x = target.minX();
    else if (target.maxX() > offset.x + view.width) offset.x = target.maxX() - view.width;
  }
  const cg::Point lo = sv.minimumContentOffset(), hi = sv.maximumContentOffset();
  // std::clamp needs ordered bounds. If the maximum offset falls below the minimum, the offset
  // settles at the minimum.
  offset.x = std::clamp(offset.x, lo.x, std::max(lo.x, hi.x));
  offset.y = std::clamp(offset.y, lo.y, std::max(lo.y, hi.y));
  sv.setContentOffset(offset, animated);
}

class ScrollElement final : public Element {
 public:
  ScrollElement(AnyView content, ScrollOptions o) : content_(std::move(content)), o_(std::move(o)) {}
  void expand(Context&, std::vector<Child>& out) const override { out.push_back({content_, {}}); }

  // Takes the margins off the size across the axis and leaves the length along it open, so the
  // content chooses its own. With leading and trailing margins of 16, a width of 390 becomes 358.
  ProposedViewSize contentProposal(const ProposedViewSize& p) const {
    const auto& m = o_.contentMargins;
    auto less = [](std::optional<double> v, double by) -> std::optional<double> {
      if (!v) return v;
      // Margins wider than the view give a proposal of zero, not a negative one.
      return std::max(0.0, *v - by);
    };
    if (o_.axis == Axis::vertical) return {less(p.width, m.leading + m.trailing), std::nullopt};
    return {std::nullopt, less(p.height, m.top + m.bottom)};
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    // With both sides proposed the scroll view fills them whatever its content, so nothing is
    // measured; otherwise the missing side comes from the content plus its margins.
    if (p.width && p.height) return {*p.width, *p.height};
    Node* c = firstChild(n);
    const cg::Size s = c ? c->measure(contentProposal(p)) : cg::Size{};
    const auto& m = o_.contentMargins;
    return {p.width.value_or(s.width + m.leading + m.trailing),
            p.height.value_or(s.height + m.top + m.bottom)};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    const auto& m = o_.contentMargins;
    cg::Size content;
    if (Node* c = firstChild(n)) {
      content = c->measure(contentProposal(ProposedViewSize::of(size)));
      c->place({{m.leading, m.top}, content});
    }
    // The scrollable size includes the margins, and is just the margins when there is no content.
    n.scratch<cg::Size>() = {content.width + m.leading + m.trailing,
                             content.height + m.top + m.bottom};
  }
  std::shared_ptr<ui::View> makeView(Node& n) const override { return ScrollHost::make(n); }
  void updateView(Node& n, ui::View& v) const override {
    auto& sv = static_cast<ScrollHost&>(v);
    // Comes before the reveals below, which clamp to an offset range that depends on the content
    // size.
    sv.setContentSize(n.scratch<cg::Size>());
    sv.showsVerticalScrollIndicator = sv.showsHorizontalScrollIndicator = o_.showsIndicators;
    sv.alwaysBounceVertical = o_.axis == Axis::vertical && !o_.bounceBasedOnSize;
    sv.alwaysBounceHorizontal = o_.axis == Axis::horizontal && !o_.bounceBasedOnSize;
    sv.isPagingEnabled = o_.paging;
    sv.setScrollEnabled(!o_.scrollDisabled);
    sv.phases->onChange = o_.onPhaseChange;
    if (sv.pendingReveal && hostHasSize(n)) {
      // Taken out before the search, so a waiting request is tried once, even if its id is not
      // found.
      const auto wanted = std::exchange(sv.pendingReveal, std::nullopt);
      if (auto r = findChild(n, wanted->id, n)) reveal(sv, *r, wanted->anchor, false);
    }
    if (!o_.position) return;
    // A new value of the binding scrolls there; scrolling reports the first child in view.
    const auto wanted = o_.position->get();
    if (wanted && wanted != sv.reportedPosition) {
      // Recorded before moving, so that the same value does not scroll again at the next update
      // and pull the user back. An initial value counts as new, because reportedPosition starts
      // out empty.
      sv.reportedPosition = wanted;
      if (auto r = findChild(n, *wanted, n)) reveal(sv, *r, UnitPoint{0, 0}, false);
      return;
    }
    const double top = (o_.axis == Axis::vertical ? sv.contentOffset().y : sv.contentOffset().x);
    if (const Node* first = firstVisibleIdentified(n, n, top)) {
      std::string id = first->key().substr(1);
      if (id != sv.reportedPosition) {
        // Set before the binding is written: the next update then finds the binding equal to the
        // reported id and does not scroll to it.
        sv.reportedPosition = id;
        if (wanted != id) o_.position->set(id);
      }
    }
  }
  cg::Point contentOffset(const Node& n) const override {
    return n.view() ? static_cast<const ui::ScrollView&>(*n.view()).contentOffset() : cg::Point{};
  }
  // Having a visible rect is what marks a node as a scroll view for window() and scrollBelow().
  // scrollTo() casts the view of such a node to ScrollHost, so an element with another kind of
  // view must not return one.
  std::optional<cg::Rect> visibleRect(const Node& n) const override {
    return cg::Rect{contentOffset(n), n.frame().size};
  }
  bool hitTestable(const Node&) const override { return true; }

 private:
  AnyView content_;
  ScrollOptions o_;
};

// The children of a lazy container as one list, groups (ForEach) opened without building.
class Rows {
 public:
  // Keeps pointers into `children`, so a Rows must not outlive that vector. Making one asks groups
  // for their counts only.
  explicit Rows(const std::vector<AnyView>& children) {
    for (size_t i = 0; i < children.size(); ++i) {
      const auto* each = dynamic_cast<const ForEachElement*>(children[i].element().get());
      starts_.push_back(count_);
      parts_.push_back({&children[i], each});
      count_ += each ? each->count() : 1;
    }
  }
  size_t count() const { return count_; }
  Child make(size_t row) const {
    // Finds the last part that starts at or before the row; the row must be below count(). For a
    // view, a group of five and a view, starts_ is 0, 1, 6, so row 3 is child 2 of the group.
    // Empty groups share their start with the next part and are passed over, since the last of
    // equal starts is taken.
    const size_t part = size_t(std::upper_bound(starts_.begin(), starts_.end(), row) - starts_.begin()) - 1;
    const auto& [view, each] = parts_[part];
    if (!each) return {*view, "row" + std::to_string(part)};
    Child c = each->child(row - starts_[part]);
    // Children without an id get one from their part and position, which keeps the rows of two
    // groups apart.
    if (c.id.empty()) c.id = std::to_string(part) + "." + std::to_string(row - starts_[part]);
    return c;
  }
  // Makes the Child of each row in turn until one matches, so the cost grows with the row's index.
  std::optional<size_t> indexOf(const std::string& id) const {
    for (size_t r = 0; r < count_; ++r)
      if (make(r).id == id) return r;
    return std::nullopt;
  }

 private:
  std::vector<size_t> starts_;
  std::vector<std::pair<const AnyView*, const ForEachElement*>> parts_;
  size_t count_ = 0;
};

// Row lengths measured so far, and the estimate for the others.
struct RowLengths {
  // Keyed by line number in LazyElement and by child index in the horizontal stack, where the
  // lengths are widths.
  std::map<size_t, double> measured;
  // Always the sum of the values in `measured`; change both through set(), or the estimate and the
  // content length drift.
  double total = 0;
  // The mean of what is known: after rows of 40 and 60, the others count as 50.
  double estimate() const { return measured.empty() ? kEstimatedRow : total / double(measured.size()); }
  double at(size_t row) const {
    auto it = measured.find(row);
    return it == measured.end() ? estimate() : it->second;
  }
  void set(size_t row, double v) {
    auto [it, added] = measured.emplace(row, v);
    // A row measured again first gives back its old length, so it is counted once in the total.
    if (!added) total -= it->second;
    it->second = v;
    total += v;
  }
};

// The part of `n`'s length along the axis that the enclosing scroll view shows, widened by
// the lazy margin; all of it when no scroll view encloses it.
std::pair<double, double> window(const Node& n, Axis axis = Axis::vertical) {
  for (const Node* p = n.parent(); p; p = p->parent()) {
    // The nearest enclosing scroll view decides, whatever its axis.
    if (auto v = p->element().visibleRect(*p)) {
      const cg::Rect r = n.frameIn(*p);
      if (axis == Axis::horizontal) {
        const double margin = v->size.width * kLazyMargin;
        return {v->minX() - r.minX() - margin, v->maxX() - r.minX() + margin};
      }
      // The result is in `n`'s own coordinates. For a view 800 high at offset 1000 and a container
      // at y 100, the margin is 400 and the window runs from 500 to 2100.
      const double margin = v->size.height * kLazyMargin;
      return {v->minY() - r.minY() - margin, v->maxY() - r.minY() + margin};
    }
  }
  return {-infinity, infinity};
}

// Lays rows (of `perRow` children) out in order and builds only the rows in the window.
class LazyElement : public Element {
 public:
  LazyElement(std::vector<AnyView> children, std::optional<double> spacing)
      : children_(std::move(children)), spacing_(spacing.value_or(kDefaultSpacing)) {}
  // placeChildren picks and sets the children itself, because the choice depends on the scroll
  // position.
  bool buildsChildrenInLayout() const override { return true; }

  // Must be at least 1, since lines() divides by it, and columns() must return that many entries.
  virtual size_t perRow() const = 0;
  // Each column's x and width for a width.
  virtual std::vector<std::pair<double, double>> columns(double width) const = 0;
  virtual double rowSpacing() const { return spacing_; }

  // Rounds up, so a partly filled last row counts: 7 children at 3 per row make 3 lines.
  size_t lines(const Rows& rows) const { return (rows.count() + perRow() - 1) / perRow(); }
  double totalLength(Node& n, const Rows& rows) const {
    const auto& lengths = n.scratch<RowLengths>();
    const size_t count = lines(rows);
    if (count == 0) return 0;
    double sum = rowSpacing() * double(count - 1);
    // Ten lines with spacing 8, two of them measured at 40 and 60, come to 72 + 8 * 50 + 100 =
    // 572.
    sum += lengths.estimate() * double(count - lengths.measured.size()) + lengths.total;
    return sum;
  }
  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Rows rows(children_);
    double width = p.width.value_or(0);
    // With no finite width proposed, the widest child built so far decides; before the first
    // placement that is zero.
    if (!p.width || !std::isfinite(*p.width)) {
      width = 0;
      for (Node* c : n.layoutChildren()) width = std::max(width, c->measure({}).width);
    }
    return {width, totalLength(n, rows)};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    Rows rows(children_);
    auto& lengths = n.scratch<RowLengths>();
    const auto [from, to] = window(n);
    const auto cols = columns(size.width);
    std::vector<std::pair<size_t, double>> shown;  // line, y
    double y = 0;
    for (size_t line = 0, count = lines(rows); line < count; ++line) {
      const double h = lengths.at(line);
      // A line is kept if it touches the window at either end. Its y rests on estimates for the
      // unmeasured lines above it.
      if (y + h >= from && y <= to) shown.push_back({line, y});
      if (y > to) break;
      y += h + rowSpacing();
    }
    std::vector<Child> kids;
    for (const auto& [line, _] : shown)
      for (size_t k = 0; k < perRow() && line * perRow() + k < rows.count(); ++k)
        kids.push_back(rows.make(line * perRow() + k));
    // Children must exist before they can be measured, so the lines are chosen from known or
    // estimated lengths and corrected below.
    n.setChildren(std::move(kids));
    const auto& built = n.children();
    size_t at = 0;
    bool changed = false;
    for (const auto& [line, top] : shown) {
      const size_t begin = at;
      double h = 0;
      // `at` walks the built children in the order they were pushed; the last line may end before
      // its columns do.
      for (size_t k = 0; k < perRow() && at < built.size() && line * perRow() + k < rows.count(); ++k, ++at)
        h = std::max(h, built[at]->measure({cols[k].second, std::nullopt}).height);
      for (size_t i = begin; i < at; ++i) {
        const size_t k = i - begin;
        const cg::Size s = built[i]->measure({cols[k].second, std::nullopt});
        // Each child is centred across its column and aligned to the top of its line, whose height
        // is that of its tallest child.
        built[i]->place({{cols[k].first + (cols[k].second - s.width) / 2, top}, s});
      }
      // A line whose height equals the estimate is still recorded, but only a differing height
      // asks for another layout. That lets the passes settle once the measured lengths stop
      // changing.
      if (lengths.at(line) != h || !lengths.measured.count(line)) {
        changed = changed || lengths.at(line) != h;
        lengths.set(line, h);
      }
    }
    // Rows placed from estimates move once measured: lay out again with the lengths known.
    if (changed) n.graph().setNeedsLayout();
  }
  std::optional<cg::Rect> frameOfChild(Node& n, const std::string& id) const override {
    Rows rows(children_);
    auto index = rows.indexOf(id);
    if (!index) return std::nullopt;
    const auto& lengths = n.scratch<RowLengths>();
    const size_t line = *index / perRow();
    double y = 0;
    for (size_t l = 0; l < line; ++l) y += lengths.at(l) + rowSpacing();
    const auto cols = columns(n.frame().size.width);
    const auto& col = cols[*index % perRow()];
    return cg::Rect{{col.first, y}, {col.second, lengths.at(line)}};
  }

 protected:
  std::vector<AnyView> children_;
  double spacing_;
};

class LazyVStackElement final : public LazyElement {
 public:
  using LazyElement::LazyElement;
  size_t perRow() const override { return 1; }
  std::vector<std::pair<double, double>> columns(double width) const override { return {{0, width}}; }
};

class LazyVGridElement final : public LazyElement {
 public:
  LazyVGridElement(std::vector<GridItem> cols, std::vector<AnyView> c, std::optional<double> s)
      : LazyElement(std::move(c), s), items_(std::move(cols)) {}
  // An empty column list acts as a single column, matching the full-width entry columns() returns
  // for it.
  size_t perRow() const override { return std::max<size_t>(1, items_.size()); }
  std::vector<std::pair<double, double>> columns(double width) const override {
    if (items_.empty()) return {{0, width}};
    double gaps = 0, fixed = 0;
    size_t flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      // The last column's spacing has no column after it and takes no width.
      if (i + 1 < items_.size()) gaps += items_[i].spacing.value_or(kDefaultSpacing);
      if (items_[i].size == GridItem::Size::fixed) fixed += items_[i].value;
      else ++flexible;
    }
    // Flexible columns split what the fixed ones and the gaps leave. At width 390 with one fixed
    // column of 100, two flexible ones and gaps of 10, each gets (390 - 20 - 100) / 2 = 135.
    const double share = flexible ? std::max(0.0, (width - gaps - fixed) / double(flexible)) : 0;
    std::vector<std::pair<double, double>> out;
    double x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      const auto& it = items_[i];
      // Minimums win over the available width, so the columns can run past it. The inner max keeps
      // the clamp's bounds in order when a maximum is below its minimum.
      const double w = it.size == GridItem::Size::fixed ? it.value
                                                       : std::clamp(share, it.value, std::max(it.value, it.maximum));
      out.push_back({x, w});
      x += w + it.spacing.value_or(kDefaultSpacing);
    }
    return out;
  }

 private:
  std::vector<GridItem> items_;
};

// A row that builds only the children near the visible part of its horizontal scroll view;
// the widths of the others are estimated from those measured. Children are centred vertically.
class LazyHStackElement final : public Element {
 public:
  LazyHStackElement(std::vector<AnyView> children, std::optional<double> spacing)
      : children_(std::move(children)), spacing_(spacing.value_or(kDefaultSpacing)) {}
  bool buildsChildrenInLayout() const override { return true; }
  std::optional<Axis> stackAxis() const override { return Axis::horizontal; }

  cg::Size sizeThatFits(Node& n, const ProposedViewSize& p) const override {
    Rows rows(children_);
    double height = 0;
    // A finite proposed height is taken as it is; otherwise the tallest child built so far sets
    // it.
    if (p.height && std::isfinite(*p.height)) {
      height = *p.height;
    } else {
      for (Node* c : n.layoutChildren()) height = std::max(height, c->measure({}).height);
    }
    return {totalLength(n, rows), height};
  }
  void placeChildren(Node& n, cg::Size size) const override {
    Rows rows(children_);
    auto& widths = n.scratch<RowLengths>();
    const auto [from, to] = window(n, Axis::horizontal);
    std::vector<std::pair<size_t, double>> shown;  // index, x
    double x = 0;
    for (size_t i = 0; i < rows.count(); ++i) {
      const double w = widths.at(i);
      if (x + w >= from && x <= to) shown.push_back({i, x});
      if (x > to) break;
      x += w + spacing_;
    }
    std::vector<Child> kids;
    for (const auto& [i, _] : shown) kids.push_back(rows.make(i));
    n.setChildren(std::move(kids));
    const auto& built = n.children();
    bool changed = false;
    for (size_t k = 0; k < shown.size() && k < built.size(); ++k) {
      const auto [i, left] = shown[k];
      // The width is left open so that each child takes its own, which is then recorded; the
      // stack's height is proposed to all of them.
      const cg::Size s = built[k]->measure({std::nullopt, size.height});
      built[k]->place({{left, (size.height - s.height) / 2}, s});
      if (widths.at(i) != s.width || !widths.measured.count(i)) {
        changed = changed || widths.at(i) != s.width;
        widths.set(i, s.width);
      }
    }
    if (changed) n.graph().setNeedsLayout();
  }
  std::optional<cg::Rect> frameOfChild(Node& n, const std::string& id) const override {
    Rows rows(children_);
    auto index = rows.indexOf(id);
    if (!index) return std::nullopt;
    const auto& widths = n.scratch<RowLengths>();
    double x = 0;
    for (size_t i = 0; i < *index; ++i) x += widths.at(i) + spacing_;
    return cg::Rect{{x, 0}, {widths.at(*index), n.frame().size.height}};
  }

 private:
  double totalLength(Node& n, const Rows& rows) const {
    const auto& widths = n.scratch<RowLengths>();
    const size_t count = rows.count();
    if (count == 0) return 0;
    // The subtraction is unsigned; the check keeps it from wrapping when more widths are recorded
    // than there are children now.
    const size_t unmeasured = count > widths.measured.size() ? count - widths.measured.size() : 0;
    return spacing_ * double(count - 1) + widths.estimate() * double(unmeasured) + widths.total;
  }

  std::vector<AnyView> children_;
  double spacing_;
};

class ScrollReaderElement final : public Element {
 public:
  explicit ScrollReaderElement(std::function<AnyView(const ScrollViewProxy&)> c)
      : content_(std::move(c)) {}
  void expand(Context& ctx, std::vector<Child>& out) const override {
    // The proxy holds the reader's node weakly, so content may keep it in a callback without
    // keeping the node alive.
    out.push_back({content_(ScrollViewProxy(ctx.node().weak_from_this())), {}});
  }
  bool isTransparent() const override { return true; }

 private:
  std::function<AnyView(const ScrollViewProxy&)> content_;
};

// Depth first, so a reader around several scroll views gets the first one in tree order, and the
// outer one when they are nested.
Node* scrollBelow(Node& n) {
  for (const auto& c : n.children()) {
    if (c->element().visibleRect(*c)) return c.get();
    if (Node* s = scrollBelow(*c)) return s;
  }
  return nullptr;
}

}  // namespace

void ScrollViewProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor) const {
  auto reader = reader_.lock();
  if (!reader || !reader->isAttached()) return;
  Node* scroll = scrollBelow(*reader);
  if (!scroll || !scroll->view()) return;
  auto& sv = static_cast<ScrollHost&>(*scroll->view());
  if (!hostHasSize(*scroll)) {
    // A later request made before the host has a size replaces the earlier one; updateView carries
    // it out without animation.
    sv.pendingReveal = ScrollHost::Reveal{id, anchor};
    return;
  }
  // A request still waiting is dropped here, or the next update would scroll away from the newer
  // target.
  sv.pendingReveal.reset();
  auto target = findChild(*scroll, id, *scroll);
  if (!target) return;
  const Transaction* t = Transaction::current();
  // The move is animated only inside a transaction that carries an animation and does not disable
  // it; otherwise it jumps.
  reveal(sv, *target, anchor, t && t->animation && !t->disablesAnimations);
}

AnyView ScrollView(AnyView content, ScrollOptions options) {
  return AnyView(std::make_shared<ScrollElement>(std::move(content), std::move(options)));
}

// The element holds just the children and spacing; measured lengths live in the node's scratch.
AnyView LazyVStack(std::vector<AnyView> children, std::optional<double> spacing) {
  return AnyView(std::make_shared<LazyVStackElement>(std::move(children), spacing));
}

AnyView LazyHStack(std::vector<AnyView> children, std::optional<double> spacing) {
  return AnyView(std::make_shared<LazyHStackElement>(std::move(children), spacing));
}

AnyView LazyVGrid(std::vector<GridItem> columns, std::vector<AnyView> children,
                  std::optional<double> spacing) {
  return AnyView(std::make_shared<LazyVGridElement>(std::move(columns), std::move(children), spacing));
}

AnyView ScrollViewReader(std::function<AnyView(const ScrollViewProxy&)> content) {
  return AnyView(std::make_shared<ScrollReaderElement>(std::move(content)));
}

}  // namespace sui
