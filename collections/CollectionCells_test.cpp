/*
 * Lays four of the cells out in a hosted stack and checks the frame sizes that the view graph
 * reports for their identifiers.
 */
#include "collections/CollectionCells.h"

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"

namespace mirvok {
namespace {

TEST(CollectionCellsTest, TheBackCardTheCaptionAndTheMenuDotsKeepTheirFrames) {
  fnd::TemporaryContainer home;
  const struct {
    const char* id;
    sui::AnyView view;
    cg::Size size;
  } cases[] = {
      {"back", EditsBackCellView{}, {28, 110}},
      {"caption", CollectionsSectionLabel{}, {18, 110}},  // 14 wide, 2 either side
      {"dots", SettingsDotsView{}, {18, 26}},
      {"collection", EditCollectionCellView{"Warm", {}, false}, kCollectionCellSize},
  };
  std::vector<sui::AnyView> items;
  // fixedSize makes a cell keep its own ideal size rather than one proposed by the stack, so the
  // measured frame is the cell's.
  for (const auto& c : cases) items.push_back(c.view.fixedSize().accessibilityIdentifier(c.id));
  auto host = sui::HostingController::make(sui::VStack(sui::HorizontalAlignment::center, 4.0, items));
  ui::Driver driver(host);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto entry = host->graph().entry(c.id);
    // An assertion, since the next line dereferences the entry.
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->frame.size, c.size);
  }
  EXPECT_TRUE(driver.findByLabel("COLLECTIONS"));
}

}  // namespace
}  // namespace mirvok
