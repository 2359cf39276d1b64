/*
 * Hosts small view trees and checks where safe area, matched geometry and timeline views end up.
 * Each test wraps its tree in a HostingController, lets ui::Driver run it until idle, and only
 * then reads the graph, because frames are settled by layout. The first three compare the frames
 * found under accessibility identifiers; the last counts how often the timeline's content is
 * evaluated.
 */
#include <gtest/gtest.h>

#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Keyboard.h"

namespace sui {
namespace {

TEST(SafeArea, IgnoringEdgesAndInsetContent) {
  FlexibleFrame fill;
  fill.maxWidth = fill.maxHeight = infinity;
  AnyView main = Color(ui::Color(0, 0, 1)).frame(fill).accessibilityIdentifier("main");
  main = safeAreaInset(main, VerticalEdge::bottom,
                       Text("Bar").frame(std::nullopt, 50).accessibilityIdentifier("bar"));
  auto host = HostingController::make(
      main.background(ignoresSafeArea(Color(ui::Color(0, 0, 0)).accessibilityIdentifier("bg"))));
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  const cg::Rect safe = g.bounds(), all = g.hostBounds();
  ASSERT_GT(safe.minY(), all.minY());  // the window has a top inset
  EXPECT_EQ(g.entry("bg")->frame, all);
  // No spacing is passed to safeAreaInset, so main loses exactly the bar's 50 points and keeps its
  // origin and width.
  EXPECT_EQ(g.entry("main")->frame, (cg::Rect{safe.origin, {safe.size.width, safe.size.height - 50}}));
  EXPECT_EQ(g.entry("bar")->frame.maxY(), safe.maxY());
  EXPECT_EQ(g.entry("bar")->frame.size.height, 50);
}

TEST(SafeArea, ContentKeepsClearOfTheKeyboardUnlessItIgnoresIt) {
  FlexibleFrame fill;
  fill.maxWidth = fill.maxHeight = infinity;
  auto host = HostingController::make(ZStack({
      Color(ui::Color(0, 0, 1)).frame(fill).accessibilityIdentifier("avoiding"),
      ignoresSafeArea(Color(ui::Color(0, 0, 0)).frame(fill).accessibilityIdentifier("underKeyboard"),
                      safeAreaRegions::keyboard),
  }));
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  const double safeBottom = g.bounds().maxY();
  EXPECT_EQ(g.entry("avoiding")->frame.maxY(), safeBottom);
  ui::postKeyboardChange(d.window(), true);
  d.runUntilIdle();
  // Measured from the host's bottom edge, not the safe one: the keyboard covers the bottom inset
  // instead of adding to it.
  const double keyboardTop = g.hostBounds().maxY() - ui::kKeyboardHeight;
  EXPECT_EQ(g.entry("avoiding")->frame.maxY(), keyboardTop);
  // Only the keyboard's region is ignored, so the view still stops at the container's safe bottom.
  EXPECT_EQ(g.entry("underKeyboard")->frame.maxY(), safeBottom);
  ui::postKeyboardChange(d.window(), false);
  d.runUntilIdle();
  EXPECT_EQ(g.entry("avoiding")->frame.maxY(), safeBottom);
}

TEST(SafeArea, MatchedGeometryFollowsTheSource) {
  auto host = HostingController::make(HStack({
      matchedGeometryEffect(Text("Selected").accessibilityIdentifier("source"), "underline", "tabs"),
      Spacer(),
      matchedGeometryEffect(
          Capsule().fill(ui::Color(1, 0, 0)).accessibilityIdentifier("follower"),
          "underline", "tabs", false),
  }));
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  EXPECT_EQ(g.entry("follower")->frame, g.entry("source")->frame);
}

TEST(SafeArea, TimelineEvaluatesEveryFrameUntilPaused) {
  int evaluations = 0;
  struct Clocked {
    int* evaluations;
    AnyView body(Context& ctx) const {
      auto paused = ctx.state(false);
      // Keeps the state handle in the node's scratch so that the test can flip it from outside
      // body.
      ctx.node().scratch<std::optional<State<bool>>>() = paused;
      return TimelineView(std::nullopt, paused(), [e = evaluations](const TimelineContext& t) {
        ++*e;
        return Text(std::to_string(t.date));
      });
    }
  };
  auto host = HostingController::make(Clocked{&evaluations});
  ui::Driver d(host);
  d.runUntilIdle();
  const int start = evaluations;
  // Three frames at 60 a second; the extra microsecond keeps rounding from leaving the third one
  // just out of reach.
  d.advance(3.0 / 60 + 1e-6);
  EXPECT_EQ(evaluations - start, 3);
  host->graph().root().scratch<std::optional<State<bool>>>()->set(true);
  d.runUntilIdle();
  const int paused = evaluations;
  d.advance(1);
  EXPECT_LE(evaluations - paused, 1);  // at most the frame already asked for
}

}  // namespace
}  // namespace sui
