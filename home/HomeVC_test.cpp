/*
 * Runs the gallery screen under a driver that taps and moves time on, with fake videos and a
 * recording editor, and checks both what the screen shows and what it keeps. The usual path is to
 * store records, call show() to bring the screen up, act through driver_, and read the outcome
 * from home_ or the driver. Work that finishes on other threads is awaited by running the main run
 * loop until a condition holds, often with the driver advanced inside that condition. User
 * defaults, storyboard scenes, shared services and the editor's record belong to the process, so
 * tests set the values they depend on first and put several of them back at the end.
 */
#include "home/HomeVC.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/MirvokVideo.h"
#include "home/EditsCatalogSyncing.h"
#include "home/GridCVCell.h"
#include "home/HomeHandoffs.h"
#include "home/HomeScreens.h"
#include "home/testdata/FakeCatalogSyncing.h"
#include "home/testdata/FakeVideoServices.h"
#include "home/testdata/GalleryFixture.h"
#include "platform/docdb/AccessRules.h"
#include "platform/docdb/Auth.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/TrackingAuthorization.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/MemoryPressureMonitor.h"
#include "platform/uikit/Screen.h"
#include "ui/KitCells.h"
#include "ui/MigrationVC.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok {
namespace {

// The photo editor as a stand-in: records what the gallery hands it.
class EditorStandIn : public ui::ViewController, public PhotoEditorHandoff {
 public:
  // Static because the storyboard scene creates the editor and the tests never hold that instance.
  // The values therefore outlive a test, and SetUp must clear them.
  static inline std::optional<PhotoEditorInput> last;
  static inline int opened = 0;
  static std::shared_ptr<EditorStandIn> make() {
    return std::shared_ptr<EditorStandIn>(new EditorStandIn());
  }
  void configureFromHome(PhotoEditorInput input) override {
    last = std::move(input);
    ++opened;
  }
  // Writes into the input already held in last, so configureFromHome must have run first; an empty
  // optional must not be dereferenced here. Tests can thus tell the editor's opening from the
  // later arrival of the pictures.
  void sourcePictureLoaded(std::shared_ptr<const ui::Image> input,
                           std::shared_ptr<const ui::Image> orgEdits) override {
    last->inputImage = std::move(input);
    last->orgEditsImage = std::move(orgEdits);
  }
};

using test::FakePreview;
using test::FakeVideos;

// The helpers below fall into two groups: those that add records, to be shown by a later show() or
// reload, and those that act on or read a gallery that is already up.
class HomeVCTest : public test::GalleryFixture {
 protected:
  void SetUp() override {
    GalleryFixture::SetUp();
    // Registering here for each test also replaces the scene that one test swaps for a factory
    // that throws.
    ui::Storyboard::registerScene("Main", "EditVC", [] { return EditorStandIn::make(); });
    EditorStandIn::last.reset();
    EditorStandIn::opened = 0;
  }

  // A stored photo of w × h, one second newer than the one before.
  std::shared_ptr<KivImage> addPhoto(int64_t w = 16, int64_t h = 12) {
    // Goes through the same two steps as an import, making the files and then saving the record,
    // so the photo is in the current on-disk form; addLegacyPhoto covers the older one.
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    // Time moves after the save, so the next photo gets a later date. Once a driver exists it must
    // be the one to advance; before show() there is only the clock.
    if (driver_) driver_->advance(1);
    else clock_->advance(1);
    // The fetch puts the newest record first, so the first of one is the photo just saved.
    return KivImageCore::fetchImages(0, 1).front();
  }
  std::shared_ptr<MirvokVideo> addVideo() {
    auto v = MirvokVideo::make(context());
    v->setId(fnd::UUID());
    // A million seconds ahead of the clock, more than eleven days, so a video sorts before the
    // photos of a test whatever the order they were added in. Tests rely on this to find the video
    // at row 0.
    v->setCreated_at(fnd::Date(clock_->wallSinceReferenceDate() + 1e6));
    v->setSourceType(0);
    v->setVideoDurationSeconds(75.4);
    v->setNaturalWidthPx(1920);
    v->setNaturalHeightPx(1080);
    context()->save();
    // Goes in at the front, which keeps the fake's list newest first like the grid.
    videos_->list.insert(videos_->list.begin(), v);
    return v;
  }
  // A single tap, then time enough that the next tap is not taken as its second.
  void tapOnce(const std::string& id) {
    driver_->tap(id);
    driver_->advance(0.4);
  }
  // A button without a title reads as an empty string, so a comparison fails plainly instead of
  // dereferencing nothing.
  std::string ctaTitle() { return home_->ctaButton->title(ui::controlState::normal).value_or(""); }
  // A photo of an earlier version: its pictures inside the record.
  void addLegacyPhoto(const fnd::Data& original, std::optional<fnd::Data> processed = {}) {
    // The record is only made in the context here; migrateAndContinue saves it. The clock moves
    // after the date is taken, so photos added earlier are older and land further down the grid.
    auto legacy = KivImage::make(context());
    legacy->setCreated_at(fnd::Date(clock_->wallSinceReferenceDate()));
    clock_->advance(1);
    legacy->setOriginalImage(original);
    legacy->setProcessedImage(processed);
  }
  static fnd::Data jpeg(int64_t w, int64_t h) {
    const auto bytes = test::jpegBytes(w, h);
    return fnd::Data(bytes.begin(), bytes.end());
  }
  // The start with photos still in the store: the migration screen runs to its end and its
  // continue button shows the gallery; the screen's description.
  std::string migrateAndContinue() {
    // The flag says the migration is done, so it must be false before show(), and the records must
    // be saved by then, or the start goes straight to the gallery.
    fnd::UserDefaults::standard()->set("migrateImagesToDisk", false);
    context()->save();
    show();
    driver_->advance(0.5);
    auto migration = std::dynamic_pointer_cast<MigrationVC>(driver_->topViewController());
    EXPECT_TRUE(migration);
    // EXPECT_TRUE does not stop the function, so this return keeps the lines below from using a
    // null screen. The empty description then fails a caller that compares it.
    if (!migration) return {};
    // The condition advances the driver on each look, so the screen's own timing moves on while
    // the run loop delivers the migration's results. The continue button appearing is the sign
    // that the migration has ended.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
          driver_->advance(0.05);
          return !migration->continueBtn.lock()->isHidden();
        },
        fnd::test::kWaitBound));
    // Read before the tap, because the tap takes the screen away.
    const std::string description = migration->descLabel.lock()->text();
    driver_->tap("migrationContinueButton");
    driver_->advance(1);
    driver_->runUntilIdle();
    EXPECT_EQ(driver_->topViewController(), home_);
    return description;
  }
  // Tells which of the seven menu buttons are enabled, by index. A cell that cannot be found also
  // counts as false, so a true proves a live button while a false alone does not prove a disabled
  // one.
  std::array<bool, 7> menuButtons() {
    std::array<bool, 7> on{};
    for (int i = 0; i < 7; ++i) {
      // The menu is wider than its visible part and only visible cells can be asked for, so each
      // one is scrolled in and laid out before it is read.
      home_->menuCollectionView->scrollToItem({0, i}, ui::CollectionView::ScrollPosition::left, false);
      driver_->runUntilIdle();
      auto cell = std::dynamic_pointer_cast<HomeMenuCVCell>(
          home_->menuCollectionView->cellForItem({0, i}));
      if (cell) on[size_t(i)] = cell->menuBtn.lock()->isEnabled();
    }
    return on;
  }

};

