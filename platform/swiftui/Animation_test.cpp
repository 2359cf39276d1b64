/*
 * Tests how state changes end up in the view graph, driving hosted views through ui::Driver. The
 * first test changes state inside and outside withAnimation() and checks both the end values and
 * the recorded animations. The second drags and long-presses a view that moves with its own drag.
 * runUntilIdle() follows each state change or drag before the graph is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"

namespace sui {
namespace {

// Three states, each driving one kind of change: the bar's frame, the count's opacity and the
// presence of the "hello" row.
struct Animated {
  AnyView body(Context& ctx) const {
    auto wide = ctx.state(false);
    auto shown = ctx.state(true);
    auto count = ctx.state(int64_t{0});
    // Leaves the state handles on the root node, where the test picks them up to change state from
    // outside body().
    ctx.node().scratch<std::optional<std::tuple<State<bool>, State<bool>, State<int64_t>>>>() =
        std::make_tuple(wide, shown, count);
    std::vector<AnyView> rows = {
        Rectangle().fill(ui::Color(1, 0, 0)).frame(wide() ? 200 : 100, 20).accessibilityIdentifier("bar"),
        Text(std::to_string(count())).opacity(count() % 2 ? 0.5 : 1)
            .animation(Animation::linear(0.2), count()).accessibilityIdentifier("count"),
    };
    if (shown()) rows.push_back(Text("Hello").transition(Transition::opacity()).accessibilityIdentifier("hello"));
    return VStack(std::move(rows));
  }
};

TEST(Animation, EndStatesApplyAtOnceAndEachAnimationIsRecorded) {
  auto host = HostingController::make(Animated{});
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  auto& [wide, shown, count] =
      *g.root().scratch<std::optional<std::tuple<State<bool>, State<bool>, State<int64_t>>>>();
  withAnimation(Animation::easeInOut(0.3), [&] { wide.set(true); });
  d.runUntilIdle();
  EXPECT_EQ(g.entry("bar")->frame.size.width, 200);  // no waiting for the animation
  // Made outside withAnimation(), so the animation can only come from the view's own modifier. An
  // odd count gives opacity 0.5.
  count.set(1);  // value-keyed: animates with its own animation
  d.runUntilIdle();
  EXPECT_EQ(g.entry("count")->opacity, 0.5);
  withAnimation(Animation::spring(), [&] { shown.set(false); });
  d.runUntilIdle();
  EXPECT_FALSE(g.entry("hello"));
  withAnimation(std::nullopt, [&] { wide.set(false); });  // a disabled transaction
  d.runUntilIdle();
  // A removal is recorded as the transition followed by the animation, hence "opacity spring(0.55,
  // 0.825)".
  const std::vector<AnimationRecord> expected = {
      {"bar", "frame", "easeInOut(0.3)"},
      {"count", "opacity", "linear(0.2)"},
      {"hello", "remove", "opacity spring(0.55, 0.825)"},
  };
  const auto& got = g.animationRecord();
  // Looks for each record anywhere in the list, so neither order nor extra entries matter here.
  for (const auto& r : expected) {
    SCOPED_TRACE(r.id + " " + r.property);
    EXPECT_NE(std::find(got.begin(), got.end(), r), got.end());
  }
  // The disabled transaction changed the bar without recording it.
  EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const AnimationRecord& r) { return r.id == "bar"; }), 1);
}

// The log belongs to the test and must outlive the host, as the gesture callbacks write through
// this pointer.
struct Gestures {
  std::vector<std::string>* log;
  AnyView body(Context& ctx) const {
    auto offset = ctx.state(cg::Vector{});
    AnyView target = Rectangle().fill(ui::Color(0, 0, 1)).frame(100, 100);
    // The drag is measured in "board", which stays put, because the target itself shifts by the
    // translation while it is dragged.
    target = gesture(target, {.minimumDistance = 20,
                              .coordinateSpace = CoordinateSpace::named("board"),
                              .onChanged = [offset](const DragValue& v) { offset.set(v.translation); },
                              .onEnded = [log = log](const DragValue& v) {
                                log->push_back("ended at " + std::to_string(int(v.location.x)) +
                                               "," + std::to_string(int(v.location.y)));
                              }});
    target = simultaneousGesture(target, {0.5, [log = log] { log->push_back("long press"); }});
    return ZStack({target.accessibilityIdentifier("target").offset(offset().dx, offset().dy)})
        .frame(300, 300)
        .coordinateSpace("board");
  }
};

TEST(Animation, DragInANamedSpaceAndASimultaneousLongPress) {
  std::vector<std::string> log;
  auto host = HostingController::make(Gestures{&log});
  ui::Driver d(host);
  d.runUntilIdle();
  const cg::Rect before = host->graph().entry("target")->frame;
  // 40 across and 30 down is a distance of 50, well past the minimum of 20 that starts the drag.
  d.drag("target", {40, 30}, 10);
  d.runUntilIdle();
  const cg::Rect after = host->graph().entry("target")->frame;
  EXPECT_EQ(after.origin.x - before.origin.x, 40);
  EXPECT_EQ(after.origin.y - before.origin.y, 30);
  // The board is 300 × 300 with the target in its middle: the finger ended 40, 30 from there.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "ended at 190,180");
  // Held for 0.6, longer than the 0.5 the gesture asks for. The single log entry checked above
  // shows that the drag did not set it off.
  d.longPress("target", 0.6);
  EXPECT_EQ(log.back(), "long press");
}

}  // namespace
}  // namespace sui
