/*
 * Presents the export sheet over an editor double that a home double presents, flips its switches,
 * taps the call to action and checks what the run leaves in the photo album, the user defaults,
 * the pasteboard and the home double's call log. Exports do part of their work on other queues
 * while animations follow the driver's clock, so a waiting test has to turn the main run loop and
 * advance that clock in alternation. The photo library, the registered home screen and the Stories
 * encoder are process-wide, so the fixture resets them around a test. With a home screen
 * registered, a finished run takes the editor away with the sheet, and a test that exports again
 * must present the editor first.
 */
#include "export/SaveVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "Model/KivPresetCore.h"
#include "Model/testdata/StoreFixture.h"
#include "catalog/RecentEditsStore.h"
#include "collections/testdata/TestEditsHost.h"
#include "export/CustomPhotoAlbum.h"
#include "export/testdata/ExportScreens.h"
#include "export/testdata/FakeSaveEditRow.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/TestImages.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Pasteboard.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class SaveVCTest : public test::StoreFixture {
 protected:
  // The folder name carries a fresh UUID, so photos from one test can't be counted in another. The
  // folder and the authorization are set before a test body uses the shared library.
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    SaveVC::registerScene();
    ph::PhotoLibrary::resetSharedForTesting();
    photos_ = fs::temp_directory_path() / ("mirvok-save-" + fnd::UUID().uuidString());
    setenv("MIRVOK_PHOTOS", photos_.c_str(), 1);
    fnd::UserDefaults::standard()->set("photosImportFolder", std::string());
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
    home_ = test::HomeDouble::make();
    ExportHomeScreen::setRegistered(home_);
    editorScreen_ = test::EditorDouble::make();
    driver_ = std::make_unique<ui::Driver>(home_);
    // The stack is home, editor, sheet. Tests read "the run is over" from the home double having
    // nothing presented, so the editor has to be up before a sheet opens.
    home_->present(editorScreen_, false);
    driver_->runUntilIdle();
  }
  void TearDown() override {
    // Waits first: a worker still saving must not find its encoder replaced or its photo folder
    // deleted.
    KivEditor::waitForSavesInFlight();
    KivEditor::setStoriesEncoder(nullptr);
    driver_.reset();
    ExportHomeScreen::setRegistered({});
    ph::PhotoLibrary::resetSharedForTesting();
    // With an error code, remove_all reports a failure instead of throwing, so the base class's
    // TearDown still runs.
    std::error_code ec;
    fs::remove_all(photos_, ec);
    test::StoreFixture::TearDown();
  }

  // The default of 50,000,000,000 free bytes is far above the storage warning, so only tests that
  // ask for the warning get it. An empty `free` means the figure is unknown. `withEditor` decides
  // whether the sheet gets a parentVC to export from.
  std::shared_ptr<SaveVC> open(std::optional<int64_t> free = int64_t{50'000'000'000},
                               bool withEditor = true, bool storyOn = true,
                               std::shared_ptr<SaveEditRowModel> row = nullptr) {
    // The cast is unchecked and relies on registerScene() in SetUp having tied kIdentifier to
    // SaveVC.
    auto sheet = std::static_pointer_cast<SaveVC>(
        ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
    if (withEditor) sheet->parentVC = editorScreen_;
    sheet->saveEditModel = std::move(row);
    sheet->storyOn = storyOn;
    // Captured by value, because the sheet keeps calling this after open() has returned.
    sheet->freeSpace = [free] { return free; };
    sheet->album = CustomPhotoAlbum::make();
    editorScreen_->present(sheet, false);
    driver_->runUntilIdle();
    return sheet;
  }

  // The cast is unchecked, so the identifier must belong to a label.
  std::string text(const std::string& id) {
    return std::static_pointer_cast<ui::Label>(driver_->require(id))->text();
  }
  std::string ctaTitle() {
    return std::static_pointer_cast<ui::Button>(driver_->require("saveCTA"))
        ->title(ui::controlState::normal)
        .value_or("");
  }
  // Goes through a tap, as a person would, and only when the state differs: a blind tap would turn
  // off a switch that is already on.
  void setSwitch(const std::string& id, bool on) {
    auto s = std::static_pointer_cast<ui::Switch>(driver_->require(id));
    if (s->isOn() != on) driver_->tap(id);
    driver_->runUntilIdle();
  }
  // Taps the call to action and waits until the run has ended (the sheet is gone or an alert
  // is up).
  void runExport() {
    // Needs a registered home screen. Without one the editor stays presented when the sheet goes,
    // and the loop would see no end unless an alert came up.
    driver_->tap("saveCTA");
    // The album writer works on its own queue; animations run on the test clock.
    for (bool ended = false; !ended;) {
      // Each turn lets queued results reach the main loop first, then moves the clock by half a
      // second, so a dismissal those results started can finish.
      fnd::RunLoop::main().runOnce(0.05);
      driver_->advance(0.5);
      ended = !home_->presentedViewController() || driver_->alert();
    }
  }
  // The editor behind the sheet edits a picture whose render takes a while.
  static constexpr cg::Size kLargePicture{3000, 2000};
  // Replaces the editor double's editor; both callers do so before open(). The picture has
  // 6,000,000 pixels, while the size given beside it is 1200 by 800 in the same 3:2 shape, so a
  // result at preview size would be told apart by its dimensions.
  void editLargePicture() {
    editorScreen_->editor = KivEditor::make(
        ui::Image::make(*cg::test::gradient(size_t(kLargePicture.width), size_t(kLargePicture.height))),
        {1200, 800});
    editorScreen_->editor->adjustments->brightness = 0.3f;
  }
  // The one picture Stories was handed on the pasteboard; null when there is none.
  static cg::ImageRef storiesPicture() {
    // Exactly one item with exactly one type is accepted, so an extra entry on the pasteboard
    // gives null as well. The value is base64 text around an encoded image, and a failure at
    // either decoding step also ends in null, which callers assert on.
    const auto items = ui::Pasteboard::general().items();
    if (items.size() != 1 || items[0].size() != 1) return nullptr;
    const auto it = items[0].find(KivEditor::kStoriesBackgroundImageType);
    if (it == items[0].end()) return nullptr;
    const auto png = fnd::base64Decode(it->second);
    const auto source = png ? cg::ImageSource::createWithData(*png) : nullptr;
    return source ? source->createImage(0) : nullptr;
  }
  // No album counts as zero photos, so this can be asked before the first export and after a run
  // that left the album alone.
  size_t exportedPhotos() {
    const auto album = CustomPhotoAlbum::fetchAlbum();
    return album ? ph::Asset::fetchAssets(*album).count() : 0;
  }

  fs::path photos_;
  std::shared_ptr<test::HomeDouble> home_;
  std::shared_ptr<test::EditorDouble> editorScreen_;
  // Reset before the home screen is unregistered in TearDown, as it was built on home_.
  std::unique_ptr<ui::Driver> driver_;
};

// The editor's EDITS tab host makes way for the run and comes back when the sheet goes and the
// editor stays; a catalog edit exported unchanged becomes recently used, a changed one not.
TEST_F(SaveVCTest, TheRunReleasesTheEditsHostAndRecordsAnUnchangedCatalogEdit) {
  // The same id appears three times: in the edit, behind "catalog:" in the applied key, and at the
  // end as the only entry of the recents.
  const auto edit = test::catalogEditNamed("golden", "Golden");
  auto host = test::TestEditsHost::make(EditMedia::photo, fnd::Container::tmp(), {edit});
  host->lastAppliedPresetKey = std::string("catalog:golden");
  editorScreen_->host = host;
  // Without a home screen the run ends with the sheet alone going.
  ExportHomeScreen::setRegistered({});
  // Does not use runExport(), because the editor outlives the sheet in the first two runs. The
  // release is checked straight after the tap, before the clock moves, so it has to happen within
  // the tap itself. The one second after it lets the dismissal finish.
  const auto exportOnce = [&] {
    open();
    setSwitch("saveCameraRollSwitch", false);
    driver_->tap("saveCTA");
    EXPECT_TRUE(host->isReleasedForExport);
    driver_->advance(1);
  };

  PresetParams changed = test::TestEditsHost::paramsOf(edit);
  // Moves one value off the catalog's parameters while the applied key still names "golden". The
  // recents must stay empty, so the key alone is not enough to record a use.
  changed.grainAmount += 0.3f;
  host->current = changed;
  exportOnce();
  EXPECT_FALSE(editorScreen_->presentedViewController());
  EXPECT_FALSE(host->isReleasedForExport);
  // The token counts the times the host was given back: 1 after this run, 2 after the next, and
  // still 2 after the last, where the editor goes too.
  EXPECT_EQ(host->exportRestoreToken(), 1);
  EXPECT_TRUE(host->recents().ids(EditMedia::photo).empty());

  host->current = test::TestEditsHost::paramsOf(edit);
  exportOnce();
  EXPECT_EQ(host->exportRestoreToken(), 2);
  EXPECT_EQ(host->recents().ids(EditMedia::photo), std::vector<std::string>{"golden"});

  // The home screen takes the editor away with the sheet: nothing to give back.
  ExportHomeScreen::setRegistered(home_);
  exportOnce();
  EXPECT_FALSE(home_->presentedViewController());
  EXPECT_TRUE(host->isReleasedForExport);
  EXPECT_EQ(host->exportRestoreToken(), 2);
}

TEST_F(SaveVCTest, StorageWarningThreshold) {
  // The limit is exclusive: 999,999,999 bytes warn and 1,000,000,000 do not. An unknown figure
  // gives no warning, and the trace shows it as -1.
  const struct {
    std::optional<int64_t> free;
    bool warns;
  } cases[] = {{999'999'999, true}, {1'000'000'000, false}, {std::nullopt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free.value_or(-1));
    auto sheet = open(c.free);
    // rfind with position 0 can match only at the start, so this is a prefix test, and the rest of
    // the line is left open.
    EXPECT_EQ(text("saveTag").rfind("LESS THAN 1 GB OF STORAGE LEFT", 0) == 0, c.warns);
    if (!c.warns) {
      EXPECT_EQ(text("saveTag").rfind("SHOW YOUR WORK TO INSPIRE OTHERS\nTAG ", 0), 0u);
    }
    // The next case presents a new sheet from the same editor, so this one has to be gone first.
    sheet->dismiss(false);
    driver_->runUntilIdle();
  }
}

TEST_F(SaveVCTest, CallToActionTitleFollowsTheSwitches) {
  open();
  // Both switches are set outright, so the result does not hang on their initial state. With
  // neither destination the title is "SAVE TO MIRVOK"; either one alone is enough for "SAVE &
  // EXPORT".
  setSwitch("saveCameraRollSwitch", false);
  setSwitch("saveStorySwitch", false);
  EXPECT_EQ(ctaTitle(), "SAVE TO MIRVOK");
  setSwitch("saveStorySwitch", true);
  EXPECT_EQ(ctaTitle(), "SAVE & EXPORT");
  setSwitch("saveStorySwitch", false);
  setSwitch("saveCameraRollSwitch", true);
  EXPECT_EQ(ctaTitle(), "SAVE & EXPORT");
  setSwitch("savePresetSwitch", true);
  EXPECT_TRUE(driver_->find("saveRename"));  // shown once the preset switch is on
}

// The sheet in light and in dark: every switch on with the rename shown under the low storage
// warning, the save-edit row before and once its edit is saved, and the export running while
// the photo library is busy.
TEST_F(SaveVCTest, TheSheetsStatesReadInLightAndDark) {
  // Free space equal to kLowStorageBytes still counts as low, as the assertion on the tag below
  // requires.
  auto sheet = open(SaveVC::kLowStorageBytes);
  setSwitch("saveStorySwitch", true);
  setSwitch("savePresetSwitch", true);
  // These assertions make sure the intended state is on screen; otherwise the readability check
  // could pass on a different one.
  ASSERT_TRUE(driver_->find("saveRename"));
  ASSERT_EQ(text("saveTag").rfind("LESS THAN", 0), 0u) << text("saveTag");
  test::expectReadableInBoth(*driver_, "save-switches");
  sheet->dismiss(false);
  driver_->runUntilIdle();

  const auto row = std::make_shared<test::FakeSaveEditRow>();
  sheet = open(int64_t{50'000'000'000}, true, true, row);
  ASSERT_TRUE(driver_->find("saveEditChevron"));
  test::expectReadableInBoth(*driver_, "save-edit-row");
  // The flag is set before the callback, so a refresh it triggers finds the edit already saved.
  row->saved = true;
  row->onChange();
  driver_->runUntilIdle();
  ASSERT_EQ(text("savePresetTitle"), "Edit saved");
  test::expectReadableInBoth(*driver_, "save-edit-saved");

  // The library's queue is held, so the export waits with its spinner turning.
  const auto release = std::make_shared<std::atomic<bool>>(false);
  // The block shares ownership of the flag, so it can still read it when a failed assertion leaves
  // the test early.
  ph::PhotoLibrary::shared()->performChanges(
      [release] {
        // Gives up after 500 waits of 10 ms, about 5 seconds, so the queue is freed even if the
        // test never sets the flag.
        for (int i = 0; i < 500 && !*release; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      },
      {});
  driver_->tap("saveCTA");
  driver_->runUntilIdle();
  ASSERT_TRUE(sheet->isExporting());
  ASSERT_FALSE(driver_->require("saveLoader")->isHidden());
  test::expectReadableInBoth(*driver_, "save-exporting");
  *release = true;
  // Lets the held export finish before the test ends, so that no sheet is still exporting when
  // TearDown takes the fixture apart.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        return !home_->presentedViewController();
      },
      fnd::test::kWaitBound));
}

TEST_F(SaveVCTest, RenameAndTheDefaultName) {
  // The counter holds the last number used, so 4 makes the next default name MIRVOK#5.
  fnd::UserDefaults::standard()->set("presetCounter", int64_t{4});
  auto sheet = open();
  EXPECT_EQ(sheet->presetName, "MIRVOK#5");
  EXPECT_EQ(text("savePresetName"), "MIRVOK#5");
  // An ASSERT in here leaves only the lambda, not the test; the checks after each call then report
  // the name that did not change.
  const auto renameTo = [&](const std::string& typed) {
    sheet->renamePresetTap();
    driver_->runUntilIdle();
    auto alert = driver_->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, "Name your Edit");
    alert->textFields().front()->setText(typed);
    ASSERT_TRUE(driver_->chooseAlertAction("Save"));
  };
  renameTo("golden hour");
  EXPECT_EQ(sheet->presetName, "GOLDEN HOUR");
  EXPECT_EQ(text("savePresetName"), "GOLDEN HOUR");
  // An empty name falls back to the default. It is #5 again, so neither opening the sheet nor
  // renaming has used up a number.
  renameTo("");
  EXPECT_EQ(sheet->presetName, "MIRVOK#5");
}

TEST_F(SaveVCTest, StoriesRowHiddenForTheCameraAndNoEditorNoRun) {
  // The sheet gets neither a parent editor nor camera photos, so it has nothing to export and its
  // call to action is disabled. The camera test below shows photos alone being enough to enable
  // it.
  open(int64_t{50'000'000'000}, false, false);
  EXPECT_FALSE(driver_->find("saveStorySwitch"));
  EXPECT_FALSE(driver_->find("saveStoryTitle"));
  EXPECT_FALSE(std::static_pointer_cast<ui::Button>(driver_->require("saveCTA"))->isEnabled());
}

TEST_F(SaveVCTest, OnlyThePresetSwitchSavesAPresetAndLeavesPhotosAlone) {
  open();
  setSwitch("saveCameraRollSwitch", false);
  setSwitch("savePresetSwitch", true);
  runExport();
  const auto own = KivPresetCore::fetchOwnPresets();
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own.front()->presetName(), "MIRVOK#1");
  // Saving the preset moves the counter to the number it used. Without an export to Photos or
  // Stories, firstExportDone stays false.
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("presetCounter"), 1);
  EXPECT_EQ(exportedPhotos(), 0u);
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("firstExportDone"));
  EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(SaveVCTest, CountersPopupAndTheRateUsOffer) {
  // The banner expected below goes with this flag being false, so it is set here and not left to a
  // default.
  fnd::UserDefaults::standard()->set("notisRequested", false);
  open();
  runExport();
  EXPECT_EQ(exportedPhotos(), 1u);
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 1);
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("firstExportDone"));
  EXPECT_TRUE(home_->called("showPopup Saved & Exported 2.0"));
  EXPECT_TRUE(home_->called("showNotificationsBanner"));
  EXPECT_TRUE(home_->called("updateCounterLabel"));
  EXPECT_FALSE(home_->called("presentRateUs"));
  EXPECT_FALSE(home_->presentedViewController());

  // The second export offers the rating instead; later ones show the popup again.
  home_->calls.clear();
  home_->present(editorScreen_, false);
  driver_->runUntilIdle();
  open();
  runExport();
  EXPECT_TRUE(home_->called("presentRateUs"));
  EXPECT_FALSE(home_->called("showPopup Saved & Exported 2.0"));
  // The flag records that the offer was made, and the third run, with it set, goes back to the
  // popup.
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("rateus"));

  home_->calls.clear();
  home_->present(editorScreen_, false);
  driver_->runUntilIdle();
  open();
  runExport();
  EXPECT_TRUE(home_->called("showPopup Saved & Exported 2.0"));
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 3);
  EXPECT_EQ(exportedPhotos(), 3u);
  // The app event of the first export, once.
  const std::string events = fnd::readString(fnd::Container::logs() / "app-events.jsonl");
  size_t firsts = 0;
  // Searching on from one past the last match counts each occurrence once. Three exports have run
  // by now, and the log must still hold a single event.
  for (size_t at = events.find("first_export"); at != std::string::npos;
       at = events.find("first_export", at + 1))
    ++firsts;
  EXPECT_EQ(firsts, 1u);
}

