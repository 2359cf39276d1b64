/*
 * Runs exports against a live gallery screen and checks what they leave behind there: the counter,
 * the popup, the notifications banner and the rate-us sheet. Some runs wire an export sheet by
 * hand over an editor double, others go from the grid through the real photo editor. Work is
 * awaited by turning the main run loop for background results while advancing the driver for the
 * interface, so both must move in the waiting loops. The photo library, the user defaults and the
 * fallback home are shared state, which the fixture sets up before the gallery is shown.
 */
#include "export/GalleryExportHome.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Model/KivImageCore.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/PhotoExportSheets.h"
#include "export/CustomPhotoAlbum.h"
#include "export/ExportHosts.h"
#include "export/ExportScreens.h"
#include "export/SaveVC.h"
#include "export/testdata/ExportScreens.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Label.h"
#include "render/photo/TextureManager.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// The rate-us sheet as the gallery opens it.
class RateUsStandIn final : public ui::ViewController {};

// Adds to the gallery fixture a photo library folder of its own, granted library access and the
// gallery as fallback home.
class GalleryExportHomeTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    SaveVC::registerScene();
    ui::Storyboard::registerScene("Main", "RateusVC", [] { return std::make_shared<RateUsStandIn>(); });
    // A new UUID in the folder name keeps runs apart. The environment variable is set before the
    // shared library is reset, so that a library created afterwards starts with this folder.
    photos_ = fs::temp_directory_path() / ("mirvok-galleryexport-" + fnd::UUID().uuidString());
    setenv("MIRVOK_PHOTOS", photos_.c_str(), 1);
    fnd::UserDefaults::standard()->set("photosImportFolder", std::string());
    ph::PhotoLibrary::resetSharedForTesting();
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
    installGalleryExportHome();
    show();
  }
  // The fallback is process-wide, so it is cleared to keep it from reaching later tests.
  void uninstall() override { ExportHomeScreen::setFallback(nullptr); }
  void TearDown() override {
    GalleryFixture::TearDown();
    std::error_code ec;
    // Goes last, after the base fixture has let go of its screens. The error_code overload reports
    // failure without throwing.
    fs::remove_all(photos_, ec);
  }

  // Opens the export sheet over an editor over the gallery, taps its call to action and waits
  // until the gallery is back on top.
  void exportOnce() {
    // The local pointer keeps the editor alive for the whole run, also after the gallery has
    // dismissed it.
    auto editor = test::EditorDouble::make();
    home_->present(editor, false);
    driver_->runUntilIdle();
    auto sheet = std::static_pointer_cast<SaveVC>(
        ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
    sheet->parentVC = editor;
    sheet->storyOn = false;
    // A fixed 50 GB of free space makes the run independent of the disk of the machine it runs on.
    sheet->freeSpace = [] { return std::optional<int64_t>(int64_t{50'000'000'000}); };
    sheet->album = CustomPhotoAlbum::make();
    editor->present(sheet, false);
    driver_->runUntilIdle();
    driver_->tap("saveCTA");
    // Two outcomes end the wait: nothing is presented over the gallery, or the rate-us sheet is.
    // While the editor is still presented, the loop goes on.
    for (bool back = false; !back;) {
      fnd::RunLoop::main().runOnce(0.05);
      driver_->advance(0.5);
      const auto top = home_->presentedViewController();
      back = !top || std::dynamic_pointer_cast<RateUsStandIn>(top);
    }
  }

  // A gallery photo opened in the photo editor from the grid, and its Done: the export sheet
  // over the editor.
  std::weak_ptr<EditVC> openExportSheetFromTheEditor() {
    registerPhotoEditorScenes();
    registerExportScreens();
    installPhotoExportSheets();
    // The picture is stored first and the gallery then built anew, so that the grid it loads
    // contains it as cell 0.
    auto files = KivImageCore::makeImageFiles(*test::picture(96, 64));
    EXPECT_TRUE(files && KivImageCore::saveImportedImage(*files, std::nullopt));
    driver_.reset();
    show();
    EXPECT_TRUE(fnd::RunLoop::main().runUntil(
        [&] { return driver_->find("gridCell.0") != nullptr; }, fnd::test::kWaitBound));
    driver_->doubleTap("gridCell.0");
    std::shared_ptr<EditVC> editor;
    // The editor counts as open only when its Done button can be found too, since the next step
    // taps it.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.1);
          editor = std::dynamic_pointer_cast<EditVC>(home_->presentedViewController());
          return editor && driver_->find("editorDoneButton");
        },
        fnd::test::kWaitBound));
    // The function returns a value, so the ASSERT macros, which return without one, cannot be
    // used; the failure is added and an empty pointer returned by hand.
    if (!editor) ADD_FAILURE() << "the editor did not open";
    if (!editor) return {};
    driver_->tap("editorDoneButton");
    driver_->advance(1);
    auto sheet = std::dynamic_pointer_cast<SaveVC>(editor->presentedViewController());
    if (!sheet) ADD_FAILURE() << "the export sheet did not open";
    if (!sheet) return {};
    sheet->freeSpace = [] { return std::optional<int64_t>(int64_t{50'000'000'000}); };
    // Handed out weakly, so the caller does not keep the editor alive once the gallery has
    // dismissed it.
    return editor;
  }
  // Ends the renders of an editor that may still be open.
  static void stopEditor(const std::weak_ptr<EditVC>& weakEditor) {
    if (auto gone = weakEditor.lock()) {
      // Both queues are cancelled before either is waited for, so that the waits cover only work
      // already running. Texture preloads are waited for even when the editor is gone.
      gone->renderQueue()->cancelAll();
      gone->thumbnailQueue()->cancelAllOperations();
      gone->renderQueue()->operationQueue()->waitUntilAllOperationsAreFinished();
      gone->thumbnailQueue()->waitUntilAllOperationsAreFinished();
    }
    TextureManager::shared().waitForPreloads();
  }

  fs::path photos_;
};

TEST_F(GalleryExportHomeTest, TheExportRunReachesTheGallery) {
  const auto found = ExportHomeScreen::registered();
  ASSERT_TRUE(found);
  EXPECT_EQ(&found->homeViewController(), home_.get());
  EXPECT_EQ(ExportHomeScreen::registered(), found);  // one adapter per gallery

  const auto defaults = fnd::UserDefaults::standard();
  // Notifications count as not yet asked for, so the first export is expected to bring up their
  // banner.
  defaults->set("notisRequested", false);
  exportOnce();
  EXPECT_EQ(defaults->integer("exportCounter"), 1);
  EXPECT_NE(home_->counterLabel->text().find("1 EXPORT"), std::string::npos);
  EXPECT_EQ(home_->popupLabel->text(), "Saved & Exported");
  EXPECT_FALSE(home_->notisBannerView->isHidden());
  EXPECT_EQ(home_->gridTopConstraint, HomeVC::kBannerHeight + 6);
  EXPECT_FALSE(home_->presentedViewController());

  // The second export asks for the rating.
  exportOnce();
  // exportOnce accepts this sheet as its end, so it is still presented here.
  EXPECT_TRUE(std::dynamic_pointer_cast<RateUsStandIn>(home_->presentedViewController()));
  EXPECT_TRUE(defaults->boolean("rateus"));
}

// The app's own path: a gallery photo opened in the photo editor, Done, the export sheet's call
// to action, and the gallery counts the export.
TEST_F(GalleryExportHomeTest, AnExportFromThePhotoEditorReachesTheGallery) {
  std::weak_ptr<EditVC> weakEditor;
  ASSERT_NO_FATAL_FAILURE(weakEditor = openExportSheetFromTheEditor());
  driver_->tap("saveCTA");
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        // The gallery presents the editor, which presents the sheet; nothing presented by the
        // gallery therefore means that both are gone.
        driver_->advance(0.5);
        return !home_->presentedViewController();
      },
      fnd::test::kWaitBound));
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 1);
  EXPECT_NE(home_->counterLabel->text().find("1 EXPORT"), std::string::npos);
  EXPECT_EQ(home_->popupLabel->text(), "Saved & Exported");
  stopEditor(weakEditor);
}