TEST_F(HomeVCTest, TheShellsHomeScreenIsTheGallery) {
  show();
  EXPECT_EQ(HomeVC::current(), home_);
  EXPECT_EQ(home_->sharedEditRole(), SharedEditPresenting::Role::home);
  EXPECT_FALSE(home_->feedbackLabel->isHidden());  // empty gallery
  EXPECT_TRUE(home_->counterLabel->isHidden());
  EXPECT_EQ(ctaTitle(), "ADD PHOTOS/VIDEOS");
  // The banner names the version the info screen shows.
  ASSERT_TRUE(fnd::Bundle::main().shortVersion());
  EXPECT_EQ(home_->newVersionTitle->text(), "New in " + *fnd::Bundle::main().shortVersion());
  // Every text whole, and the way into Info and settings drawn.
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});
  const auto info = std::dynamic_pointer_cast<ui::Button>(driver_->require("home.info"));
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->image(ui::controlState::normal));
  // The empty gallery's picture above its sentence.
  EXPECT_FALSE(home_->emptygalleryImageView->isHidden());
  EXPECT_TRUE(home_->emptygalleryImageView->image());
  // The picture's lower edge may touch the sentence's upper edge but not pass it.
  EXPECT_LE(home_->emptygalleryImageView->frame().maxY(), home_->feedbackLabel->frame().minY());
  test::saveScreenshot(*driver_, "gallery");
}

// The gallery empty, with photos and a video, with one of them selected and its delete alert,
// and the alert of a video whose file is gone. The thumbnails are the person's pictures; the
// video's is white, the hardest ground for its duration pill, and it wears the missing badge.
TEST_F(HomeVCTest, TheGalleryReadsInLightAndDark) {
  show();
  test::expectReadableInBoth(*driver_, "gallery-empty");
  addPhoto(40, 30);
  addPhoto(30, 40);
  // Four bytes a pixel, all 255, make 64 × 36 × 4 = 9216 bytes of opaque white.
  const auto white = ui::Image::make(64, 36, std::vector<uint8_t>(64 * 36 * 4, 255));
  videos_->thumbnail = fnd::Container::caches() / "white-thumbnail.png";
  auto png = cg::ImageDestination::createWithURL(videos_->thumbnail->string(), "public.png", 1);
  png->addImage(cgImage(*white));
  // The file is complete only after finalize, so this has to come before a cell asks for the
  // thumbnail.
  ASSERT_TRUE(png->finalize());
  const auto video = addVideo();
  // The record names a folder and file that do not exist, which gives the cell its missing badge
  // and makes a double tap raise the alert checked at the end.
  video->setSourceType(1);
  video->setFolderName("gone");
  video->setOriginalFileName("clip.mov");
  context()->save();
  // Shown afresh because the photos and the video were added after the first, empty gallery was
  // up.
  show();
  ASSERT_EQ(home_->gridItems.size(), 3u);
  // Every thumbnail in, then time for its fade-in.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        // Ready means three cells at once, each with an image at full alpha. A contrast check
        // taken during the fade would measure blended colours.
        const auto cells = home_->gridCollectionView->visibleCells();
        for (const auto& cell : cells) {
          const auto view = std::static_pointer_cast<GridCVCell>(cell)->gridImageView.lock();
          if (!view || !view->image() || view->alpha() < 1) return false;
        }
        return cells.size() == 3;
      },
      fnd::test::kWaitBound));
  driver_->advance(0.5);
  ASSERT_TRUE(driver_->find("durationPill"));
  ASSERT_TRUE(driver_->find("icon-removed-asset"));
  const std::vector<std::string> photos = {"gridCell.0", "gridCell.1", "gridCell.2"};
  test::expectReadableInBoth(*driver_, "gallery-items", {}, photos);
  // Row 0 is the video because of its later date, so this selects the newer of the two photos.
  tapOnce("gridCell.1");
  ASSERT_EQ(home_->selectedItems.size(), 1u);
  test::expectReadableInBoth(*driver_, "gallery-selected", {}, photos);
  // The delete button is the sixth in the menu and may lie outside the visible part; a tap needs
  // it scrolled in.
  home_->menuCollectionView->scrollToItem({0, 5}, ui::CollectionView::ScrollPosition::left, false);
  driver_->tap("homeMenu.5");  // delete
  ASSERT_TRUE(driver_->alert());
  // The alert's view is passed along so that the check looks at the alert rather than at the
  // gallery behind it.
  test::expectReadableInBoth(*driver_, "gallery-delete", [&] { return driver_->alert()->view(); });
  // Cancel leaves the items in place; the double tap below still needs the video at row 0.
  ASSERT_TRUE(driver_->chooseAlertAction("Cancel"));
  // The video whose file is gone offers to delete it, in the destructive red.
  driver_->doubleTap("gridCell.0");
  ASSERT_TRUE(driver_->alert());
  ASSERT_EQ(driver_->alert()->alertTitle, "Source file deleted");
  test::expectReadableInBoth(*driver_, "gallery-missing-video",
                             [&] { return driver_->alert()->view(); });
}

