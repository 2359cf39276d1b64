#include <gtest/gtest.h>

#include "platform/swiftui/SwiftUI.h"
#include "platform/swiftui/NodeView.h"
#include "platform/uikit/Driver.h"

namespace cg {
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " x " << r.size.height
      << "}";
}
}  // namespace cg

namespace sui {
namespace {

// Lays `view` out in a box of `size` and returns the frame of each identified node.
cg::Rect frameOf(Graph& g, const std::string& id) {
  auto e = g.entry(id);
  EXPECT_TRUE(e) << id;
  return e ? e->frame : cg::Rect{};
}

struct LayoutCase {
  const char* name;
  std::function<AnyView()> view;
  cg::Size box;
  std::vector<std::pair<std::string, cg::Rect>> frames;
};

AnyView box(double w, double h, const char* id) {
  return Rectangle().fill(ui::Color(1, 0, 0)).frame(w, h).accessibilityIdentifier(id);
}

TEST(Layout, ProposalsToFrames) {
  const std::vector<LayoutCase> cases = {
      {"vstack centres and spaces",
       [] { return VStack({box(40, 20, "a"), box(60, 10, "b")}).accessibilityIdentifier("s"); },
       {200, 100},
       {{"s", {{70, 31}, {60, 38}}}, {"a", {{80, 31}, {40, 20}}}, {"b", {{70, 59}, {60, 10}}}}},
      {"hstack with a spacer pushes to the edges",
       [] {
         return HStack({box(30, 10, "l"), Spacer(), box(20, 10, "r")}).accessibilityIdentifier("s");
       },
       {200, 50},
       {{"s", {{0, 20}, {200, 10}}}, {"l", {{0, 20}, {30, 10}}}, {"r", {{180, 20}, {20, 10}}}}},
      {"max frame takes the width, aligned leading",
       [] {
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
         return box(10, 10, "in").padding(EdgeInsets{1, 2, 3, 4}).accessibilityIdentifier("out");
       },
       {100, 100},
       {{"out", {{42, 43}, {16, 14}}}, {"in", {{44, 44}, {10, 10}}}}},
      {"aspect ratio fit",
       [] {
         return Rectangle().fill(ui::Color(0, 0, 1)).aspectRatio(2.0, ContentMode::fit)
             .accessibilityIdentifier("r");
       },
       {100, 100},
       {{"r", {{0, 25}, {100, 50}}}}},
      {"aspect ratio fill",
       [] {
         return Rectangle().fill(ui::Color(0, 0, 1)).aspectRatio(2.0, ContentMode::fill)
             .accessibilityIdentifier("r");
       },
       {100, 100},
       {{"r", {{-50, 0}, {200, 100}}}}},
      {"offset moves without changing layout",
       [] {
         return VStack(HorizontalAlignment::leading, 0,
                       {box(10, 10, "a").offset(5, 7), box(10, 10, "b")});
       },
       {100, 100},
       {{"a", {{50, 47}, {10, 10}}}, {"b", {{45, 50}, {10, 10}}}}},
      {"flexible shapes share a vstack",
       [] {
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

TEST(Layout, AccessibilityOfHostedViews) {
  ui::Driver d(HostingController::make(
      Text("Looks").accessibilityHeader().accessibilityHint("Film looks to choose from")
          .accessibilityLabel("Looks heading").accessibilityIdentifier("heading")));
  auto v = d.require("heading");
  EXPECT_EQ(v->subviews().front()->accessibilityLabel(), "Looks heading");
  EXPECT_TRUE(d.findByLabel("Looks heading"));
  auto inner = std::dynamic_pointer_cast<NodeView>(v->subviews().front()->subviews().front());
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->accessibilityHint, "Film looks to choose from");
  EXPECT_TRUE(std::dynamic_pointer_cast<NodeView>(inner->subviews().front())->isAccessibilityHeader);
}

}  // namespace
}  // namespace sui
