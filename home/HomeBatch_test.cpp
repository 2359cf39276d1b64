/*
 * Drives the home gallery through its batch actions by tapping cells and menu items, then reads
 * back stored records, banner texts, alerts and sheets. The menu is addressed by index: 1 copies,
 * 2 pastes, 3 exports, 4 duplicates, 5 deletes and 6 shares a link. The fakes hold album saves and
 * video exports until the test answers them, so the state between two items can be checked.
 * Background work is awaited with waitFor, which runs the main loop and moves the manual clock
 * together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/KivImageSource.h"
#include "Model/LightweightPreset.h"
#include "Model/MirvokVideo.h"
#include "home/HomeHandoffs.h"
#include "home/HomeScreens.h"
#include "home/HomeVC.h"
#include "home/testdata/FakeVideoServices.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/TestTiff.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/PresentationController.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;
using test::FakeVideos;

// The album writer: saves wait until the test answers them.
class FakeAlbum : public HomePhotoAlbum {
 public:
  // One call to save with its arguments and its unanswered completion; the export moves on to the
  // next photo when the test calls it.
  struct Save {
    std::shared_ptr<const ui::Image> image;
    std::optional<cg::PropertyDictionary> metadata;
    std::string description;
    std::function<void(bool, ErrorRef)> completion;
  };
  // Ready runs at once, and the count tells how many batches got as far as asking for the album.
  void prepareAlbum(std::function<void()> ready) override {
    ++prepared;
    ready();
  }
  void save(std::shared_ptr<const ui::Image> image, std::optional<cg::PropertyDictionary> metadata,
            const std::string& description, std::function<void(bool, ErrorRef)> completion) override {
    saves.push_back({std::move(image), std::move(metadata), description, std::move(completion)});
  }
  int prepared = 0;
  std::vector<Save> saves;
};

// The link and rating sheets as stand-ins: they record what the gallery hands them.
class ShareSheetStandIn : public ui::ViewController, public ShareLinkHandoff {
 public:
  // Static because the registered scene creates the controller, so a test can read what was handed
  // over without holding the sheet. SetUp clears both values between tests.
  static inline std::shared_ptr<KivImage> photo;
  static inline std::optional<std::string> videoName;
  void shareStoredPhoto(std::shared_ptr<KivImage> p) override { photo = std::move(p); }
  void shareVideoEdit(const PresetParams&, const std::string& name) override { videoName = name; }
  void configurePresetShare(const std::string&, const PresetParams&) override {}
};

// Keeps the home it is given weakly, so the test can check that the gallery handed over itself.
class RateUsStandIn : public ui::ViewController, public RateUsHandoff {
 public:
  void setHomeVC(std::weak_ptr<HomeVC> h) override { home = std::move(h); }
  std::weak_ptr<HomeVC> home;
};

// Gives -1 when there is no sheet, when it has other than one detent, or when the height does not
// resolve, so a comparison with a real height fails in each of these cases.
double detentHeight(ui::ViewController& vc) {
  auto* sheet = vc.sheetPresentationController();
  if (!sheet || sheet->detents.size() != 1) return -1;
  return sheet->detents.front().resolvedValue({}).value_or(-1);
}

// Adds photos, videos and menu taps to the gallery fixture. Items are listed newest first, so a
// test has to work out rows from the order in which it adds them.
class HomeBatchTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    ui::Storyboard::registerScene("Main", "ShareEditVC",
                                  [] { return std::make_shared<ShareSheetStandIn>(); });
    ui::Storyboard::registerScene("Main", "RateusVC", [] { return std::make_shared<RateUsStandIn>(); });
    ShareSheetStandIn::photo.reset();
    ShareSheetStandIn::videoName.reset();
    // Access is granted by default, so an export goes straight to the album; the test for denied
    // access overrides this.
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::authorized);
    HomePhotoAlbum::install(album_);
  }
  // Takes the fake out again, so that no later test reaches an album of this fixture.
  void uninstall() override { HomePhotoAlbum::install(nullptr); }

  // A stored photo of w × h, one second newer than the one before.
  std::shared_ptr<KivImage> addPhoto(int64_t w = 16, int64_t h = 12) {
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    EXPECT_TRUE(files);
    // The export test looks for this "Maker" entry in the metadata handed to the album.
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, cg::PropertyDictionary{{"Maker", "test"}}));
    // Gives the next photo a later creation time, so the newest one is always first in the grid.
    clock_->advance(1);
    return KivImageCore::fetchImages(0, 1).front();
  }
  // Without a source the video is listed like the others, but exports skip it and no thumbnail is
  // made for it.
  std::shared_ptr<MirvokVideo> addVideo(bool withSource = true) {
    auto v = MirvokVideo::make(context());
    v->setId(fnd::UUID());
    // A million seconds ahead of the clock puts videos before the photos in the grid. The list
    // size keeps them apart: the first gets 1e6 + 0, the third 1e6 + 2.
    v->setCreated_at(fnd::Date(clock_->wallSinceReferenceDate() + 1e6 + double(videos_->list.size())));
    v->setSourceType(1);
    v->setVideoDurationSeconds(10);
    v->setNaturalWidthPx(1920);
    v->setNaturalHeightPx(1080);
    context()->save();
    // Goes in at the front to keep the list newest first, like the grid.
    videos_->list.insert(videos_->list.begin(), v);
    if (withSource) videos_->sources[v->id()->uuidString()] = fnd::Container::tmp() / "clip.mov";
    return v;
  }
  // The 0.4 seconds keep this tap apart from the next one.
  void tapOnce(const std::string& id) {
    driver_->tap(id);
    driver_->advance(0.4);
  }
  // A tap toggles its row, so naming a selected row takes it out of the selection.
  void select(std::initializer_list<int> rows) {
    for (int row : rows) tapOnce("gridCell." + std::to_string(row));
  }
  void tapMenu(int item) {
    // A collection view only has cells for what is on screen, so the item is scrolled into view
    // before it is tapped by its identifier.
    home_->menuCollectionView->scrollToItem({0, item}, ui::CollectionView::ScrollPosition::left, false);
    driver_->runUntilIdle();
    driver_->tap("homeMenu." + std::to_string(item));
    driver_->runUntilIdle();
  }
  // Runs the loop (and the manual clock) until `done`.
  void waitFor(const std::function<bool()>& done) {
    // Each poll moves the clock by 10 ms before asking again, so timers and animations make
    // progress too. When the bound is passed, the assertion fails and leaves this helper, but the
    // calling test goes on.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.01);
          return done();
        },
        fnd::test::kWaitBound));
  }
  // Returns at once if the screen is already hidden, so the action that shows it must come first.
  void waitForLoadingScreen() {
    waitFor([&] { return home_->loadingScreen->isHidden(); });
  }
  std::string bannerText() { return home_->importLabel->text(); }
  int64_t exportCounter() { return fnd::UserDefaults::standard()->integer("exportCounter"); }

  std::shared_ptr<FakeAlbum> album_ = std::make_shared<FakeAlbum>();
};

// --- Export ---

TEST_F(HomeBatchTest, ExportWritesFullPicturesInGridOrderAndCountsFailures) {
  // The widths tell the photos apart: the last one added, 24 wide, is row 0, and the first, 16
  // wide, is row 2.
  addPhoto(16, 12);
  addPhoto(20, 10);
  addPhoto(24, 8);
  show();
  select({2, 0});  // grid order is 0, then 2
  tapMenu(3);
  EXPECT_TRUE(home_->isExporting);
  EXPECT_EQ(bannerText(), "Exporting 1/2... Don't close the app.");
  EXPECT_FALSE(home_->loadingBanner->isHidden());
  EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled);

  waitFor([&] { return album_->saves.size() == 1; });
  tapMenu(3);  // a second tap while the batch runs
  // The second tap did not start another batch, or the album would have been prepared twice.
  EXPECT_EQ(album_->prepared, 1);
  const auto& first = album_->saves[0];
  ASSERT_TRUE(first.image);
  EXPECT_EQ(first.image->cgImage()->width(), 24u);
  EXPECT_EQ(first.image->cgImage()->height(), 8u);
  EXPECT_EQ(first.description, "Edited with Mirvok app");
  ASSERT_TRUE(first.metadata);
  ASSERT_TRUE(first.metadata->at("Maker").string());
  EXPECT_EQ(*first.metadata->at("Maker").string(), "test");
  // Answering the first save is what lets the second begin.
  first.completion(true, nullptr);
  driver_->runUntilIdle();
  EXPECT_EQ(bannerText(), "Exporting 2/2... Don't close the app.");
  // The constraint holds the part still to do: one of two saved leaves half the width.
  EXPECT_EQ(home_->loadingbarConstraint, home_->view()->bounds().width() / 2);

  waitFor([&] { return album_->saves.size() == 2; });
  EXPECT_EQ(album_->saves[1].image->cgImage()->width(), 16u);
  // An ordinary refusal, which is counted and reported at the end instead of stopping the batch.
  album_->saves[1].completion(false, std::make_shared<fnd::Error>("library", 7, "refused"));
  driver_->runUntilIdle();
  EXPECT_FALSE(home_->isExporting);
  EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled);
  // Only the saved picture counts, although two were tried.
  EXPECT_EQ(exportCounter(), 1);
  EXPECT_EQ(home_->popupLabel->text(), "Exported!");
  // A finished batch clears the selection even when one of its items failed.
  EXPECT_TRUE(home_->selectedItems.empty());
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Couldn't save");
  EXPECT_EQ(alert->message, "Couldn't save 1 item to Photos. Please try again.");
}

// Each row is a whole export with its own photos and gallery. The "saves" value is how many saves
// the batch must reach, which is less than the number of photos when it stops early.
TEST_F(HomeBatchTest, ExportFailureAlertsAndOutOfStorage) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<fnd::Error>> errors;  // one per photo; none: saved
    int64_t saves;
    std::optional<std::string> alertTitle, alertMessage;
    bool popup;
  };
  const auto refused = std::make_shared<fnd::Error>("library", 7, "refused");
  // POSIX error 28 is ENOSPC, no space left on the device; the gallery gives it an alert of its
  // own and ends the batch.
  const auto full = std::make_shared<fnd::Error>(fnd::kPOSIXErrorDomain, 28, "no space");
  const std::vector<Case> cases = {
      {"two failures", {refused, nullptr, refused}, 3, "Couldn't save",
       "Couldn't save 2 items to Photos. Please try again.", true},
      {"all failed", {refused}, 1, "Couldn't save", "Couldn't save 1 item to Photos. Please try again.",
       false},
      {"out of storage stops the batch", {full, nullptr, nullptr}, 1, "Out of storage",
       "Your disk is full. Free up some space and try again.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.errors.size(); ++i) addPhoto(10 + int64_t(i), 8);
    // The waits below compare with the number of saves, so each row has to start from none.
    album_->saves.clear();
    show();
    for (size_t i = 0; i < c.errors.size(); ++i) tapOnce("gridCell." + std::to_string(i));
    tapMenu(3);
    for (size_t i = 0; i < size_t(c.saves); ++i) {
      waitFor([&] { return album_->saves.size() == i + 1; });
      // A null error stands for a saved picture, so it also gives the success flag.
      album_->saves[i].completion(!c.errors[i], c.errors[i]);
      driver_->runUntilIdle();
    }
    // Leaves time for a further save to arrive, so the count below also proves that a full disk
    // stopped the batch after the first photo.
    driver_->advance(0.5);
    EXPECT_EQ(int64_t(album_->saves.size()), c.saves);
    EXPECT_FALSE(home_->isExporting);
    // The popup appears when at least one picture was saved and the batch ran to its end.
    EXPECT_EQ(home_->popupLabel->text() == "Exported!", c.popup);
    auto alert = driver_->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, c.alertTitle);
    EXPECT_EQ(alert->message, c.alertMessage);
    driver_->chooseAlertAction("OK");
    // The driver and the gallery go first, then background work is waited for, and only then are
    // the photos deleted. No work still touches them, and the next row's photos start again at row
    // 0.
    driver_.reset();
    home_.reset();
    HomeVC::waitForBackgroundWork();
    for (const auto& photo : KivImageCore::fetchAllImages()) ASSERT_TRUE(KivImageCore::deleteImageAndFiles(photo));
  }
}

TEST_F(HomeBatchTest, CancellingDuringTheSecondVideoStopsItsRender) {
  addVideo();
  addVideo();
  addVideo(false);  // the second in the grid: its source is gone, skipped without a word
  addVideo();
  show();
  select({0, 1, 2, 3});
  tapMenu(3);
  // The exports run one at a time, so only the first has been asked for.
  ASSERT_EQ(videos_->exports.size(), 1u);
  videos_->exports[0]->progress(0.5f);
  EXPECT_EQ(bannerText(), "Exporting 1/4... Don't close the app.");
  // Half of the first of four items is done, 0.5 / 4 = 0.125, so 0.875 of the width is left.
  EXPECT_DOUBLE_EQ(home_->loadingbarConstraint, home_->view()->bounds().width() * (1 - 0.5 / 4));
  videos_->exports[0]->completion(HomeVideoServices::ExportOutcome::saved, "");
  driver_->runUntilIdle();
  EXPECT_EQ(exportCounter(), 1);
  ASSERT_EQ(videos_->exports.size(), 2u);  // the second video had no source
  EXPECT_EQ(videos_->exports[1]->video, home_->videos[2]);
  // The skipped video still counts as an item, so the banner goes from 1/4 to 3/4.
  EXPECT_EQ(bannerText(), "Exporting 3/4... Don't close the app.");

  driver_->tap("home.loadingCancel");
  // The running render is told to stop, and the gallery leaves the export without waiting for its
  // completion.
  EXPECT_TRUE(videos_->exports[1]->cancelled);
  EXPECT_FALSE(home_->isExporting);
  EXPECT_EQ(bannerText(), "Export canceled");
  // The answer to a cancelled render must not start the fourth video or bring up an alert.
  videos_->exports[1]->completion(HomeVideoServices::ExportOutcome::cancelled, "");  // late
  driver_->runUntilIdle();
  EXPECT_EQ(videos_->exports.size(), 2u);
  // Cancelling keeps the selection, while an export that ends by itself clears it.
  EXPECT_EQ(home_->selectedItems.size(), 4u);
  EXPECT_FALSE(driver_->alert());
  // The "Export canceled" banner is still up after 1.1 seconds and gone by 1.3.
  driver_->advance(1.1);
  EXPECT_FALSE(home_->loadingBanner->isHidden());
  driver_->advance(0.2);
  EXPECT_TRUE(home_->loadingBanner->isHidden());
  EXPECT_EQ(exportCounter(), 1);
}

TEST_F(HomeBatchTest, DeniedAccessOffersTheSettings) {
  addPhoto();
  // An undetermined status makes the gallery ask for access, and the line below sets the answer it
  // gets.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::notDetermined);
  ph::PhotoLibrary::setAuthorizationAnswerForTesting(ph::AuthorizationStatus::denied);
  show();
  select({0});
  tapMenu(3);
  // The answer comes back through the run loop, so the alert is not up right after the tap.
  waitFor([&] { return driver_->alert() != nullptr; });
  auto alert = driver_->alert();
  EXPECT_EQ(alert->alertTitle, "Wait no access!?");
  EXPECT_EQ(alert->message, "We need access to your photo library folder to save your images.");
  EXPECT_TRUE(driver_->chooseAlertAction("Give access"));
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  // The URL that opens the app's own page in the Settings app.
  EXPECT_EQ(opened.back(), "app-settings:");
  EXPECT_FALSE(home_->isExporting);
  EXPECT_TRUE(album_->saves.empty());
}

// --- Copy, paste and apply ---

TEST_F(HomeBatchTest, PastingAPhotosEditWritesEachTargetWithNewFiles) {
  // The source is added last and so is row 0; target2 is row 1 and target1 row 2.
  auto target1 = addPhoto(), target2 = addPhoto();
  auto source = addPhoto();
  source->setFloat("brightness", 0.4f);
  context()->save();
  const auto oldThumbnail = target1->thumbnailFileName();
  show();
  select({0});
  tapMenu(1);
  EXPECT_EQ(home_->copiedEdit, source);
  EXPECT_EQ(home_->popupLabel->text(), "Edit copied");
  driver_->advance(1.5);  // the popup goes
  // Setting the selection directly bypasses the tap handling, so the menu has to be refreshed by
  // hand before its paste item is tapped.
  home_->selectedItems = {HomeVC::itemID(home_->gridItems[1]), HomeVC::itemID(home_->gridItems[2])};
  home_->updateActionMenu();
  tapMenu(2);
  waitForLoadingScreen();
  for (const auto& target : {target1, target2}) {
    EXPECT_FLOAT_EQ(target->floatValue("brightness"), 0.4f);
    ASSERT_TRUE(target->thumbnailFileName());
    EXPECT_TRUE(fs::exists(KivImageCore::documentsDirectory() / *target->folderName() /
                           *target->thumbnailFileName()));
  }
  // The thumbnail gets a new file name instead of being written over the old one.
  EXPECT_NE(target1->thumbnailFileName(), oldThumbnail);
  EXPECT_EQ(home_->copiedEdit, source);  // pasted again at will
  EXPECT_EQ(bannerText(), "Applying edit 2/2... Don't close the app.");
}

TEST_F(HomeBatchTest, PastingOntoPhotosAndVideosEndsOnceAfterEveryPart) {
  auto photo = addPhoto();
  auto source = addPhoto();
  source->setFloat("brightness", 0.2f);
  context()->save();
  const auto oldThumbnail = photo->thumbnailFileName();
  addVideo();
  addVideo(false);
  // Thumbnails stay unanswered, which holds the video part open after the photo part is done.
  videos_->answerThumbnails = false;
  show();
  home_->copiedEdit = source;
  // Rows 0 and 1 are the videos, the one without a source first; row 2 is the source photo, left
  // out, and row 3 the target photo.
  home_->selectedItems = {HomeVC::itemID(home_->gridItems[0]), HomeVC::itemID(home_->gridItems[1]),
                          HomeVC::itemID(home_->gridItems[3])};
  home_->pasteEditOntoSelection();
  waitFor([&] { return photo->thumbnailFileName() != oldThumbnail && videos_->thumbnails.size() == 1; });
  // Another half second gives a loading screen that ends too early the chance to show it.
  for (int i = 0; i < 10; ++i) driver_->advance(0.05);
  EXPECT_FLOAT_EQ(photo->floatValue("brightness"), 0.2f);
  // Both videos get the edit, but only the one with a source gets a new thumbnail.
  EXPECT_EQ(videos_->calls, (std::vector<std::string>{"paste photo", "paste photo", "thumbnail"}));
  EXPECT_FALSE(home_->loadingScreen->isHidden());  // the thumbnail is still being made
  videos_->thumbnails[0](true);
  // The last open part is answered, and only now may the loading screen go.
  driver_->runUntilIdle();
  EXPECT_TRUE(home_->loadingScreen->isHidden());
  EXPECT_EQ(bannerText(), "Applying edit 3/3... Don't close the app.");
}

TEST_F(HomeBatchTest, ACopiedEditWhoseItemWasDeletedIsNeverPasted) {
  auto target = addPhoto();
  auto source = addPhoto();
  source->setFloat("brightness", 0.6f);
  context()->save();
  show();
  home_->copiedEdit = source;
  // Deleted directly in the store, so the gallery still holds the copied record and has to notice
  // at paste time that it is gone.
  ASSERT_TRUE(KivImageCore::deleteImageAndFiles(source));
  // Drops the deleted photo from the grid, which leaves the target as row 0.
  home_->reloadGallery();
  home_->selectedItems = {HomeVC::itemID(home_->gridItems[0])};
  home_->pasteEditOntoSelection();
  waitForLoadingScreen();
  EXPECT_FALSE(home_->copiedEdit);
  EXPECT_FLOAT_EQ(target->floatValue("brightness"), 0);
}

TEST_F(HomeBatchTest, ApplyingASavedEditToPhotosAndToVideos) {
  auto a = addPhoto(), b = addPhoto();
  show();
  // Set so that the check below can show that applying a saved edit forgets the copied one.
  home_->copiedEdit = a;
  select({0, 1});
  LightweightPreset preset;
  preset.name = "WARM";
  preset.params.brightness = 0.3f;
  home_->applyEditToSelectedPhotos(preset, "Quick edits");
  EXPECT_EQ(bannerText(), "Applying edit 1/2... Don't close the app.");
  waitForLoadingScreen();
  EXPECT_FLOAT_EQ(a->floatValue("brightness"), 0.3f);
  EXPECT_FLOAT_EQ(b->floatValue("brightness"), 0.3f);
  EXPECT_FALSE(home_->copiedEdit);
  // Photos get no popup here, while the videos further down do; the photo selection also stays.
  EXPECT_NE(home_->popupLabel->text(), "Edit applied");
  EXPECT_EQ(home_->selectedItems.size(), 2u);

  auto v1 = addVideo(), v2 = addVideo(false);
  home_->reloadGallery();
  // The videos are passed in with their rows, so this call does not depend on the selection.
  home_->applyEditToVideo(preset, "Quick edits", {{0, v2}, {1, v1}});
  waitForLoadingScreen();
  // The edit is written to both videos, then one thumbnail is made, as v2 has no source.
  EXPECT_EQ(videos_->calls, (std::vector<std::string>{"preset", "preset", "thumbnail"}));
  EXPECT_EQ(home_->popupLabel->text(), "Edit applied");
}

// --- Duplicate and delete ---

TEST_F(HomeBatchTest, DuplicatingAPhotoAddsAnUneditedCopySelectedAtTheTop) {
  auto photo = addPhoto(30, 20);
  photo->setFloat("brightness", 0.5f);
  context()->save();
  show();
  select({0});
  tapMenu(4);
  // Waits for both: a second record alone does not say that the gallery has finished.
  waitFor([&] { return KivImageCore::imageCount() == 2 && home_->loadingScreen->isHidden(); });
  driver_->runUntilIdle();
  ASSERT_EQ(home_->gridItems.size(), 2u);
  const auto copy = *home_->gridItems[0].photo();
  EXPECT_NE(copy, photo);
  EXPECT_NE(copy->folderName(), photo->folderName());
  // The copy is made from the original picture, so it keeps the metadata and full size but not the
  // edit.
  EXPECT_FLOAT_EQ(copy->floatValue("brightness"), 0);
  EXPECT_EQ(copy->metadata(), photo->metadata());
  EXPECT_EQ(KivImageCore::storedPixelSize(*copy->originalImageURL(), *copy->folderName()),
            cg::Size(30, 20));
  EXPECT_EQ(home_->selectedItems, std::vector<std::string>{HomeVC::itemID(home_->gridItems[0])});
}

TEST_F(HomeBatchTest, DuplicatingAVideoSelectsTheCopyAtTheTop) {
  addPhoto();
  const auto video = addVideo();
  const auto copy = addVideo(false);  // made now, listed once duplicated
  videos_->list.erase(videos_->list.begin());
  // Any video other than the selected one gets no copy, so duplicating the wrong one fails the
  // test.
  videos_->makeCopy = [&](const auto& v) { return v == video ? copy : nullptr; };
  show();
  select({0});
  ASSERT_EQ(home_->selectedItems, std::vector<std::string>{HomeVC::itemID(home_->gridItems[0])});
  tapMenu(4);
  // Three items: the photo, the video and its copy.
  waitFor([&] { return home_->gridItems.size() == 3 && home_->loadingScreen->isHidden(); });
  driver_->runUntilIdle();
  ASSERT_TRUE(home_->gridItems[0].isVideo());
  ASSERT_EQ(*home_->gridItems[0].videoRecord(), copy);
  EXPECT_EQ(home_->selectedItems, std::vector<std::string>{HomeVC::itemID(home_->gridItems[0])});
}

TEST_F(HomeBatchTest, DuplicatingAPhotoWithoutItsOriginalAddsNothing) {
  auto photo = addPhoto();
  // Only the file goes; the record stays in the grid and can still be selected.
  fs::remove(KivImageSource::make(*photo)->fileURL());
  fnd::LogCapture capture;
  show();
  select({0});
  tapMenu(4);
  driver_->runUntilIdle();
  EXPECT_TRUE(capture.contains("⚠️ Duplicate: originalet gick inte att läsa"));
  EXPECT_TRUE(home_->loadingScreen->isHidden());
  EXPECT_EQ(KivImageCore::imageCount(), 1);
}

TEST_F(HomeBatchTest, DuplicatingADNGDevelopsItAtFullSize) {
  auto photo = addPhoto();
  // DNG is built on TIFF, so a small TIFF under a .dng name serves as the camera file.
  const auto bytes = cg::test::tiffFile(fnd::Container::tmp(), 48, 32, 3, 16, true);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the record points to it.
  std::ofstream(KivImageCore::documentsDirectory() / *photo->folderName() / "camera.dng", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  photo->setOriginalImageURL(std::string("camera.dng"));
  context()->save();
  fnd::LogCapture capture;
  show();
  select({0});
  tapMenu(4);
  waitFor([&] { return KivImageCore::imageCount() == 2 && home_->loadingScreen->isHidden(); });
  EXPECT_TRUE(capture.contains(
      "RAW format detected in duplicate (camera.dng), using CIRAWFilter for full resolution."));
  const auto copy = *home_->gridItems[0].photo();
  // The copy has the 48 × 32 of the camera file, not the 16 × 12 of the picture first imported.
  EXPECT_EQ(KivImageCore::storedPixelSize(*copy->originalImageURL(), *copy->folderName()), cg::Size(48, 32));
}

TEST_F(HomeBatchTest, ExportPicturesFallBackToTheStoredProcessedPicture) {
  auto photo = addPhoto(20, 10);
  // At 6 × 4 against the original's 20 × 10, the width of the result tells which picture was used.
  const auto processed = KivImageCore::writeImageFile(*test::picture(6, 4), *photo->folderName());
  ASSERT_TRUE(processed);
  photo->setProcessedImageURL(*processed);
  context()->save();
  // Rendered off the main thread, which it reads the record on.
  auto render = [&] {
    std::shared_ptr<const ui::Image> out;
    std::atomic<bool> done = false;
    std::thread worker([&] {
      // The result is stored before the flag is set, so the main thread reads it only once it is
      // complete.
      out = HomeVC::renderExportImage(photo);
      done = true;
    });
    // The worker needs the main thread to read the record, so the loop runs while it renders;
    // joining straight away would leave both waiting for each other.
    fnd::RunLoop::main().runUntil([&] { return done.load(); }, fnd::test::kWaitBound);
    worker.join();
    return out;
  };
  auto picture = render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 20);  // the edit over the original
  // With the original gone, the edit cannot be rendered and the stored processed picture is next.
  fs::remove(KivImageSource::make(*photo)->fileURL());
  picture = render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixelWidth(), 6);  // the processed picture
  // With no original and an empty processed name, there is nothing left to export.
  photo->setProcessedImageURL(std::string());
  EXPECT_FALSE(render());
  photo->setProcessedImageURL(*processed);
  // Both files are found through the folder name, so without it the result is null even though the
  // processed name is back.
  photo->setFolderName(std::nullopt);
  EXPECT_FALSE(render());
  // Drops the record changes made since the last save.
  context()->rollback();
}

TEST_F(HomeBatchTest, DeleteAsksFirstAndRemovesPhotosBeforeVideos) {
  auto a = addPhoto();
  addPhoto();
  addVideo();
  // Taken now, because the record can no longer be asked once it is deleted.
  const fs::path folderA = KivImageCore::documentsDirectory() / *a->folderName();
  // Stays -1 if the video is never deleted; the hook set below stores how many photos are left at
  // that moment.
  int64_t photosLeftAtVideoDelete = -1;
  show();
  home_->copiedEdit = a;
  select({0});
  tapMenu(5);
  ASSERT_TRUE(driver_->alert());
  // Row 0 is the video, yet the question speaks of a photo; the wording depends on how many items
  // are selected.
  EXPECT_EQ(driver_->alert()->alertTitle, "Delete photo?");
  EXPECT_EQ(driver_->alert()->message, "Are you sure you want to delete the selected photo?");
  driver_->chooseAlertAction("Cancel");
  // Cancelling kept row 0 selected, so these two taps make three.
  select({1, 2});
  tapMenu(5);
  EXPECT_EQ(driver_->alert()->alertTitle, "Delete all selected photos?");
  EXPECT_EQ(driver_->alert()->message, "Are you sure you want to delete all selected photos?");
  driver_->chooseAlertAction("Cancel");
  EXPECT_EQ(home_->gridItems.size(), 3u);
  EXPECT_EQ(home_->selectedItems.size(), 3u);

  tapMenu(5);
  videos_->onDelete = [&] { photosLeftAtVideoDelete = KivImageCore::imageCount(); };
  driver_->chooseAlertAction("Delete");
  EXPECT_FALSE(home_->loadingScreen->isHidden());
  waitForLoadingScreen();
  EXPECT_EQ(KivImageCore::imageCount(), 0);
  // No photo was left when the video's turn came, which proves the order.
  EXPECT_EQ(photosLeftAtVideoDelete, 0);
  EXPECT_EQ(videos_->calls, std::vector<std::string>{"delete"});
  EXPECT_FALSE(fs::exists(folderA));
  EXPECT_TRUE(home_->gridItems.empty());
  EXPECT_TRUE(home_->selectedItems.empty());
  // The copied edit belonged to one of the deleted photos, so it is forgotten too.
  EXPECT_FALSE(home_->copiedEdit);
  EXPECT_FALSE(home_->feedbackLabel->isHidden());  // the empty gallery
}

// --- Sheets ---

TEST_F(HomeBatchTest, TheShareLinkSheetForOneItemAndTheRateUsSheet) {
  // The video is newer and takes row 0; the photo is row 1.
  auto photo = addPhoto();
  addVideo();
  show();
  select({0, 1});
  home_->presentShareLink();  // two items: nothing
  driver_->runUntilIdle();
  EXPECT_FALSE(home_->presentedViewController());

  select({1});  // the photo off: the video alone
  tapMenu(6);
  auto sheet = home_->presentedViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<ShareSheetStandIn>(sheet));
  // The name handed over for a video on which addVideo set no look.
  EXPECT_EQ(ShareSheetStandIn::videoName, "NO NAME");
  EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  EXPECT_EQ(detentHeight(*sheet), 508);
  sheet->dismiss(false);
  driver_->runUntilIdle();

  // Both taps toggle: the video goes off and the photo comes on, so the photo is selected alone.
  select({0, 1});
  tapMenu(6);
  EXPECT_EQ(ShareSheetStandIn::photo, photo);
  home_->presentedViewController()->dismiss(false);
  driver_->runUntilIdle();

  home_->presentRateUs();
  auto rate = std::dynamic_pointer_cast<RateUsStandIn>(home_->presentedViewController());
  ASSERT_TRUE(rate);
  // The sheet got this very gallery, not another instance.
  EXPECT_EQ(rate->home.lock(), home_);
  EXPECT_EQ(detentHeight(*rate), 220);
}

}  // namespace
}  // namespace mirvok