TEST_F(HomeVCTest, TheMenuFadesAtItsEdges) {
  show();
  const auto mask =
      std::dynamic_pointer_cast<ui::GradientLayer>(home_->menuCollectionView->layer().mask());
  ASSERT_TRUE(mask);
  const double width = home_->menuCollectionView->bounds().width();
  ASSERT_GT(width, 0);
  ASSERT_EQ(mask->locations().size(), 4u);
  // Gradient stops are fractions of the layer's width, so a fade of 56 points is 56 / width; on a
  // menu 400 points wide that is 0.14. The width must be above zero for the division, hence the
  // check before it.
  EXPECT_DOUBLE_EQ(mask->locations()[1], 56 / width);
}

TEST_F(HomeVCTest, EachApplicationNoticeEmptiesTheCacheItIsFor) {
  show();
  // The notices differ in how much they drop: a memory warning empties both caches, going to the
  // background only the thumbnails, coming back neither. The repeated warning shows that the
  // gallery goes on listening after the first.
  const struct {
    const char* notice;
    bool thumbnailsGo, quickEditsGo;
  } notices[] = {{ui::kApplicationDidReceiveMemoryWarningNotification, true, true},
                 {ui::kApplicationDidReceiveMemoryWarningNotification, true, true},  // again
                 {ui::kApplicationDidEnterBackgroundNotification, true, false},
                 {ui::kApplicationWillEnterForegroundNotification, false, false}};
  for (const auto& n : notices) {
    SCOPED_TRACE(n.notice);
    // Both caches are filled again in every round, so that an emptying by an earlier notice cannot
    // pass for one by this notice.
    const auto kept = std::make_shared<KeptQuickEditsHost>();
    home_->quickEditsCache = kept;
    home_->gridThumbCache.setObject(ui::Image::make(1, 1, {0, 0, 0, 255}), "thumb");
    fnd::NotificationCenter::defaultCenter().post(n.notice);
    EXPECT_EQ(!home_->gridThumbCache.object("thumb"), n.thumbnailsGo);
    EXPECT_EQ(home_->quickEditsCache == nullptr, n.quickEditsGo);
  }
}

// The machine's memory running short reaches the gallery as the memory warning.
TEST_F(HomeVCTest, ShortMemoryOnTheMachineEmptiesTheGallerysCaches) {
  show();
  home_->quickEditsCache = std::make_shared<KeptQuickEditsHost>();
  home_->gridThumbCache.setObject(ui::Image::make(1, 1, {0, 0, 0, 255}), "thumb");
  // The monitor reads this variable by reference at each poll, so changing it later changes what
  // the next poll sees. It is declared before the monitor and so outlives it.
  ui::MemoryReading reading{1.0};
  const auto monitor = ui::MemoryPressureMonitor::make([&] { return reading; });
  monitor->start();
  driver_->advance(ui::MemoryPressureMonitor::kPollInterval);
  // The low reading has to leave the caches alone; without this check, a monitor that warned on
  // every poll would pass as well.
  EXPECT_TRUE(home_->gridThumbCache.object("thumb"));
  EXPECT_TRUE(home_->quickEditsCache);
  reading.stalledPercent = 60;
  driver_->advance(ui::MemoryPressureMonitor::kPollInterval);
  EXPECT_FALSE(home_->gridThumbCache.object("thumb"));
  EXPECT_FALSE(home_->quickEditsCache);
}

TEST_F(HomeVCTest, BecomingActiveShowsTheLimitedAccessMarkOnlyWhileAccessIsLimited) {
  using Status = ph::AuthorizationStatus;
  show();
  // Limited comes twice, with authorized between, so the mark must appear, go and appear again:
  // showing it once is not enough. Denied is not limited, so the mark is hidden there too.
  for (const Status status :
       {Status::limited, Status::authorized, Status::limited, Status::denied}) {
    SCOPED_TRACE(int(status));
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite, status);
    // The status is set before the notice goes out, because it is the notice that makes the
    // gallery bring the mark up to date.
    fnd::NotificationCenter::defaultCenter().post(ui::kApplicationDidBecomeActiveNotification);
    const auto dot = home_->infoBtn->viewWithTag(1279872324);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->isHidden(), status != Status::limited);
    const auto warning = ui::Color::named("ColorWarning");  // the mark settings shows too
    ASSERT_TRUE(warning);
    EXPECT_EQ(dot->backgroundColor(), warning);
  }
}

TEST_F(HomeVCTest, TheKeptQuickEditsHostGoesWhenTheGalleryIsCovered) {
  show();
  const auto kept = std::make_shared<KeptQuickEditsHost>();
  home_->quickEditsCache = kept;
  // A sheet leaves the gallery showing under it: the host stays.
  home_->present(ui::ViewController::make(), false);
  driver_->runUntilIdle();
  EXPECT_EQ(home_->quickEditsCache, kept);
  home_->dismiss(false);
  driver_->runUntilIdle();
  // A full-screen cover, unlike the sheet above, takes the gallery out of sight, and that is when
  // the kept host is let go.
  auto cover = ui::ViewController::make();
  cover->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  home_->present(cover, false);
  driver_->runUntilIdle();
  EXPECT_FALSE(home_->quickEditsCache);
}

