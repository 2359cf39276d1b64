/*
 * Drives the storage screen through a hosted view: the empty state, a list with a cancelled and
 * then a confirmed delete, and the press-and-hold preview. Elements are found by accessibility
 * identifier, and every test first calls measured, as sizes and previews are worked out in the
 * background.
 */
#include "settings/ManageStorageView.h"

#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Label.h"
#include "settings/ManageStorageModel.h"
#include "settings/StoragePreviewController.h"
#include "settings/testdata/StorageDocuments.h"
#include "settings/testdata/ViewText.h"
#include "ui/testdata/KitEnvironment.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

using test::labelText;

class ManageStorageViewTest : public test::StorageFixture {
 protected:
  // The order matters: the first idle run lets the screen appear and start its work, the two waits
  // let that work finish, and the last idle run handles what it sent back to the main queue.
  // Without the last one the labels could still show placeholders.
  static void measured(ui::Driver& d) {
    d.runUntilIdle();
    test::settleStorageWork();
    StoragePreviewController::waitForBackgroundWork();
    d.runUntilIdle();
  }
};

TEST_F(ManageStorageViewTest, NoDocuments) {
  test::loadBundleOnce();  // the screen's own fonts, for whole texts
  ui::Driver d(sui::HostingController::make(ManageStorageView{}));
  measured(d);
  EXPECT_EQ(labelText(d, "storage.counts"), "0 PHOTOS / 0 VIDEOS");
  EXPECT_TRUE(d.find("storage.empty"));
  EXPECT_EQ(labelText(d, "storage.total"), "Zero KB");
  EXPECT_EQ(d.clippedTexts(), std::vector<std::string>{});
  test::saveScreenshot(d, "storage-empty");
}

TEST_F(ManageStorageViewTest, ListsSortsAndDeletesWithAConfirmation) {
  test::loadBundleOnce();
  addPhoto("small", 100);
  addPhoto("big", 50, 400000);
  addVideo("clip", 200, 42, 0, 1000);
  auto host = sui::HostingController::make(ManageStorageView{});
  ui::Driver d(host);
  measured(d);
  EXPECT_EQ(labelText(d, "storage.counts"), "2 PHOTOS / 1 VIDEO");
  EXPECT_FALSE(d.find("storage.empty"));
  EXPECT_NE(labelText(d, "storage.total"), "Calculating…");
  // Largest first: the big photo, then by size.
  EXPECT_NE(labelText(d, "storage.size.0"), "…");
  // The clip's 42 seconds read as 0:42, which places the video second, after the 400000-byte
  // photo.
  EXPECT_NE(labelText(d, "storage.meta.1").find("0:42"), std::string::npos);
  EXPECT_EQ(d.clippedTexts(), std::vector<std::string>{});
  test::saveScreenshot(d, "storage-list");

  d.tap("storage.delete.0");
  d.advance(1);
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Delete photo?");
  // An assert, not an expect, because the lines below index both actions.
  ASSERT_EQ(alert->actions().size(), 2u);
  EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
  EXPECT_EQ(alert->actions()[1]->title(), "Delete");
  EXPECT_EQ(alert->actions()[1]->style(), ui::AlertAction::Style::destructive);
  EXPECT_NE(alert->message->find(" and frees "), std::string::npos);
  EXPECT_TRUE(d.chooseAlertAction("Cancel"));
  d.advance(1);
  EXPECT_TRUE(fs::exists(KivImageCore::documentsDirectory() / "big"));

  // Row 0 is still the big photo, as Cancel removed nothing. This time its folder must go and the
  // photo count drop from 2 to 1.
  d.tap("storage.delete.0");
  d.advance(1);
  EXPECT_TRUE(d.chooseAlertAction("Delete"));
  d.advance(1);
  measured(d);
  EXPECT_FALSE(fs::exists(KivImageCore::documentsDirectory() / "big"));
  EXPECT_EQ(labelText(d, "storage.counts"), "1 PHOTO / 1 VIDEO");
}

TEST_F(ManageStorageViewTest, HoldingAThumbnailShowsThePreviewUntilReleased) {
  addPhoto("p", 100);
  ui::Driver d(sui::HostingController::make(ManageStorageView{}));
  measured(d);
  EXPECT_FALSE(d.find("storage.preview"));
  d.longPress("storage.hold.0", 0.3);  // too short
  measured(d);
  EXPECT_FALSE(d.find("storage.preview"));

  // Looked at while the finger is still down: nothing before 0.4 s; after it the hold began,
  // and once the decode is waited for its result shows.
  bool shownEarly = true, shownLater = false;
  // Both flags start at the failing value, so a check that never runs can't pass. The blocks are
  // queued before longPress because they must fall within its 1.2 seconds.
  auto main = fnd::DispatchQueue::main();
  main->asyncAfter(0.35, [&] { shownEarly = d.find("storage.preview") != nullptr; });
  // Waits just after the 0.4 s threshold, so the decode has begun and is finished well before the
  // look at 0.9 s.
  main->asyncAfter(0.45, [] { StoragePreviewController::waitForBackgroundWork(); });
  main->asyncAfter(0.9, [&] { shownLater = d.find("storage.previewImage") != nullptr; });
  d.longPress("storage.hold.0", 1.2);
  EXPECT_FALSE(shownEarly);
  EXPECT_TRUE(shownLater);
  EXPECT_FALSE(d.find("storage.preview"));  // released: gone
}

}  // namespace
}  // namespace mirvok
