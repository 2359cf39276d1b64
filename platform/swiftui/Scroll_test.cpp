/*
 * Runs scroll views, lazy stacks, grids and a custom layout in a real hosting controller and
 * checks the outcome through the layout graph and the scroll view underneath. Each test builds a
 * view tree, drives it with a Driver, and lets the graph settle with runUntilIdle before reading
 * frames or offsets, since scrolling and state changes reach the layout only then. Built cells are
 * found by identifiers starting with "row", which the tree gives them and the helpers look up.
 * Expected numbers come from fixed cell sizes and spacings, so changing a size in a tree means
 * reworking the figures below it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ScrollView.h"

namespace cg {
// GoogleTest finds this by argument-dependent lookup, so it has to live in cg beside Rect. Failed
// comparisons then show the rectangle's numbers.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
      << "}";
}
}  // namespace cg

namespace sui {
namespace {

// Every row is exactly 50 high whatever its text, so row i starts at i * 50 in a stack without
// spacing. The accessibility identifier "row7" is separate from the scroll identity, which is "7".
AnyView row(int64_t i) {
  return Text("Row " + std::to_string(i)).frame(std::nullopt, 50).accessibilityIdentifier(
      "row" + std::to_string(i));
}

// The identifier may sit on a view wrapped around the scroll view, so this walks down the first
// subviews until it meets one. It returns null when that chain ends without a scroll view.
std::shared_ptr<ui::ScrollView> scrollIn(ui::Driver& d, const std::string& id) {
  auto v = d.require(id);
  while (v && !std::dynamic_pointer_cast<ui::ScrollView>(v))
    v = v->subviews().empty() ? nullptr : v->subviews().front();
  return std::dynamic_pointer_cast<ui::ScrollView>(v);
}

// Counts the layout entries whose identifier starts with "row", so other views in a test must not
// use that prefix.
size_t builtRows(Graph& g) {
  size_t n = 0;
  for (const auto& e : g.layoutDump()) n += e.id.starts_with("row");
  return n;
}

TEST(Scroll, TenThousandRowLazyListBuildsOnlyWhatIsNearTheView) {
  std::optional<ScrollViewProxy> proxy;
  auto host = HostingController::make(ScrollViewReader([&](const ScrollViewProxy& p) {
    // The proxy is copied out of the builder so the test can scroll from outside the view tree.
    proxy = p;
    return ScrollView(LazyVStack({ForEach(10000, [](int64_t i) { return row(i); })}, 0))
        .accessibilityIdentifier("list");
  }));
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  const size_t built = builtRows(g);
  // The lower bound catches a list that builds nothing or too little to fill the view, the upper
  // one a list that builds its rows eagerly.
  EXPECT_GT(built, 10u);
  EXPECT_LT(built, 40u);
  EXPECT_TRUE(g.entry("row0"));
  EXPECT_FALSE(g.entry("row500"));
  auto sv = scrollIn(d, "list");
  ASSERT_TRUE(sv);
  // The full height of 500000 is expected although only a few rows have been built.
  EXPECT_NEAR(sv->contentSize().height, 10000 * 50, 1);

  // 25000 / 50 = 500, so row 500 is now the first visible one, and row 0 must have been dropped
  // rather than kept.
  sv->setContentOffset({0, 25000});
  d.runUntilIdle();
  EXPECT_TRUE(g.entry("row500"));
  EXPECT_FALSE(g.entry("row0"));
  EXPECT_LT(builtRows(g), 40u);

  // scrollTo: anchors put the row at the top, centre or bottom; unknown ids do nothing.
  const double view = sv->bounds().size.height;
  // The cases run in order on one scroll view, each starting from the offset the last one left.
  // The unknown id therefore expects the same offset as the case before it.
  struct Case {
    std::string id;
    std::optional<UnitPoint> anchor;
    double offset;
  };
  const std::vector<Case> cases = {
      {"9000", UnitPoint::top(), 9000 * 50.0},
      {"100", UnitPoint{0.5, 0.5}, 100 * 50.0 + 25 - view / 2},
      {"100", UnitPoint::bottom(), 100 * 50.0 + 50 - view},
      {"no such row", UnitPoint::top(), 100 * 50.0 + 50 - view},
      {"0", UnitPoint::top(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    proxy->scrollTo(c.id, c.anchor);
    d.runUntilIdle();
    EXPECT_NEAR(sv->contentOffset().y, c.offset, 1e-6);
  }
  proxy->scrollTo("9000", UnitPoint::top());
  d.runUntilIdle();
  EXPECT_TRUE(g.entry("row9000"));
  // The content offset is the content point at the top of the view. Converted to the outermost
  // coordinates, it must match the top of row 9000's frame.
  EXPECT_EQ(g.entry("row9000")->frame.origin.y, sv->convert(sv->contentOffset(), nullptr).y);
}

// A scroll requested in onAppear cannot be worked out while the view has no height, so the request
// has to survive until a later layout.
TEST(Scroll, AScrollAskedBeforeTheHostHasASizeLandsOnceItHasOne) {
  std::optional<ScrollViewProxy> proxy;
  auto host = HostingController::make(ScrollViewReader([&](const ScrollViewProxy& p) {
    proxy = p;
    std::vector<AnyView> rows;
    // These rows are plain stack children, so they need an explicit id for scrollTo to find them.
    // The ForEach rows above get theirs from the index.
    for (int64_t i = 0; i < 100; ++i) rows.push_back(row(i).id(std::to_string(i)));
    return ScrollView(VStack(HorizontalAlignment::center, 0, std::move(rows)))
        .onAppear([&] { proxy->scrollTo("50", UnitPoint{0.5, 0.5}); })
        .accessibilityIdentifier("list");
  }));
  // Asking for the view runs a pass at zero size, before the Driver exists. The next line proves
  // the size is still zero, without which the test would not cover the early request.
  host->view();  // the first pass, before any size
  EXPECT_EQ(host->graph().bounds().size, cg::Size());
  ui::Driver d(host);
  auto sv = scrollIn(d, "list");
  ASSERT_TRUE(sv);
  EXPECT_NEAR(sv->contentOffset().y, 50 * 50 + 25 - sv->bounds().size.height / 2, 1e-6);
}

TEST(Scroll, TwoColumnGridAndFlowLayout) {
  // A left-to-right flow that wraps. Measuring and placing share arrange, so the reported size and
  // the placed positions follow the same line breaks.
  struct Flow final : Layout {
    double spacing = 4;
    cg::Size sizeThatFits(const ProposedViewSize& p, const std::vector<LayoutSubview>& subs) const override {
      // With no proposed width the limit is infinite and everything stays on one line.
      return arrange(p.width.value_or(infinity), subs, false);
    }
    void placeSubviews(const cg::Rect& b, const ProposedViewSize&, const std::vector<LayoutSubview>& subs) const override {
      arrange(b.size.width, subs, true);
    }
    cg::Size arrange(double width, const std::vector<LayoutSubview>& subs, bool place) const {
      double x = 0, y = 0, line = 0, widest = 0;
      for (const auto& s : subs) {
        const cg::Size size = s.sizeThatFits({});
        // The x > 0 test keeps a subview wider than the whole width on its own line instead of
        // wrapping before it and leaving an empty line. At width 120, c2 ends at 64 + 50 = 114 and
        // stays, while c3 would end at 118 + 80 = 198 and wraps to y = 20 + 4.
        if (x > 0 && x + size.width > width) {
          x = 0;
          y += line + spacing;
          line = 0;
        }
        if (place) s.place({x, y}, {});
        x += size.width + spacing;
        // x already includes the gap after this subview, which must not count towards the width.
        widest = std::max(widest, x - spacing);
        line = std::max(line, size.height);
      }
      return {widest, y + line};
    }
  };
  auto chip = [](double w, const char* id) {
    return Capsule().fill(ui::Color(0, 1, 0)).frame(w, 20).accessibilityIdentifier(id);
  };
  auto host = HostingController::make(VStack(HorizontalAlignment::leading, 0.0, {
      CustomLayout(std::make_shared<Flow>(), {chip(60, "c1"), chip(50, "c2"), chip(80, "c3")})
          .frame(FlexibleFrame{.maxWidth = 120, .alignment = Alignment::topLeading()}),
      LazyVGrid({GridItem::flexible(), GridItem::flexible()},
                {ForEach(3, [](int64_t i) {
                   return Rectangle().fill(ui::Color(0, 0, 1)).frame(std::nullopt, 30)
                       .accessibilityIdentifier("g" + std::to_string(i));
                 })}, 10)
          .frame(200, std::nullopt),
  }).frame(FlexibleFrame{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()}));
  // Without safe area insets the content starts at (0, 0), so the expected frames need no
  // device-dependent offset.
  host->setSafeAreaRegions(0);
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  // The flow is 24 + 20 = 44 high, which is where the grid starts. Its two columns share 200 less
  // a gap of 8, so each is 96 wide and the second starts at 104. The second grid row is at 44 + 30
  // + 10 = 84.
  const std::vector<std::pair<std::string, cg::Rect>> frames = {
      {"c1", {{0, 0}, {60, 20}}},    {"c2", {{64, 0}, {50, 20}}},
      {"c3", {{0, 24}, {80, 20}}},   {"g0", {{0, 44}, {96, 30}}},
      {"g1", {{104, 44}, {96, 30}}}, {"g2", {{0, 84}, {96, 30}}},
  };
  for (const auto& [id, f] : frames) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(g.entry(id));
    EXPECT_EQ(g.entry(id)->frame, f);
  }
}

struct Positioned {
  std::vector<ScrollPhase>* phases;
  AnyView body(Context& ctx) const {
    auto position = ctx.state(std::optional<std::string>());
    // Leaves the state handle on the node so the test can change the position from outside. It is
    // read back from the root node with this same type.
    ctx.node().scratch<std::optional<State<std::optional<std::string>>>>() = position;
    ScrollOptions o;
    o.contentMargins = EdgeInsets{10, 0, 10, 0};
    o.position = position.binding();
    // Only the pointer is captured, so the vector has to outlive the host. The test declares it
    // first for that reason.
    o.onPhaseChange = [p = phases](ScrollPhase phase) { p->push_back(phase); };
    return ScrollView(LazyVStack({ForEach(200, [](int64_t i) { return row(i); })}, 0), o)
        .accessibilityIdentifier("list");
  }
};

TEST(Scroll, MarginsPositionAndPhases) {
  std::vector<ScrollPhase> phases;
  auto host = HostingController::make(Positioned{&phases});
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  auto sv = scrollIn(d, "list");
  EXPECT_EQ(sv->contentSize().height, 200 * 50 + 20);
  // The top margin lies inside the content, so row 0 starts 10 below the content's origin.
  EXPECT_EQ(g.entry("row0")->frame.minY() - sv->convert(cg::Point{0, 0}, nullptr).y, 10);
  auto& position = *g.root().scratch<std::optional<State<std::optional<std::string>>>>();
  d.scroll("list", {0, 300});
  // Stops the test here if too little was recorded, as front and back need a non-empty vector.
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.front(), ScrollPhase::interacting);
  EXPECT_EQ(phases.back(), ScrollPhase::idle);
  const double top = sv->contentOffset().y;
  ASSERT_TRUE(position());
  // The position holds the id of the row at the top edge. Taking off the margin and truncating
  // gives its index: an offset of 300 means 290 / 50, so row "5".
  EXPECT_EQ(*position(), std::to_string(int64_t((top - 10) / 50)));
  position.set(std::string("120"));  // setting the position scrolls there
  d.runUntilIdle();
  EXPECT_EQ(sv->contentOffset().y, 10 + 120 * 50);
}

struct MaxHeight {
  using Value = double;
  static double defaultValue() { return 0; }
  // Keeps the largest value, so the reports 40, 70 and 25 combine to 70 whatever their order.
  static void reduce(double& v, double next) { v = std::max(v, next); }
};

TEST(Scroll, GeometryInANamedSpaceAndCustomReduce) {
  std::vector<double> reported;
  cg::Rect inSpace, global;
  auto content = VStack(HorizontalAlignment::center, 0.0, {
      Color(ui::Color(1, 0, 0)).frame(std::nullopt, 300),
      GeometryReader([&](const GeometryProxy& p) {
        inSpace = p.frame(CoordinateSpace::named("list"));
        global = p.frame(CoordinateSpace::global());
        return AnyView(Color(ui::Color(0, 1, 0))).preference<MaxHeight>(p.size().height);
      }).frame(std::nullopt, 40),
      Color(ui::Color(0, 0, 1)).frame(std::nullopt, 70).preference<MaxHeight>(70),
      Color(ui::Color(0, 0, 1)).frame(std::nullopt, 2000).preference<MaxHeight>(25),
  });
  // The named space belongs to the scroll view and not to its content, so a frame measured in it
  // moves as the content scrolls.
  auto host = HostingController::make(
      ScrollView(content).coordinateSpace("list").accessibilityIdentifier("scroll")
          .onPreferenceChange<MaxHeight>([&](const double& v) { reported.push_back(v); }));
  host->setSafeAreaRegions(0);
  ui::Driver d(host);
  d.runUntilIdle();
  EXPECT_EQ(inSpace.origin.y, 300);
  EXPECT_EQ(global.origin.y, 300);
  auto sv = scrollIn(d, "scroll");
  sv->setContentOffset({0, 120});
  d.runUntilIdle();
  // The reader sits below 300 points of content, and scrolling by 120 leaves it at 180.
  EXPECT_EQ(inSpace.origin.y, 180);
  EXPECT_EQ(inSpace.size.height, 40);
  // One entry only: scrolling does not change the combined maximum, so the callback must not fire
  // again.
  EXPECT_EQ(reported, (std::vector<double>{70}));
}

TEST(Scroll, LazyHStackBuildsTheCellsNearTheVisiblePart) {
  auto host = HostingController::make(ScrollView(
      LazyHStack({ForEach(5000, [](int64_t i) {
                   return Color(ui::Color(0, 0, 1)).frame(100, 40).accessibilityIdentifier(
                       "row" + std::to_string(i));
                 })},
                 10),
      ScrollOptions{.axis = Axis::horizontal})
      .frame(std::nullopt, 60).accessibilityIdentifier("strip"));
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  auto sv = scrollIn(d, "strip");
  ASSERT_TRUE(sv);
  // Each cell takes 100 plus a gap of 10, and the last has no gap after it: 549990 in all.
  EXPECT_NEAR(sv->contentSize().width, 5000 * 110 - 10, 1);
  // A view 390 wide gives 3 + 1 = 4 cells, so the limit below is 10 built cells.
  const size_t visible = size_t(sv->bounds().size.width / 110) + 1;
  EXPECT_LE(builtRows(g), visible * 2 + 2);  // half a view either side
  ASSERT_TRUE(g.entry("row1"));
  EXPECT_EQ(g.entry("row1")->frame.minX() - g.entry("row0")->frame.minX(), 110);
  EXPECT_EQ(g.entry("row0")->frame.size.height, 40);
  EXPECT_FALSE(g.entry("row100"));
  // 220000 is the left edge of cell 2000, far enough for the first cells to be dropped.
  sv->setContentOffset({110 * 2000, 0});
  d.runUntilIdle();
  EXPECT_TRUE(g.entry("row2000"));
  EXPECT_FALSE(g.entry("row0"));
  EXPECT_LE(builtRows(g), visible * 2 + 2);
}

}  // namespace
}  // namespace sui