TEST_F(HomeVCTest, SelectionDrivesMenuAndCallToAction) {
  // The two initialisers run in order, so older really has the earlier date. The grid then reads
  // video, newer, older at rows 0, 1 and 2.
  auto older = addPhoto(), newer = addPhoto(20, 10);
  auto video = addVideo();
  show();
  ASSERT_EQ(home_->gridItems.size(), 3u);
  EXPECT_TRUE(home_->gridItems[0].isVideo());
  EXPECT_EQ(*home_->gridItems[1].photo(), newer);
  EXPECT_EQ(home_->counterLabel->text(), "3 ITEMS");
  EXPECT_TRUE(home_->toolBarView->isHidden());

  tapOnce("gridCell.1");
  EXPECT_EQ(home_->selectedItems.size(), 1u);
  EXPECT_EQ(ctaTitle(), "EDIT PHOTO");
  EXPECT_TRUE(home_->editModeReady);
  EXPECT_FALSE(home_->toolBarView->isHidden());
  // One photo enables everything but index 2, which needs a copied edit, and nothing has been
  // copied yet.
  EXPECT_EQ(menuButtons(), (std::array<bool, 7>{true, true, false, true, true, true, true}));

  tapOnce("gridCell.0");  // a video as well
  EXPECT_EQ(ctaTitle(), "DESELECT ALL (2)");
  // With two items, one of them a video, only indexes 3 and 5 still apply.
  EXPECT_EQ(menuButtons(), (std::array<bool, 7>{false, false, false, true, false, true, false}));
  // Set directly instead of through the menu, so the menu has to be told to update. Index 2 then
  // comes on even for a mixed selection.
  home_->copiedEdit = older;
  home_->updateActionMenu();
  driver_->runUntilIdle();
  EXPECT_EQ(menuButtons(), (std::array<bool, 7>{false, false, true, true, false, true, false}));
  // An import in progress outranks the selection: the empty braces stand for seven times false.
  home_->isImporting = true;
  home_->updateActionMenu();
  driver_->runUntilIdle();
  EXPECT_EQ(menuButtons(), (std::array<bool, 7>{}));
  home_->isImporting = false;

  tapOnce("gridCell.1");  // deselect the photo: the video stays
  EXPECT_EQ(ctaTitle(), "EDIT VIDEO");
  // Row 2 is the older photo, which makes two selected again and turns the button back into
  // DESELECT ALL.
  tapOnce("gridCell.2");
  tapOnce("home.cta");  // DESELECT ALL (2)
  EXPECT_TRUE(home_->selectedItems.empty());
  EXPECT_EQ(ctaTitle(), "ADD PHOTOS/VIDEOS");
  EXPECT_EQ(video->videoDurationSeconds(), 75.4);
}

TEST_F(HomeVCTest, SelectionHoldsAtMostOneHundredRecords) {
  for (int i = 0; i < 3; ++i) addPhoto();
  show();
  // 99 ids of records elsewhere in the library, then two visible cells.
  for (int i = 0; i < 99; ++i) home_->selectedItems.push_back("x-coredata://elsewhere/" + std::to_string(i));
  // The made-up ids match no cell but still count, so this tap takes the selection from 99 to
  // exactly 100, which is allowed. The next one would make 101 and is turned down with the alert.
  tapOnce("gridCell.0");
  EXPECT_EQ(home_->selectedItems.size(), 100u);
  tapOnce("gridCell.1");
  EXPECT_EQ(home_->selectedItems.size(), 100u);
  auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Maximum Selection");
  EXPECT_EQ(alert->message, "You can only select up to 100 items at a time");
  EXPECT_TRUE(driver_->chooseAlertAction("OK"));
  driver_->runUntilIdle();
  // Down to 99 and back to 100: the limit is on the present count, so a freed place can be used
  // again.
  tapOnce("gridCell.0");  // deselect one, then the other fits
  tapOnce("gridCell.1");
  EXPECT_EQ(home_->selectedItems.size(), 100u);
  EXPECT_TRUE(home_->isSelected(1));
}

TEST_F(HomeVCTest, APopupLetsTheNextTapThrough) {
  addPhoto();
  show();
  // The first round selects the cell and the second deselects it, which is why each compares with
  // the state before its own tap.
  for (const char* text : {"Exported!", "Edit copied"}) {
    SCOPED_TRACE(text);
    const bool selected = home_->isSelected(0);
    home_->showPopup(text, 1.2);
    driver_->advance(0.1);
    // Makes sure the popup is really up when the tap comes; otherwise the test would pass without
    // trying anything.
    ASSERT_FALSE(home_->feedbackView->isHidden());
    tapOnce("gridCell.0");
    EXPECT_NE(home_->isSelected(0), selected);
    // Longer than the popup's 1.2 seconds, so it is gone before the next round.
    driver_->advance(2);
  }
}

TEST_F(HomeVCTest, TheSelectionFollowsRecordsWhenPagesMerge) {
  auto first = addPhoto();
  show();
  tapOnce("gridCell.0");
  addPhoto();  // lands at row 0
  home_->reloadGallery();
  home_->reloadGrid();
  driver_->runUntilIdle();
  // The row numbers shift by one, but the selection holds record ids, so it moves with the photo
  // from row 0 to row 1.
  EXPECT_FALSE(home_->isSelected(0));
  EXPECT_TRUE(home_->isSelected(1));
  EXPECT_EQ(home_->getSelectedImage(), first);
}