TEST_F(SaveVCTest, AFullDeviceSaysOutOfStorage) {
  // The album exists, so the failure meets the photo.
  open();
  // A first, successful export creates the album and brings the counter to 1.
  runExport();
  home_->present(editorScreen_, false);
  driver_->runUntilIdle();
  open();
  ph::PhotoLibrary::shared()->injectFailureForTesting(ph::PhotoLibrary::Failure::diskFull);
  runExport();
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Out of storage");
  // Still 1 from the first run: a failed export is not counted.
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 1);
  // The alert alone ends runExport(). The sheet and the editor go only after it is answered and
  // the clock has moved.
  ASSERT_TRUE(driver_->chooseAlertAction("OK"));
  driver_->advance(1);
  EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(SaveVCTest, RefusedAccessAsksForSettings) {
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::denied);
  open();
  // Ends on the alert, with the sheet still up behind it.
  runExport();
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Photo Access Needed");
  ASSERT_TRUE(driver_->chooseAlertAction("Cancel"));
  driver_->advance(1);
  EXPECT_FALSE(home_->presentedViewController());
  EXPECT_EQ(exportedPhotos(), 0u);
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("firstExportDone"));
}

TEST_F(SaveVCTest, TheCamerasPhotosAreExportedInOrder) {
  // Distinct widths identify the photos after the export. They are out of size order, so the first
  // photo is neither the widest nor the result of a descending sort.
  const std::vector<int64_t> widths{12, 20, 16};
  // Leaves parentVC unset, so the photos in cameraPhotos are the sheet's only source.
  const auto openCamera = [&](bool storyOn) {
    auto sheet = std::static_pointer_cast<SaveVC>(
        ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
    for (int64_t w : widths) sheet->cameraPhotos.push_back(test::picture(w, 30));
    sheet->storyOn = storyOn;
    sheet->freeSpace = [] { return int64_t{50'000'000'000}; };
    sheet->album = CustomPhotoAlbum::make();
    editorScreen_->present(sheet, false);
    driver_->runUntilIdle();
    return sheet;
  };
  openCamera(false);
  // No editor behind the sheet, and no edit to keep as a preset.
  EXPECT_TRUE(std::static_pointer_cast<ui::Button>(driver_->require("saveCTA"))->isEnabled());
  EXPECT_FALSE(driver_->find("savePresetSwitch"));
  EXPECT_FALSE(driver_->find("savePresetTitle"));
  runExport();
  const auto album = CustomPhotoAlbum::fetchAlbum();
  ASSERT_TRUE(album);
  std::vector<int64_t> saved;
  for (const auto& asset : ph::Asset::fetchAssets(*album)) saved.push_back(asset->pixelWidth());
  // Sorted, so the comparison is about which photos arrived and not about the order in which the
  // album returns them.
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<int64_t>{12, 16, 20}));
  // Three photos in one run count as one export.
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("exportCounter"), 1);
  EXPECT_FALSE(home_->presentedViewController());

  // One photo with the Stories option: the first photo goes to Stories.
  home_->present(editorScreen_, false);
  driver_->runUntilIdle();
  openCamera(true);
  setSwitch("saveStorySwitch", true);
  // The list of opened URLs grows over the life of the application object, so the run is measured
  // against its length beforehand.
  const size_t opened = ui::Application::shared().openedURLs().size();
  runExport();
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(ui::Application::shared().openedURLs().back().rfind("instagram-stories://share", 0), 0u);
  const auto shared = storiesPicture();
  ASSERT_TRUE(shared);
  // 12 is the width of the first photo; 20 or 16 would mean that a later one was handed over.
  EXPECT_EQ(shared->width(), 12u);
}