// An edit the gallery could not store is not exported: the run stops with the editor's alert,
// the editor and its sheet stay, and nothing reaches the library or the gallery's counter.
TEST_F(GalleryExportHomeTest, AFailedEditSaveStopsTheExportWithTheAlert) {
  std::weak_ptr<EditVC> weakEditor;
  ASSERT_NO_FATAL_FAILURE(weakEditor = openExportSheetFromTheEditor());
  // Taken after the photo was imported and opened, so that a difference at the end could only come
  // from the export.
  const size_t libraryBefore = ph::PhotoLibrary::shared()->state().allAssets().size();
  // Called only now because the import above needs its own save to succeed; the save hit is the
  // one the export makes.
  poisonNextSave();
  driver_->tap("saveCTA");
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.5);
        return driver_->alert() != nullptr;
      },
      fnd::test::kWaitBound));
  EXPECT_EQ(driver_->alert()->alertTitle, "Couldn't save the edit");
  ASSERT_TRUE(driver_->chooseAlertAction("OK"));
  driver_->advance(1);
  const auto editor = weakEditor.lock();
  ASSERT_TRUE(editor);
  EXPECT_EQ(home_->presentedViewController(), editor);
  const auto sheet = std::dynamic_pointer_cast<SaveVC>(editor->presentedViewController());
  ASSERT_TRUE(sheet);
  // The sheet must be usable again: no longer exporting, with its button enabled for another try.
  EXPECT_FALSE(sheet->isExporting());
  EXPECT_TRUE(std::static_pointer_cast<ui::Button>(driver_->require("saveCTA"))->isEnabled());
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 0);
  EXPECT_EQ(ph::PhotoLibrary::shared()->state().allAssets().size(), libraryBefore);
  EXPECT_NE(home_->popupLabel->text(), "Saved & Exported");
  stopEditor(weakEditor);
}

TEST_F(GalleryExportHomeTest, AScreenThatRegisteredItselfComesFirstAndNoneWithoutAGallery) {
  auto other = test::HomeDouble::make();
  ExportHomeScreen::setRegistered(other);
  EXPECT_EQ(ExportHomeScreen::registered(), other);
  // Clearing the registration hands the lookup back to the fallback, which finds the fixture's
  // gallery.
  ExportHomeScreen::setRegistered({});
  EXPECT_NE(ExportHomeScreen::registered(), nullptr);
  EXPECT_FALSE(galleryExportHome(nullptr));
}

}  // namespace
}  // namespace mirvok