// The editor opens at once; the photo's decode follows on a worker and reaches it when in.
TEST_F(HomeVCTest, DoubleTapOpensTheTappedPhotoWithItsPreviewCopy) {
  addPhoto(400, 300);
  auto tapped = addPhoto(300, 400);
  show();
  tapOnce("gridCell.1");  // another photo selected first
  // The decode waits until the editor is up.
  const auto decodeMayStart = fnd::DispatchSemaphore::make(0);
  // A shared pointer runs its deleter even for a null pointer. The signal is therefore sent by the
  // reset below, or when a failed assertion leaves the test early, so the worker is not kept
  // waiting out its 30 seconds.
  std::shared_ptr<void> startDecode(nullptr, [decodeMayStart](void*) { decodeMayStart->signal(); });
  // Put on the queue before the double tap, so the decode lines up behind it and the editor can be
  // checked while it has no picture.
  HomeVC::sourcePictureQueue()->async([decodeMayStart] { (void)decodeMayStart->wait(30); });
  driver_->doubleTap("gridCell.0");
  driver_->advance(1);
  ASSERT_EQ(EditorStandIn::opened, 1);
  // The tapped photo at row 0 must win over the one selected at row 1.
  EXPECT_EQ(EditorStandIn::last->kivImageItem, tapped);
  EXPECT_TRUE(std::dynamic_pointer_cast<EditorStandIn>(driver_->topViewController()));
  EXPECT_FALSE(EditorStandIn::last->inputImage);
  EXPECT_FALSE(EditorStandIn::last->orgEditsImage);
  startDecode.reset();
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return EditorStandIn::last->inputImage != nullptr; }, 30));
  EXPECT_EQ(EditorStandIn::last->inputImage->size(), cg::Size(300, 400));
  // The preview copy is the 300 × 400 picture scaled by 2.2 to 660 × 880, with its proportions
  // kept.
  EXPECT_EQ(EditorStandIn::last->orgEditsImage->size(), cg::Size(660, 880));
  EXPECT_EQ(EditorStandIn::last->homeVC, home_);
  EXPECT_TRUE(home_->selectedItems.empty());
}

TEST_F(HomeVCTest, DoubleTapOutsideEveryCellEmptiesTheSelection) {
  addPhoto();
  show();
  tapOnce("gridCell.0");
  // Converting to a null view gives window coordinates, which the taps need. A point 4 above the
  // grid's lower edge lies below the single row of cells.
  const cg::Rect grid = home_->gridCollectionView->convert(home_->gridCollectionView->bounds(), nullptr);
  // No time passes between the two taps, so they count as one double tap; tapOnce would keep them
  // apart.
  driver_->tap(cg::Point(grid.midX(), grid.maxY() - 4));
  driver_->tap(cg::Point(grid.midX(), grid.maxY() - 4));
  driver_->runUntilIdle();
  EXPECT_TRUE(home_->selectedItems.empty());
  EXPECT_EQ(ctaTitle(), "ADD PHOTOS/VIDEOS");
  EXPECT_TRUE(home_->toolBarView->isHidden());
  EXPECT_EQ(EditorStandIn::opened, 0);
}

TEST_F(HomeVCTest, WithoutAnEditorOpeningLogsAndChangesNothing) {
  // Takes the place of the scene from SetUp with one that throws, as when a storyboard lacks the
  // controller. The gallery must catch it and keep both the selection and its button title.
  ui::Storyboard::registerScene("Main", "EditVC", []() -> std::shared_ptr<ui::ViewController> {
    throw fnd::Error("Storyboard \"Main\" has no view controller with identifier \"EditVC\"");
  });
  addPhoto();
  show();
  tapOnce("gridCell.0");
  driver_->tap("home.cta");
  driver_->runUntilIdle();
  EXPECT_EQ(driver_->topViewController(), home_);
  EXPECT_EQ(ctaTitle(), "EDIT PHOTO");
}

TEST_F(HomeVCTest, OnlyTheSecondOfTwoQuickLongPressesPlays) {
  addVideo();
  addVideo();
  show();
  driver_->longPress("gridCell.0", 0.5);
  driver_->longPress("gridCell.1", 0.5);
  // The second press is still down in spirit: its preview answers first, then the first one.
  ASSERT_EQ(videos_->previews.size(), 2u);
  auto first = std::make_shared<FakePreview>(), second = std::make_shared<FakePreview>();
  // The step back makes the second request the current one again and leaves the first one out of
  // date.
  home_->quickPreviewGeneration -= 1;  // as if the second press had not ended yet
  // Answering in reverse order is the point: the second preview is taken up, and the late first
  // one is stopped on arrival without replacing it.
  videos_->previews[1](second);
  videos_->previews[0](first);
  EXPECT_EQ(first->stops, 1);
  EXPECT_EQ(second->stops, 0);
  ASSERT_TRUE(second->view);
  EXPECT_EQ(second->view->superview(), home_->quickPreviewImageView);
  second->ready();
  EXPECT_EQ(second->view->alpha(), 1);
  EXPECT_FALSE(home_->fadedScreen->isHidden());
  home_->hideQuickPreview();
  EXPECT_EQ(second->stops, 1);
  // Hiding must both stop the player and take its view out, or the next preview would be laid over
  // the old one.
  EXPECT_FALSE(second->view->superview());
  EXPECT_TRUE(home_->quickPreviewImageView->isHidden());
  home_->stopQuickPreviewVideo();  // a second stop finds nothing to stop
  EXPECT_EQ(second->stops, 1);
}

// Thumbnails asked for before the gallery is in the window are sized by the screen's scale.
TEST_F(HomeVCTest, ThumbnailsFollowTheScreensScaleBeforeTheWindowsTraitsReachTheGallery) {
  // The scale is shared by the whole process, so it is kept here and put back after the loop.
  const double before = ui::Screen::main().scale;
  for (const double scale : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(scale);
    ui::Screen::main().scale = scale;
    auto home = std::static_pointer_cast<HomeVC>(ui::Storyboard::instantiate("Main", "HomeVC"));
    // Asking for the view loads it without putting it into a window, so the gallery has no window
    // traits to take the scale from.
    home->view();
    ASSERT_FALSE(home->view()->window());
    const cg::Size points = home->itemSize({0, 0});
    const cg::Size pixels = home->thumbnailPixelSize({0, 0});
    // Before layout the item size may have no width, and 120 points are used then. At scale 1.5
    // that makes 180 pixels.
    const double width = points.width > 0 ? points.width : 120;
    EXPECT_EQ(pixels.width, std::round(width * scale));
  }
  ui::Screen::main().scale = before;
}

