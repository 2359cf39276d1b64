/*
 * Checks that a small change lays out only the nodes it affects and still gives the frames a whole
 * layout would. A counter observed by one leaf is changed, the main run loop is drained so the
 * graph catches up, and its layout statistics and frames are examined. A separate test wraps views
 * in a counting element to bound how often a first layout measures one node.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/swiftui/SwiftUI.h"

namespace sui {
namespace {

size_t countNodes(const Node& n) {
  size_t c = 1;
  for (const auto& k : n.children()) c += countNodes(*k);
  return c;
}

// Stacks `depth` deep, alternating axes, two branches and a label at each level; the first
// leaf shows the counter.
class Counter : public ObservableObject {
 public:
  // Tied to its owner, so that assigning a value notifies whoever observes the counter.
  Published<int> value{this, 0};
};

struct Leaf {
  std::shared_ptr<Counter> counter;
  AnyView body(Context& ctx) const {
    // Observing here makes the leaf the view that depends on the counter, so a change evaluates it
    // and not the tree above.
    const int v = ctx.observe(counter)->value();
    std::vector<AnyView> extra;
    // Integer division: 19 adds no extra text, 20 adds one and 100 adds five.
    for (int i = 0; i < v / 20; ++i)
      extra.push_back(Text("extra").accessibilityIdentifier("extra"));
    return HStack(
        {Text(std::to_string(v)).accessibilityIdentifier("leaf"), Group(std::move(extra))});
  }
};

AnyView nested(int depth, const std::shared_ptr<Counter>& counter, bool first = true) {
  // `first` stays true along one branch only, so exactly one of the 2^depth bottom views is the
  // live leaf; the others are fixed texts.
  if (depth == 0) return first ? AnyView(Leaf{counter}) : Text("leaf");
  std::vector<AnyView> kids = {nested(depth - 1, counter, first), Text("label"),
                               nested(depth - 1, counter, false)};
  if (depth % 2) return HStack(std::move(kids));
  return VStack(std::move(kids));
}

TEST(Relayout, ALeafChangeInDeepStacksLaysOutItsPathOnly) {
  for (int depth : {4, 8}) {
    SCOPED_TRACE(depth);
    auto counter = std::make_shared<Counter>();
    Graph g(nested(depth, counter));
    g.setBounds({{0, 0}, {390, 844}});
    const size_t nodes = countNodes(g.root());
    EXPECT_GE(g.layoutStats().nodes, nodes - 1);  // all but the leaf's empty group
    counter->value = 1;                           // same width
    // Assigning only requests the work, which the run loop then does. The statistics describe the
    // latest layout, not a running total.
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_LE(g.layoutStats().nodes, 6u);
    counter->value = 10;  // wider: each stack on the way up is measured again
    fnd::RunLoop::main().runUntilIdle();
    // The bound grows linearly with depth, 38 at depth 4 and 70 at depth 8, while the tree roughly
    // doubles with each level.
    EXPECT_LE(g.layoutStats().nodes, 6u + 2 * size_t(depth) * 4);
    EXPECT_LT(g.layoutStats().nodes, nodes / 4);
  }
}

// A screen of rows with the counter's leaf in one of them.
AnyView screen(const std::shared_ptr<Counter>& counter) {
  std::vector<AnyView> rows;
  for (int i = 0; i < 30; ++i)
    rows.push_back(HStack({Text("Row " + std::to_string(i)), Spacer(), Text("›")})
                       .padding(8)
                       .accessibilityIdentifier("row" + std::to_string(i)));
  // Placed in the middle, so rows both above and below would show a misplaced frame.
  rows.insert(rows.begin() + 10, HStack({Text("Time"), Spacer(), Leaf{counter}})
                                     .padding(8)
                                     .accessibilityIdentifier("leafRow"));
  return VStack(HorizontalAlignment::leading, 0, std::move(rows));
}

void expectSameLayout(const Graph& a, const Graph& b) {
  const auto da = a.layoutDump(), db = b.layoutDump();
  // Must stop here on a mismatch, because the loop indexes both dumps with one counter.
  ASSERT_EQ(da.size(), db.size());
  for (size_t i = 0; i < da.size(); ++i) {
    EXPECT_EQ(da[i].id, db[i].id);
    EXPECT_EQ(da[i].frame, db[i].frame) << da[i].id;
  }
}

TEST(Relayout, AOneLeafChangeLaysOutOnlyItsPath) {
  struct Case {
    const char* name;
    int from, to;
    size_t maxNodes;  // laid out again
  };
  // 7 to 8 keeps one digit, 9 to 10 needs a second one, and 19 to 20 brings the first extra text.
  const std::vector<Case> cases = {
      {"same width: the leaf alone", 7, 8, 6},
      {"wider: the leaf, its row and the stack over it", 9, 10, 20},
      {"a child more", 19, 20, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto counter = std::make_shared<Counter>();
    counter->value = c.from;
    Graph g(screen(counter));
    g.setBounds({{0, 0}, {390, 2000}});
    const size_t total = countNodes(g.root());
    counter->value = c.to;
    fnd::RunLoop::main().runUntilIdle();
    // Without this, a change that never reached layout would satisfy the upper bound.
    EXPECT_GT(g.layoutStats().nodes, 0u);
    EXPECT_LE(g.layoutStats().nodes, c.maxNodes) << "of " << total;

    // The reference is built from scratch with the final value and its own counter, so it has
    // never been through a partial layout.
    auto fresh = std::make_shared<Counter>();
    fresh->value = c.to;
    Graph expected(screen(fresh));
    expected.setBounds({{0, 0}, {390, 2000}});
    expectSameLayout(g, expected);
  }
}

// Counts the sizes asked of the view it wraps, per node, and answers as the view does.
class CountingElement final : public ModifierElement {
 public:
  CountingElement(std::shared_ptr<const Element> content, std::map<const Node*, int>& counts)
      : ModifierElement(std::move(content)), counts_(counts) {}
  cg::Size sizeThatFits(Node& node, const ProposedViewSize& p) const override {
    ++counts_[&node];
    return Element::sizeThatFits(node, p);
  }

 private:
  // Only a reference, so the map has to outlive the graph; the test declares it first for that
  // reason.
  std::map<const Node*, int>& counts_;
};

// Stacks `depth` deep, alternating axes, with texts, spacers and flexible frames among them.
AnyView counted(AnyView v, std::map<const Node*, int>& counts) {
  return AnyView(std::make_shared<CountingElement>(v.element(), counts));
}

AnyView alternating(int depth, std::map<const Node*, int>& counts) {
  // Two recursive calls per level give 2^depth of these texts.
  if (depth == 0) return counted(Text("a few words here"), counts);
  std::vector<AnyView> kids = {
      alternating(depth - 1, counts), counted(Text("label " + std::to_string(depth)), counts),
      counted(Spacer(), counts),
      alternating(depth - 1, counts).frame(FlexibleFrame{.maxWidth = 400, .maxHeight = 300})};
  return counted(depth % 2 ? HStack(std::move(kids)) : VStack(std::move(kids)), counts);
}

TEST(Relayout, AFirstLayoutMeasuresEachNodeOfDeepStacksAFewTimes) {
  for (int depth : {4, 8, 11}) {
    SCOPED_TRACE(depth);
    std::map<const Node*, int> counts;
    Graph g(alternating(depth, counts));
    g.setBounds({{0, 0}, {390, 844}});
    ASSERT_GT(counts.size(), size_t(1) << depth);
    int most = 0;
    for (const auto& [node, n] : counts) most = std::max(most, n);
    // The limit is the same for every depth. If each level measured its children twice with
    // nothing reused, a bottom text at depth 11 would be asked 2^11 = 2048 times.
    EXPECT_LE(most, 10);
  }
}

TEST(Relayout, AWholeLayoutAfterALocalOneGivesTheSameFrames) {
  auto counter = std::make_shared<Counter>();
  Graph g(screen(counter));
  g.setBounds({{0, 0}, {390, 2000}});
  // Covers a wider number, then five extra texts appearing at 100 and leaving again at 3, so that
  // errors left by one partial layout could build up.
  for (int v : {5, 12, 100, 3}) {
    counter->value = v;
    fnd::RunLoop::main().runUntilIdle();
  }
  const auto local = g.layoutDump();
  g.layout();
  EXPECT_GE(g.layoutStats().nodes, countNodes(g.root()) - 1);  // all but the leaf's empty group
  const auto whole = g.layoutDump();
  ASSERT_EQ(local.size(), whole.size());
  for (size_t i = 0; i < local.size(); ++i)
    EXPECT_EQ(local[i].frame, whole[i].frame) << local[i].id;
}

}  // namespace
}  // namespace sui
