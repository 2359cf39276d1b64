/*
 * Drives an editable list through simulated drags and checks both the callbacks and the resulting
 * row positions. Editable owns the order of the names as state and applies each move to it, so
 * every drag starts from the order the last one left. The callbacks also log to a vector owned by
 * the test, which has to outlive the host.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/swiftui/List.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"

namespace sui {
namespace {

struct Editable {
  std::vector<std::string>* events;
  bool hideHandles = false;
  AnyView body(Context& ctx) const {
    auto names = ctx.state(std::vector<std::string>{"A", "B", "C", "D"});
    std::vector<ListRow> rows;
    // Without vertical insets or separators each row is exactly 40 high, which the drag distances
    // below depend on.
    for (const auto& n : names())
      rows.push_back({n, Text(n).frame(std::nullopt, 40).accessibilityIdentifier("row-" + n),
                      std::nullopt, EdgeInsets{0, 16, 0, 16}, n == "D"});
    ListOptions o;
    o.editing = true;
    o.hidesDragHandles = hideHandles;
    o.separators = false;
    o.onLift = [e = events](size_t i) { e->push_back("lift " + std::to_string(i)); };
    o.onMove = [names, e = events](size_t from, size_t to) {
      e->push_back("move " + std::to_string(from) + " " + std::to_string(to));
      auto v = names();
      auto moved = v[from];
      v.erase(v.begin() + long(from));
      // `to` counts in the order before the erase, so a move down shifts by one. Moving 0 to 2 in
      // A B C D leaves B C D, then inserts at 1: B A C D.
      v.insert(v.begin() + long(to > from ? to - 1 : to), moved);
      names.set(v);
    };
    return List(std::move(rows), std::move(o));
  }
};

TEST(List, HandlesDragRowsToNewPlaces) {
  std::vector<std::string> events;
  auto host = HostingController::make(Editable{&events});
  ui::Driver d(host);
  d.runUntilIdle();
  auto& g = host->graph();
  EXPECT_FALSE(d.find("dragHandle-D"));  // move disabled
  const double rowA = g.entry("row-A")->frame.minY();
  // The centre goes from 20 to 85, between those of B (60) and C (100).
  d.drag("dragHandle-A", {0, 65}, 10);  // A's centre passes B's
  d.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"lift 0", "move 0 2"}));
  EXPECT_EQ(g.entry("row-B")->frame.minY(), rowA);
  // The order is now B A C D, so C is at index 2; far above the top it still lands at 0.
  d.drag("dragHandle-C", {0, -200}, 10);  // to the top
  d.runUntilIdle();
  EXPECT_EQ(events.back(), "move 2 0");
  EXPECT_EQ(g.entry("row-C")->frame.minY(), rowA);
  // In C B A D, B's centre goes from 60 to 75 and stays above A's 100. The lift is logged, but no
  // move follows.
  d.drag("dragHandle-B", {0, 15}, 10);  // not far enough to move
  d.runUntilIdle();
  EXPECT_EQ(events.back(), "lift 1");
}

TEST(List, HiddenHandles) {
  std::vector<std::string> events;
  ui::Driver d(HostingController::make(Editable{&events, true}));
  d.runUntilIdle();
  EXPECT_TRUE(d.find("row-A"));
  EXPECT_FALSE(d.find("dragHandle-A"));
}

}  // namespace
}  // namespace sui