TEST_F(HomeVCTest, NotificationBannerAndPopupTiming) {
  // The banner is due when a first export has been made and the question has not been put yet, so
  // both flags are set before show().
  fnd::UserDefaults::standard()->set("firstExportDone", true);
  fnd::UserDefaults::standard()->set("notisRequested", false);
  show();
  EXPECT_FALSE(home_->notisBannerView->isHidden());
  EXPECT_EQ(home_->gridTopConstraint, HomeVC::kBannerHeight + 6);
  for (const auto style : {ui::UserInterfaceStyle::light, ui::UserInterfaceStyle::dark}) {
    driver_->window().setOverrideUserInterfaceStyle(style);
    driver_->runUntilIdle();
    // The counts guard the checks: an empty list of poor texts or icons would also come from a
    // banner in which none were found.
    size_t texts = 0;
    EXPECT_EQ(driver_->lowContrastTexts(*home_->notisBannerView, 4.5, &texts),
              std::vector<std::string>{});
    EXPECT_EQ(texts, 3u);  // the title, the caption and NOTIFY ME
    size_t icons = 0;
    EXPECT_EQ(driver_->lowContrastImages(*home_->notisBannerView, 3, &icons),
              std::vector<std::string>{});
    EXPECT_EQ(icons, 1u);  // its close button's cross
  }
  driver_->tap("home.notisClose");
  EXPECT_TRUE(home_->notisBannerView->isHidden());
  // With the banner gone the grid takes back its space, and the flag checked next records that the
  // question was dealt with.
  EXPECT_EQ(home_->gridTopConstraint, 0);
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("notisRequested"));

  home_->showPopup("Saved & Exported", 2);
  // At exactly 2.0 seconds the popup is still up, and by 2.15 it has gone, its text cleared.
  // Together the checks pin the time from both sides.
  driver_->advance(2.0);
  EXPECT_FALSE(home_->feedbackView->isHidden());
  EXPECT_EQ(home_->popupLabel->text(), "Saved & Exported");
  driver_->advance(0.15);
  EXPECT_TRUE(home_->feedbackView->isHidden());
  EXPECT_EQ(home_->popupLabel->text(), "");
  EXPECT_TRUE(home_->fadedScreen->isHidden());
}

TEST_F(HomeVCTest, NotifyMeSchedulesTheRemindersOnlyWhenGranted) {
  const auto defaults = fnd::UserDefaults::standard();
  const auto center = svc::UserNotificationCenter::current();
  const std::set<std::string> reminders = {"mirvok_retention_v2_1",   "mirvok_retention_v2_2",
                                           "mirvok_retention_v2_3",   "mirvok_retention_v2_4",
                                           "mirvok_retention_v2_5",   "mirvok_inactivity_1month",
                                           "mirvok_inactivity_3month"};
  const struct {
    const char* answer;
    bool scheduled;
  } cases[] = {{"authorized", true}, {"denied", false}};
  defaults->set("firstExportDone", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Forgetting the earlier status makes the question open again, and the setting on the next
    // line is the answer it will get. Without the removal the second round would keep the first
    // round's answer.
    defaults->removeObject("notificationAuthorizationStatus");
    defaults->set(svc::UserNotificationCenter::kAnswerSetting, std::string(c.answer));
    defaults->set("notisRequested", false);
    center->removeAllPendingNotificationRequests();
    ui::Application::shared().reset();
    show();
    driver_->tap("home.notisTurnOn");
    driver_->runUntilIdle();
    EXPECT_TRUE(home_->notisBannerView->isHidden());
    EXPECT_TRUE(defaults->boolean("notisRequested"));
    std::set<std::string> pending;
    center->getPendingNotificationRequests([&](const std::vector<svc::NotificationRequest>& all) {
      for (const auto& r : all) pending.insert(r.identifier);
    });
    // The list of requests comes through a callback, so the run loop must be idle before pending
    // is read.
    driver_->runUntilIdle();
    EXPECT_EQ(pending, c.scheduled ? reminders : std::set<std::string>{});
    EXPECT_EQ(ui::Application::shared().isRegisteredForRemoteNotifications(), c.scheduled);
    // Drops the old screen's driver so that the next show() starts from new defaults.
    driver_.reset();
  }
  // Once answered, the button only hides the banner.
  center->removeAllPendingNotificationRequests();
  // The last round left the answer at denied. Opening the banner again by hand shows that the
  // button does not ask or schedule a second time.
  defaults->set("notisRequested", false);
  show();
  driver_->tap("home.notisTurnOn");
  size_t pending = 0;
  center->getPendingNotificationRequests([&](const auto& all) { pending = all.size(); });
  driver_->runUntilIdle();
  EXPECT_EQ(pending, 0u);
  EXPECT_TRUE(home_->notisBannerView->isHidden());
  for (const char* key :
       {"notificationAuthorizationStatus", svc::UserNotificationCenter::kAnswerSetting})
    defaults->removeObject(key);
}

TEST_F(HomeVCTest, AppearingSyncsTheCatalogAtMostOnceAMinute) {
  const auto catalog = std::make_shared<test::FakeCatalogSyncing>();
  EditsCatalogSyncing::install(catalog);
  show();
  // With no earlier try on record, the first appearance syncs at once; this is the moment the
  // minute is counted from.
  EXPECT_EQ(catalog->syncs, 1);  // never tried
  // Back from a screen that covered the gallery: within a minute, then a minute later.
  const struct {
    double away;
    int syncs;
  } returns[] = {{30, 1}, {29.5, 1}, {1, 2}, {10, 2}};
  // The times add up: 30 and 59.5 seconds after the first sync are too early, and 60.5 is late
  // enough for the second. The last return comes only 10 seconds after that one, so the count
  // stays at 2.
  for (const auto& r : returns) {
    SCOPED_TRACE(r.away);
    auto cover = ui::ViewController::make();
    cover->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    home_->present(cover, false);
    driver_->advance(r.away);
    home_->dismiss(false);
    driver_->runUntilIdle();
    EXPECT_EQ(catalog->syncs, r.syncs);
  }
  // The installed catalog is shared, so it is taken out again before the next test.
  EditsCatalogSyncing::install(nullptr);
}