// A large picture renders on a worker: while it renders, the loop goes on and the spinner turns;
// the library gets the picture at full size, and Stories the very render the editor makes.
TEST_F(SaveVCTest, ALargePictureRendersWhileTheSheetGoesOnAnswering) {
  const cg::Size size = kLargePicture;
  editLargePicture();
  const auto sheet = open();
  setSwitch("saveStorySwitch", true);
  // Locked before the run, so the spinner can still be read while the sheet is on its way out.
  const auto loader = sheet->exportLoader.lock();
  ASSERT_TRUE(loader);
  driver_->tap("saveCTA");
  // A set keeps distinct steps only. If the render blocked the main loop, the polls could not see
  // the spinner at two different steps while rendering, so two entries prove that the loop went
  // on.
  std::set<int64_t> stepsWhileRendering;
  bool dismissedWhileRendering = false;
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        if (sheet->isRenderingPicture()) {
          // A person's dismissal (Escape, the dimmed strip) waits for the export.
          if (stepsWhileRendering.empty())
            dismissedWhileRendering = sheet->requestDismissalByUser();
          stepsWhileRendering.insert(loader->animationStep());
        }
        return !home_->presentedViewController() || driver_->alert();
      },
      120));
  EXPECT_GE(stepsWhileRendering.size(), 2u);
  EXPECT_FALSE(dismissedWhileRendering);
  EXPECT_FALSE(sheet->isExporting());
  const auto album = CustomPhotoAlbum::fetchAlbum();
  ASSERT_TRUE(album);
  const auto assets = ph::Asset::fetchAssets(*album);
  ASSERT_EQ(assets.count(), 1u);
  const auto saved = assets.firstObject();
  // The album must hold the full 3000 by 2000, not the 1200 by 800 the editor was given as its
  // view size.
  EXPECT_EQ((cg::Size{double(saved->pixelWidth()), double(saved->pixelHeight())}), size);

  const auto shared = storiesPicture();
  ASSERT_TRUE(shared);
  const auto bytes = [](const cg::Image& image) {
    // Both pictures are brought to the same pixel format and colour space first. Copying width
    // times 4 bytes per row leaves out any padding at the row ends, which could differ between
    // equal pictures.
    const auto rgba = image.converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
    std::vector<uint8_t> out;
    for (size_t y = 0; y < rgba->height(); ++y)
      out.insert(out.end(), rgba->row(y), rgba->row(y) + rgba->width() * 4);
    return out;
  };
  // The fixture still holds the editor after the sheet has gone, so the same edit can be rendered
  // again and compared byte by byte.
  const auto expected = editorScreen_->editor->renderFullResolutionImage(true);
  ASSERT_TRUE(expected);
  EXPECT_TRUE(bytes(*shared) == bytes(*expected->cgImage()));
}

