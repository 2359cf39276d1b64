/*
 * Checks layout by building small view trees, giving a Graph its bounds and comparing the frames
 * it records under accessibility identifiers. The first test is a table of exact frames, while the
 * text tests compare measured sizes with each other or with the room offered. Tests of taps,
 * accessibility and cut texts go through a HostingController and a ui::Driver, since they need
 * hosted views. A graph needs its bounds, or the driver a run until idle, before a frame is read.
 */
#include <gtest/gtest.h>

#include "platform/swiftui/SwiftUI.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/Driver.h"

namespace cg {
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Rect for failed comparisons to print readable numbers.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
      << "}";
}
}  // namespace cg

namespace sui {
namespace {

// Lays `view` out in a box of `size` and returns the frame of each identified node.
cg::Rect frameOf(Graph& g, const std::string& id) {
  // An unknown identifier fails the test by name but yields a zero rect, so the other checks of
  // the case still run and no empty entry is dereferenced.
  auto e = g.entry(id);
  EXPECT_TRUE(e) << id;
  return e ? e->frame : cg::Rect{};
}

// `frames` names just the nodes to check, in the coordinates of the bounds. `view` is a factory,
// so a tree is built only once its case is being traced.
struct LayoutCase {
  const char* name;
  std::function<AnyView()> view;
  cg::Size box;
  std::vector<std::pair<std::string, cg::Rect>> frames;
};

// The identifier sits outside the frame modifier, so the recorded frame is the w x h box.
AnyView box(double w, double h, const char* id) {
  return Rectangle().fill(ui::Color(1, 0, 0)).frame(w, h).accessibilityIdentifier(id);
}

TEST(Layout, ProposalsToFrames) {
  // Content smaller than the bounds is centred in them. In the first case the stack is 60 wide and
  // 20 + 8 + 10 = 38 high, so it starts at ((200 - 60) / 2, (100 - 38) / 2) = (70, 31), and "b"
  // follows at 31 + 20 + 8 = 59.
  const std::vector<LayoutCase> cases = {
      {"vstack centres and spaces",
       [] { return VStack({box(40, 20, "a"), box(60, 10, "b")}).accessibilityIdentifier("s"); },
       {200, 100},
       {{"s", {{70, 31}, {60, 38}}}, {"a", {{80, 31}, {40, 20}}}, {"b", {{70, 59}, {60, 10}}}}},
      {"hstack with a spacer pushes to the edges",
       [] {
         // The spacer absorbs the free width, so the stack reports the full 200 and "r" starts at
         // 200 - 20 = 180.
         return HStack({box(30, 10, "l"), Spacer(), box(20, 10, "r")}).accessibilityIdentifier("s");
       },
       {200, 50},
       {{"s", {{0, 20}, {200, 10}}}, {"l", {{0, 20}, {30, 10}}}, {"r", {{180, 20}, {20, 10}}}}},
      {"max frame takes the width, aligned leading",
       [] {
         // With only a maximum set, the child's 30 acts as the minimum, so a proposal of 200 is
         // taken whole. The height has no bounds and stays the child's 10.
         FlexibleFrame f;
         f.maxWidth = infinity;
         f.alignment = Alignment::leading();
         return box(30, 10, "in").frame(f).accessibilityIdentifier("out");
       },
       {200, 50},
       {{"out", {{0, 20}, {200, 10}}}, {"in", {{0, 20}, {30, 10}}}}},
      {"negative padding overflows",
       [] { return box(50, 50, "in").padding(-10).accessibilityIdentifier("out"); },
       {100, 100},
       {{"out", {{35, 35}, {30, 30}}}, {"in", {{25, 25}, {50, 50}}}}},
      {"per-edge padding",
       [] {
         // The insets run top, leading, bottom, trailing: 10 + 2 + 4 = 16 wide and 10 + 1 + 3 = 14
         // high. "out" is centred at (42, 43), and "in" lies 2 right and 1 down from there.
         return box(10, 10, "in").padding(EdgeInsets{1, 2, 3, 4}).accessibilityIdentifier("out");
       },
       {100, 100},
       {{"out", {{42, 43}, {16, 14}}}, {"in", {{44, 44}, {10, 10}}}}},
      {"aspect ratio fit",
       [] {
         // The box has ratio 1, below 2, so for a fit the width limits: 100 x 50, centred at y =
         // 25.
         return Rectangle().fill(ui::Color(0, 0, 1)).aspectRatio(2.0, ContentMode::fit)
             .accessibilityIdentifier("r");
       },
       {100, 100},
       {{"r", {{0, 25}, {100, 50}}}}},
      {"aspect ratio fill",
       [] {
         // The same box filled is limited by its height: 200 x 100, which overflows by 50 on
         // either side.
         return Rectangle().fill(ui::Color(0, 0, 1)).aspectRatio(2.0, ContentMode::fill)
             .accessibilityIdentifier("r");
       },
       {100, 100},
       {{"r", {{-50, 0}, {200, 100}}}}},
      {"offset moves without changing layout",
       [] {
         // The stack is 10 x 20 at (45, 40). The offset takes "a" to (50, 47), while "b" keeps the
         // place it would have without it.
         return VStack(HorizontalAlignment::leading, 0,
                       {box(10, 10, "a").offset(5, 7), box(10, 10, "b")});
       },
       {100, 100},
       {{"a", {{50, 47}, {10, 10}}}, {"b", {{45, 50}, {10, 10}}}}},
      {"an offset right under an identifier moves the identified frame",
       [] {
         // Here the identifier is outside the offsets, unlike in the case before. Both offsets add
         // up to (-3, 3), so the frame moves from (45, 40) to (42, 43).
         return VStack(HorizontalAlignment::leading, 0,
                       {Rectangle().fill(ui::Color(1, 0, 0)).frame(10, 10).offset(-5, 3)
                            .offset(2, 0).accessibilityIdentifier("a"),
                        box(10, 10, "b")});
       },
       {100, 100},
       {{"a", {{42, 43}, {10, 10}}}, {"b", {{45, 50}, {10, 10}}}}},
      {"flexible shapes share a vstack",
       [] {
         // The fixed box takes its 20 first and the two shapes split the remaining 80 evenly.
         return VStack(HorizontalAlignment::center, 0,
                       {Rectangle().fill(ui::Color(1, 0, 0)).accessibilityIdentifier("top"),
                        box(10, 20, "fixed"),
                        Rectangle().fill(ui::Color(1, 0, 0)).accessibilityIdentifier("bottom")});
       },
       {100, 100},
       {{"top", {{0, 0}, {100, 40}}}, {"fixed", {{45, 40}, {10, 20}}}, {"bottom", {{0, 60}, {100, 40}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Graph g(c.view());
    g.setBounds({{0, 0}, c.box});
    for (const auto& [id, frame] : c.frames) EXPECT_EQ(frameOf(g, id), frame) << id;
  }
}

TEST(Layout, ATextBesideASpacerTakesTheRoomItNeeds) {
  // A settings row: a title, a spacer, a switch. The title keeps one line while it fits.
  const auto row = [](const std::string& title) {
    return HStack(VerticalAlignment::center, 12,
                  {Text(title).accessibilityIdentifier("title"), Spacer(), box(51, 31, "switch")});
  };
  // Laid out alone with room to spare, the title gives the one-line size that the rows are
  // compared with.
  Graph alone(Text("Keep capture date").accessibilityIdentifier("title"));
  alone.setBounds({{0, 0}, {1000, 100}});
  const cg::Size ideal = frameOf(alone, "title").size;
  Graph g(row("Keep capture date"));
  // The sum is the title, the switch (51), two gaps of 12, 8 for the spacer and 20 of slack.
  g.setBounds({{0, 0}, {ideal.width + 51 + 24 + 8 + 20, 100}});
  EXPECT_EQ(frameOf(g, "title").size, ideal);
  // With too little room the title wraps within what the spacer and the switch leave.
  Graph narrow(row("Keep capture date"));
  // The row is only as wide as the bare title, so the 51 + 24 + 8 = 83 for the rest must come out
  // of the title, which then has to wrap.
  narrow.setBounds({{0, 0}, {ideal.width, 100}});
  const cg::Rect title = frameOf(narrow, "title");
  EXPECT_LE(title.width(), ideal.width - 51 - 24 - 8 + 0.5);
  EXPECT_GT(title.height(), ideal.height);
  EXPECT_LE(frameOf(narrow, "switch").maxX(), ideal.width + 0.5);
}

TEST(Layout, FixedSizeAndMinimumScale) {
  const std::string line = "A long line of text that does not fit";
  // The identifier is added last, so the frame is that of the text with its modifiers applied. The
  // rect is returned by value because the graph ends with the call.
  auto frameIn = [](AnyView v) {
    Graph g(std::move(v).accessibilityIdentifier("t"));
    g.setBounds({{0, 0}, {120, 400}});
    return g.entry("t")->frame;
  };
  const cg::Rect f = frameIn(Text(line).fixedSize());
  const cg::Rect s = frameIn(Text(line).lineLimit(1).minimumScaleFactor(0.5));
  const cg::Rect w = frameIn(Text(line));
  EXPECT_GT(f.size.width, 120);  // its ideal width, past the proposal
  EXPECT_LE(s.size.width, 120);
  // A smaller height than the unscaled single line shows that the font shrank; a width within 120
  // alone could also come from cutting the text.
  EXPECT_LT(s.size.height, f.size.height);  // one line in a smaller font
  EXPECT_LE(w.size.width, 120);
  EXPECT_GT(w.size.height, 2 * f.size.height);  // wrapped onto several lines
}

TEST(Layout, MonospacedDigitsGiveNumbersOneWidth) {
  const auto inter = ui::Font::named("Inter-Regular", 20);
  ASSERT_TRUE(inter) << "fonts-inter is installed by scripts/install-deps";
  auto width = [&](const char* digits, bool monospaced) {
    // A fixed size makes the text report its ideal width, whatever the bounds are.
    AnyView t = Text(digits).font(*inter).fixedSize();
    if (monospaced) t = std::move(t).monospacedDigit();
    Graph g(std::move(t).accessibilityIdentifier("t"));
    g.setBounds({{0, 0}, {300, 100}});
    return g.entry("t")->frame.size.width;
  };
  // Proves first that the plain digits of this font differ in width; otherwise the next check
  // would pass even if the modifier did nothing.
  EXPECT_GT(width("0000", false) - width("1111", false), 2);
  EXPECT_NEAR(width("0000", true), width("1111", true), 0.5);
}

TEST(Layout, HitTestingInTheDump) {
  Graph g(VStack({
      Rectangle().fill(ui::Color(1, 0, 0)).frame(50, 50).accessibilityIdentifier("shape"),
      Spacer().frame(50, 50).accessibilityIdentifier("empty"),
      Spacer().frame(50, 50).contentShape().accessibilityIdentifier("shaped"),
      Rectangle().fill(ui::Color(1, 0, 0)).frame(50, 50).allowsHitTesting(false)
          .accessibilityIdentifier("passive"),
      Color(ui::Color(0, 1, 0)).frame(50, 50)
          .onTapGesture([] {})
          .disabled(true).accessibilityIdentifier("disabled"),
  }));
  g.setBounds({{0, 0}, {100, 400}});
  const std::vector<std::pair<std::string, bool>> cases = {
      {"shape", true}, {"empty", false}, {"shaped", true}, {"passive", false}, {"disabled", false}};
  // A bare spacer catches no hits until contentShape gives it a shape. The disabled row gets its
  // answer through the environment, where disabled clears the isEnabled that the tap gesture
  // inside it reads.
  for (const auto& [id, hit] : cases) EXPECT_EQ(g.entry(id)->hitTestable, hit) << id;
}

TEST(Layout, TapsReportTheirLocation) {
  // The tap closure writes here by reference, so this is declared before the host that holds the
  // closure.
  cg::Point at;
  auto host = HostingController::make(
      Color(ui::Color(0, 1, 0)).frame(100, 60)
          .onTapGesture(1, [&](TapLocation l) { at = l.location; })
          .accessibilityIdentifier("pad"));
  ui::Driver d(host);
  d.runUntilIdle();
  const cg::Rect pad = host->graph().entry("pad")->frame;
  // The tap is aimed relative to the pad's frame, but the action receives a point in the pad's own
  // coordinates, hence (10, 20) wherever the pad lies.
  d.tap(cg::Point{pad.minX() + 10, pad.minY() + 20});
  EXPECT_EQ(at, (cg::Point{10, 20}));
}

TEST(Layout, AccessibilityOfHostedViews) {
  ui::Driver d(HostingController::make(
      Text("Looks").accessibilityHeader().accessibilityHint("Film looks to choose from")
          .accessibilityLabel("Looks heading").accessibilityIdentifier("heading")));
  // Each modifier here hosts a view of its own, the last one applied outermost. Going down by
  // first subviews meets the identifier, the label, the hint and then the header, so reordering
  // the modifiers above breaks these steps.
  auto v = d.require("heading");
  EXPECT_EQ(v->subviews().front()->accessibilityLabel(), "Looks heading");
  EXPECT_TRUE(d.findByLabel("Looks heading"));
  auto inner = std::dynamic_pointer_cast<NodeView>(v->subviews().front()->subviews().front());
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->accessibilityHint, "Film looks to choose from");
  EXPECT_TRUE(std::dynamic_pointer_cast<NodeView>(inner->subviews().front())->isAccessibilityHeader);
}

TEST(Layout, TheDriverFindsCutTexts) {
  // `cut` is the whole expected report, so an empty list means that no text is cut. The last case
  // has the same 60-wide room that breaks the word in the third, yet passes because the text may
  // shrink.
  const struct {
    const char* name;
    std::function<AnyView()> view;
    std::vector<std::string> cut;
  } cases[] = {
      {"whole", [] { return Text("Calculating storage"); }, {}},
      {"wrapped whole", [] { return Text("Calculating storage").frame(110, std::nullopt); }, {}},
      {"a word broken",
       [] { return Text("Calculating").frame(60, std::nullopt); },
       {"\"Calculating\": a word wider than its label"}},
      {"a line limit",
       [] { return Text("Calculating the storage").lineLimit(1).frame(60, 40); },
       {"\"Calculating the storage\": wider than its label"}},
      {"scaled to fit",
       [] { return Text("Calculating").lineLimit(1).minimumScaleFactor(0.3).frame(60, 40); },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Driver d(HostingController::make(c.view()));
    EXPECT_EQ(d.clippedTexts(), c.cut);
  }
}

}  // namespace
}  // namespace sui