TEST_F(HomeVCTest, TheLoadingOverlayFollowsALightOrDarkSwitch) {
  using Style = ui::UserInterfaceStyle;
  show();
  auto& window = driver_->window();
  const auto traits = window.windowTraits();
  // The overlay's first colour is the background at 70 %: white in light, near black in dark.
  const auto firstRed = [&] {
    return home_->gradient->colors().at(0).resolved(window.windowTraits()).r;
  };
  EXPECT_DOUBLE_EQ(firstRed(), 1);
  // An explicit app style wins over the system's, and unspecified lets the system's through. From
  // the second row to the third the system stays dark and only the override goes away, so lifting
  // an override must also reach the overlay.
  const struct {
    const char* name;
    Style override, system;
    double red;
  } switches[] = {{"app dark", Style::dark, Style::light, 14 / 255.0},
                  {"app light", Style::light, Style::dark, 1},
                  {"system dark", Style::unspecified, Style::dark, 14 / 255.0},
                  {"system light", Style::unspecified, Style::light, 1},
                  {"system dark again", Style::unspecified, Style::dark, 14 / 255.0}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.name);
    window.setOverrideUserInterfaceStyle(s.override);
    window.setWindowTraits({s.system, traits.displayScale});
    driver_->runUntilIdle();
    EXPECT_NEAR(firstRed(), s.red, 1e-6);
  }
}

TEST_F(HomeVCTest, WhatsNewBannerClosesForGood) {
  fnd::UserDefaults::standard()->set("v2.51", false);
  show();
  EXPECT_FALSE(home_->newVersionView->isHidden());
  driver_->tap("home.newVersionClose");
  EXPECT_TRUE(home_->newVersionView->isHidden());
  // The stored flag is what keeps the banner closed at later starts; hiding the view alone would
  // last only as long as this screen.
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("v2.51"));
  EXPECT_EQ(home_->gridTopConstraint, 0);
}

TEST_F(HomeVCTest, TrackingSwitchesCollectionOnOnlyWhenAuthorised) {
  svc::Analytics::setAnalyticsCollectionEnabled(false);
  fnd::UserDefaults::standard()->set(svc::TrackingAuthorization::kAnswerSetting, "denied");
  show();
  // Leaves time for the gallery to put the tracking question and get the denied answer, so the
  // check below is not made too early.
  driver_->advance(0.3);
  EXPECT_FALSE(svc::Analytics::isAnalyticsCollectionEnabled());
  // The answer is handed over directly, as the number the gallery's handler takes. This tries the
  // authorised case without a second screen.
  home_->trackingAuthorizationAnswered(int(svc::TrackingAuthorization::Status::authorized));
  EXPECT_TRUE(svc::Analytics::isAnalyticsCollectionEnabled());
  svc::Analytics::setAnalyticsCollectionEnabled(false);
}

TEST_F(HomeVCTest, ImportBannerTexts) {
  show();
  home_->loadingBannerCancelHandler = [] {};
  // The text counts the item being worked on, not the ones finished: 0 done of 10 reads 1/10. At
  // the end it is held at the total, so 10 done reads 10/10 and not 11/10.
  home_->updateImportProgress(0, 10);
  EXPECT_FALSE(home_->loadingBanner->isHidden());
  EXPECT_EQ(home_->importLabel->text(), "Importing 1/10... Don't close the app.");
  EXPECT_FALSE(home_->loadingCancelButton->isHidden());
  home_->updateImportProgress(10, 10);
  EXPECT_EQ(home_->importLabel->text(), "Importing 10/10... Don't close the app.");
  // The finished banner takes itself away; just over a second is enough for it.
  driver_->advance(1.1);
  EXPECT_TRUE(home_->loadingBanner->isHidden());
  home_->updateApplyEditProgress(0, 4);
  EXPECT_EQ(home_->importLabel->text(), "Applying edit 1/4... Don't close the app.");
  EXPECT_TRUE(home_->loadingCancelButton->isHidden());
}

TEST_F(HomeVCTest, TheImportBannerKeepsClearOfTheWhatsNewBanner) {
  fnd::UserDefaults::standard()->set("v2.51", false);
  show();
  home_->loadingBannerCancelHandler = [] {};
  home_->updateImportProgress(0, 10);
  // A second update while the banner is already up must not shift the layout, so the frames are
  // measured after it.
  home_->updateImportProgress(3, 10);
  driver_->runUntilIdle();
  ASSERT_FALSE(home_->loadingBanner->isHidden());
  ASSERT_FALSE(home_->newVersionView->isHidden());
  const auto* root = home_->view().get();
  // The bar and the title have different parents, so both are converted to the root view before
  // they are compared.
  const cg::Rect bar = home_->loadingBarView->convert(home_->loadingBarView->bounds(), root);
  const cg::Rect title = home_->newVersionTitle->convert(home_->newVersionTitle->bounds(), root);
  EXPECT_GT(bar.width(), 0);
  EXPECT_FALSE(bar.intersects(title));
  EXPECT_FALSE(home_->loadingBanner->frame().intersects(home_->newVersionView->frame()));
  EXPECT_GE(home_->gridCollectionView->frame().minY(), home_->newVersionView->frame().maxY());
  home_->hideLoadingBanner();
  driver_->advance(1);
  // Once the import banner has left, the other one moves up to the very top line it had occupied.
  EXPECT_EQ(home_->newVersionView->frame().minY(), home_->loadingBanner->frame().minY());
}