// The app's end waits for an export's render still running; its picture is queued by then.
TEST_F(SaveVCTest, TheWaitForRendersInFlightOutlastsTheExportsRender) {
  editLargePicture();
  const auto sheet = open();
  driver_->tap("saveCTA");
  // The wait below proves something only if the render has really started.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return sheet->isRenderingPicture(); }, 30));
  SaveVC::waitForRendersInFlight();
  // A bound of 0 leaves no time for new work: what ends the render on the main queue must already
  // be there when the wait returns.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return !sheet->isRenderingPicture(); }, 0));
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        return !home_->presentedViewController() || driver_->alert();
      },
      60));
}

// The picture for Stories is encoded on a worker: while the encoder holds it, the main queue
// turns, the spinner with it, and the sheet stays exporting (a close asks, a dismissal waits);
// the picture reaches Stories before the sheet goes, and the app's end waits for the encode.
TEST_F(SaveVCTest, StoriesEncodesOnAWorkerWhileTheSheetGoesOnAnswering) {
  // The encoder waits until the test has seen the spinner turn, or gives up after this.
  constexpr double kGateSeconds = 5;
  // Shared by the worker that encodes and the main thread that polls, hence the atomics. The
  // semaphore starts at 0, so the encoder blocks until the test signals.
  struct Gate {
    std::shared_ptr<fnd::DispatchSemaphore> open = fnd::DispatchSemaphore::make(0);
    std::atomic<bool> encoding = false;
    std::atomic<bool> openedInTime = false;
    std::atomic<int64_t> width = 0;
  };
  const struct {
    const char* name;
    bool fromCamera;
  } cases[] = {{"from the editor", false}, {"from the camera", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto gate = std::make_shared<Gate>();
    // The encoder owns a share of the gate, because it stays installed until it is replaced or
    // TearDown clears it. It raises `encoding` before it waits, which tells the test that the hold
    // has begun.
    KivEditor::setStoriesEncoder([gate](const ui::Image& picture) {
      gate->encoding = true;
      // A timeout leaves this false: the main thread did not get far enough to signal within the 5
      // seconds.
      gate->openedInTime = gate->open->wait(kGateSeconds) == fnd::DispatchTimeoutResult::success;
      gate->width = picture.pixelWidth();
      // Hands on to the real encoder, so Stories still receives a picture that can be decoded and
      // measured.
      return KivEditor::storiesPNG(picture);
    });
    std::shared_ptr<SaveVC> sheet;
    int64_t width = 0;
    if (c.fromCamera) {
      sheet = std::static_pointer_cast<SaveVC>(
          ui::Storyboard::instantiate("Main", SaveVC::kIdentifier));
      sheet->cameraPhotos.push_back(test::picture(14, 30));
      sheet->freeSpace = [] { return int64_t{50'000'000'000}; };
      sheet->album = CustomPhotoAlbum::make();
      editorScreen_->present(sheet, false);
      driver_->runUntilIdle();
      width = 14;
    } else {
      sheet = open();
      width = editorScreen_->editor->renderFullResolutionImage(true)->pixelWidth();
    }
    setSwitch("saveStorySwitch", true);
    // Emptied so that the picture of an earlier case can't pass for this one, and so that "still
    // empty" can be checked during the encode.
    ui::Pasteboard::general().setItems({});
    const size_t photos = exportedPhotos();
    const size_t opened = ui::Application::shared().openedURLs().size();
    const auto loader = sheet->exportLoader.lock();
    ASSERT_TRUE(loader);
    driver_->tap("saveCTA");
    std::set<int64_t> steps;
    bool stayedWhileEncoding = true;
    bool released = false;
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          if (gate->encoding && !released) {
            steps.insert(loader->animationStep());
            // Once false it stays false, so a single bad poll is enough to fail the case.
            stayedWhileEncoding =
                stayedWhileEncoding && sheet->isExporting() && sheet->presentingViewController() &&
                ui::Pasteboard::general().items().empty() && !sheet->requestDismissalByUser();
            // Three distinct steps show the spinner turning. `released` is set with them, so the
            // gate is opened once and later polls skip these checks.
            if (steps.size() >= 3) {
              released = true;
              gate->open->signal();
              // The app's end waits for the encode: its hand-over is queued by then.
              KivEditor::waitForSavesInFlight();
            }
          }
          return !home_->presentedViewController() || driver_->alert();
        },
        60));
    EXPECT_TRUE(gate->openedInTime) << "the main queue stood still while the picture encoded";
    EXPECT_GE(steps.size(), 3u);
    EXPECT_TRUE(stayedWhileEncoding);
    EXPECT_FALSE(sheet->isExporting());
    EXPECT_EQ(gate->width, width);
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back().rfind("instagram-stories://share", 0),
              0u);
    const auto shared = storiesPicture();
    ASSERT_TRUE(shared);
    EXPECT_EQ(int64_t(shared->width()), width);
    // The camera roll switch was left on, so the run also adds one photo to the album.
    EXPECT_EQ(exportedPhotos(), photos + 1);
    // The finished run took the editor away, and the next case presents its sheet from it.
    home_->present(editorScreen_, false);
    driver_->runUntilIdle();
  }
}

}  // namespace
}  // namespace mirvok
