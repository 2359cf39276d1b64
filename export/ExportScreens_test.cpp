/*
 * Checks that the export subsystem's scenes, once registered, open as sheets wired to the screens
 * they serve. The first test presents them through the public functions, on doubles for gallery
 * and editor; the second reaches the export sheet through the Done button of an editor opened on a
 * stored photo. Sheets are read back from the editor's presentedViewController, so one is
 * dismissed and the driver run to idle before the next is presented.
 */
#include "export/ExportScreens.h"

#include <gtest/gtest.h>

#include "Model/testdata/StoreFixture.h"
#include "editor/photo/PhotoExportSheets.h"
#include "editor/photo/testdata/EditorFixture.h"
#include "export/SaveVC.h"
#include "export/ShareEditVC.h"
#include "export/SharedEditVC.h"
#include "export/ShortLinkService.h"
#include "export/testdata/ExportScreens.h"
#include "platform/photos/PhotoLibrary.h"
#include "render/photo/LAdjustments.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

class ExportScreensTest : public test::StoreFixture {};

TEST_F(ExportScreensTest, RegisteredScenesAndTheShortLinkLookup) {
  test::loadBundleOnce();
  registerExportScreens();
  EXPECT_TRUE(std::dynamic_pointer_cast<ShortLinkService>(ShortLinkResolving::installed()));
  auto editor = test::EditorDouble::make();
  auto home = test::HomeDouble::make();
  ui::Driver driver(home);
  home->present(editor, false);
  driver.runUntilIdle();

  presentExportSheet(*editor, editor);
  driver.advance(1);
  auto save = std::dynamic_pointer_cast<SaveVC>(editor->presentedViewController());
  ASSERT_TRUE(save);
  EXPECT_EQ(save->parentVC.lock(), editor);
  save->dismiss(false);
  driver.runUntilIdle();

  // One changed adjustment gives the editor one row, so the count of 1 below shows that the sheet
  // took its edits from this editor.
  editor->editor->adjustments->brightness = 0.5f;
  presentShareSheet(*editor, editor, "Mine");
  driver.advance(1);
  auto share = std::dynamic_pointer_cast<ShareEditVC>(editor->presentedViewController());
  ASSERT_TRUE(share);
  EXPECT_EQ(share->presetName, "Mine");
  EXPECT_EQ(share->edits.size(), 1u);  // the open editor's rows
  share->dismiss(false);
  driver.runUntilIdle();

  // What the gallery presents is the editor, so the sheet is found on the editor although its
  // parentVC is the gallery.
  presentSharedEditSheet(*home->presentedViewController(), {{"prn", "Linked"}}, home, editor);
  driver.advance(1);
  auto shared = std::dynamic_pointer_cast<SharedEditVC>(editor->presentedViewController());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->presetName, "Linked");
  EXPECT_EQ(shared->parentVC.lock(), home);
  EXPECT_EQ(shared->parentEditVC.lock(), editor);
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

class EditorDoneTest : public test::EditorFixture {};

TEST_F(EditorDoneTest, DoneOpensTheExportSheetOnTheEditorsEdit) {
  registerExportScreens();
  installPhotoExportSheets();
  auto editor = open(storePhoto());
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::authorized);
  driver().tap("editorDoneButton");
  driver().advance(1);
  auto save = std::dynamic_pointer_cast<SaveVC>(editor->presentedViewController());
  ASSERT_TRUE(save);
  // The parent is compared by the edit and the image item it hands out, which must be the editor's
  // own objects.
  const auto parent = save->parentVC.lock();
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->exportEditor(), editor->kivEditor);
  EXPECT_EQ(parent->exportImageItem(), editor->kivImageItem);
  save->dismiss(false);
  driver().runUntilIdle();
}

}  // namespace
}  // namespace mirvok
