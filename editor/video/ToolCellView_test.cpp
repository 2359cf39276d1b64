/*
 * Checks the badge arithmetic directly, then lays out four cells in a row and reads their frames
 * and opacities back by accessibility identifier. The cells differ in icon, active state and
 * badge, so each comparison isolates one fallback.
 */
#include "editor/video/ToolCellView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Driver.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// The id doubles as the short name and ends the identifiers the cell gives its parts, as in
// "toolCell.dot.Grain". A null `icon` leaves the tool without a picture.
std::shared_ptr<LTool> tool(const char* id, const char* icon) {
  auto t = std::make_shared<LTool>();
  t->id = id;
  t->shortName = id;
  t->icon = icon ? ui::Image::named(icon) : nullptr;
  return t;
}

// Top alignment gives the cells a common upper edge, so the vertical positions of their names can
// be compared.
struct Row {
  std::vector<ToolCellView> cells;
  sui::AnyView body(sui::Context&) const {
    std::vector<sui::AnyView> views;
    for (const auto& c : cells) views.push_back(sui::AnyView(c));
    return sui::HStack(sui::VerticalAlignment::top, 0.0, std::move(views));
  }
};

TEST(ToolCell, BadgeWidthKeepsThePicturesAspect) {
  EXPECT_DOUBLE_EQ(ToolCellView::badgeWidth({16, 8}), 16);
  EXPECT_DOUBLE_EQ(ToolCellView::badgeWidth({3, 0.5}), 24);  // heights below 1 count as 1
  EXPECT_DOUBLE_EQ(ToolCellView::badgeWidth({8, 8}), 8);
}

TEST(ToolCell, ABadgeReplacesTheDotAndAMissingIconKeepsTheNameInPlace) {
  test::loadBundleOnce();
  auto host = sui::HostingController::make(sui::AnyView(
      Row{{ToolCellView{tool("Grain", "icon-GRAIN"), true, std::nullopt},
           ToolCellView{tool("Bare", nullptr), false, std::nullopt},
           ToolCellView{tool("New", "icon-GRAIN"), true, std::string("icon-new-badge")},
           ToolCellView{tool("Lost", "icon-GRAIN"), true, std::string("no-such-badge")}}}));
  // Without safe-area insets the layout depends on the cells' own sizes alone.
  host->setSafeAreaRegions(0);
  ui::Driver driver(host);
  // Layout has to settle before entries are looked up.
  driver.runUntilIdle();
  const auto entry = [&](const std::string& id) { return host->graph().entry(id); };
  EXPECT_DOUBLE_EQ(entry("toolCell.dot.Grain")->opacity, 1);
  EXPECT_DOUBLE_EQ(entry("toolCell.dot.Bare")->opacity, 0);
  EXPECT_EQ(entry("toolCell.dot.Bare")->frame.size, (cg::Size{8, 8}));  // keeps its space
  EXPECT_EQ(entry("toolCell.icon.Grain")->frame.size, (cg::Size{28, 28}));
  // The spacer that stands in for a missing icon carries no identifier, so no entry exists, yet
  // the name below it must not move up.
  EXPECT_FALSE(entry("toolCell.icon.Bare"));
  EXPECT_EQ(entry("toolCell.name.Bare")->frame.minY(), entry("toolCell.name.Grain")->frame.minY());
  // The name starts 28 + 12 = 40 below the icon's top.
  EXPECT_EQ(entry("toolCell.name.Grain")->frame.minY() - entry("toolCell.icon.Grain")->frame.minY(),
            ToolCellView::kIconSide + 12);
  // A loaded badge takes the slot even though this tool is active.
  EXPECT_FALSE(entry("toolCell.dot.New"));
  EXPECT_EQ(entry("toolCell.badge.New")->frame.size.height, 8);
  // A badge whose picture is missing falls back to the dot.
  EXPECT_TRUE(entry("toolCell.dot.Lost"));
}

}  // namespace
}  // namespace mirvok