TEST_F(HomeVCTest, TheDashboardEntryOpensOnceTheUsersAdminsEntryAppears) {
  const auto rules = std::make_shared<const svc::AccessRules>(svc::AccessRules::load(
      std::filesystem::path(MIRVOK_SOURCE_DIR) / "resources/services/access-rules.json"));
  const std::string location = (fnd::Container::root() / "documents.sqlite").string();
  auto auth = svc::Auth::make(fnd::Container::root() / "user.json");
  // Two handles on the same file: this one is bound by the signed-in user and the access rules, as
  // the gallery's is, while owner below has neither and can write the admins entry.
  auto db = svc::DocumentDatabase::open({location, auth, rules, false});
  auto owner = svc::DocumentDatabase::open({location, nullptr, nullptr, true});
  std::string uid;
  auth->signInAnonymously([&](const auto& user, const auto&) { uid = user->uid; });
  // The sign-in answers through a callback, so uid is filled only after the run loop has run.
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_FALSE(uid.empty());
  svc::Auth::setShared(auth);
  svc::DocumentDatabase::setShared(db);
  // The gallery must know the same id as the one the admins entry is written under, so it is
  // stored before show().
  fnd::UserDefaults::standard()->set("uuidFirebase", uid);
  ui::Storyboard::registerScene("Main", "DashboardVC", [] { return ui::ViewController::make(); });
  show();
  // Without an entry the tap has to change nothing; this is the first half of the check.
  tapOnce("home.dashboard");
  EXPECT_EQ(driver_->topViewController(), home_);
  EXPECT_TRUE(home_->admins.empty());

  owner->collection("admins").document(uid).setData({{"since", 1}});
  // The entry arrives while the gallery is up, without showing it again, so the run loop is given
  // time to deliver it.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !home_->admins.empty(); },
                                            fnd::test::kWaitBound));
  tapOnce("home.dashboard");
  driver_->advance(0.5);
  EXPECT_NE(driver_->topViewController(), home_);

  // The gallery and its driver go before the shared database and sign-in are taken away, so that
  // the screen never outlives the services it uses.
  driver_.reset();
  home_.reset();
  svc::DocumentDatabase::setShared(nullptr);
  svc::Auth::setShared(nullptr);
}

TEST_F(HomeVCTest, PhotosStillInTheStoreShowTheMigrationScreen) {
  fnd::UserDefaults::standard()->set("migrateImagesToDisk", false);
  auto legacy = KivImage::make(context());
  legacy->setCreated_at(fnd::Date(1000));
  const auto bytes = test::jpegBytes(16, 12);
  legacy->setOriginalImage(fnd::Data(bytes.begin(), bytes.end()));
  context()->save();
  show();
  driver_->advance(0.5);
  auto migration = std::dynamic_pointer_cast<MigrationVC>(driver_->topViewController());
  ASSERT_TRUE(migration);
  // The gallery itself is the host the migration screen reports back to, so it must be this very
  // instance.
  EXPECT_EQ(migration->homeVC, std::static_pointer_cast<MigrationHost>(home_));
  // The migration runs to its end before the store goes.
  EXPECT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        return !migration->continueBtn.lock()->isHidden();
      },
      fnd::test::kWaitBound));
}

// Migrated photos, edited ones (a processed picture) or not, show their own pictures as soon
// as the grid is back, before any thumbnail is made for them.
TEST_F(HomeVCTest, TwelveMigratedPhotosShowTheirPicturesAtOnce) {
  // Indexes 0, 3, 6 and 9 get a processed picture, so four of the twelve count as edited.
  for (int i = 0; i < 12; ++i)
    addLegacyPhoto(jpeg(16, 12), i % 3 == 0 ? std::optional(jpeg(8, 6)) : std::nullopt);
  migrateAndContinue();
  ASSERT_EQ(home_->gridItems.size(), 12u);
  for (const auto& item : home_->gridItems) EXPECT_TRUE(previewFile(**item.photo()));
  // Only real pictures enter the grid's cache, never the "noimage" stand-in.
  size_t visible = 0;
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] {
        driver_->advance(0.05);
        const auto cells = home_->gridCollectionView->visibleCells();
        visible = cells.size();
        for (const auto& cell : cells) {
          const auto view = std::static_pointer_cast<GridCVCell>(cell)->gridImageView.lock();
          if (!view || !view->image() || view->alpha() < 1) return false;
        }
        return visible > 0;
      },
      fnd::test::kWaitBound));
  EXPECT_GE(visible, 6u);
  // One cached entry for each visible cell: fewer would mean that a cell shows a picture which is
  // not its own, more that something else got in.
  EXPECT_EQ(home_->gridThumbCache.count(), visible);
}

// A photo whose data does not decode stays in the store, unfinished: the migration says so and
// runs again at the next start, and the editor does not open on it.
TEST_F(HomeVCTest, AnUndecodableLegacyPhotoIsKeptTriedAgainAndNotEdited) {
  // Added first, so it is the older one and sits at row 1 in the checks below.
  addLegacyPhoto(fnd::dataFromString("not a picture"));
  addLegacyPhoto(jpeg(16, 12));
  // The second start finds the store as the first one left it, which shows that a failed photo
  // does not end the retries.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    EXPECT_EQ(migrateAndContinue(),
              "Some photos could not be optimized. They will be tried again next time.");
    // Left false by the failed migration itself, and this is what makes the next start try again.
    // The helper also sets it, so it has to be checked here, before the second round.
    EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
    ASSERT_EQ(home_->gridItems.size(), 2u);
    EXPECT_EQ((*home_->gridItems[1].photo())->originalImage(),
              fnd::dataFromString("not a picture"));
    driver_->doubleTap("gridCell.1");
    driver_->runUntilIdle();
    EXPECT_EQ(EditorStandIn::opened, 0);
    ASSERT_TRUE(driver_->alert());
    EXPECT_EQ(driver_->alert()->alertTitle, "Couldn't open the photo");
    ASSERT_TRUE(driver_->chooseAlertAction("OK"));
    driver_->advance(1);
    EXPECT_EQ(driver_->topViewController(), home_);
    driver_.reset();
    home_.reset();
    // Waits for the workers of the gallery just dropped, so that they do not run on into the next
    // start.
    HomeVC::waitForBackgroundWork();
  }
}

TEST_F(HomeVCTest, AFirstLaunchWithNoPhotosSkipsTheMigration) {
  fnd::UserDefaults::standard()->set("migrateImagesToDisk", false);
  show();
  EXPECT_EQ(driver_->topViewController(), home_);
  // With nothing to move the migration counts as done, so later starts skip it as well.
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
}

}  // namespace
}  // namespace mirvok
