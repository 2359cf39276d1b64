/*
 * Drives the photo picker through a UI driver over a test library and checks what reaches the
 * delegate and what the item providers load. The fixture writes five pictures and a clip, maps
 * their file names to local identifiers and presents a picker whose delegate records the results
 * and dismisses it. The tests tap cells by those identifiers, press the add or cancel button, then
 * load files through the providers. Load callbacks run off the test's thread, so their outcome is
 * passed back through an Awaited.
 */
#include "platform/photos/PickerViewController.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotosTestSupport.h"
#include "platform/uikit/Driver.h"

namespace ph {
namespace {

using test::Awaited;
using test::LibraryTest;
namespace fs = std::filesystem;

// Keeps the latest results and counts the calls, so a test can tell a cancel (one call, no
// results) from a delegate that was not called. It dismisses the picker itself, which is why tests
// can expect root_ on top again afterwards.
class Recorder : public PickerViewControllerDelegate {
 public:
  void pickerDidFinishPicking(PickerViewController& picker,
                              const std::vector<PickerResult>& r) override {
    results = r;
    ++calls;
    picker.dismiss(false);
  }
  std::vector<PickerResult> results;
  int calls = 0;
};

// What a load handed over, read inside its callback.
struct Loaded {
  std::optional<fs::path> file;
  fnd::Data bytes;
  ErrorRef error;
};

Loaded load(const ItemProvider& provider, const std::string& type,
            std::shared_ptr<fnd::Progress>* progressOut = nullptr) {
  // The callback holds its own reference, so the result has somewhere to go even if this function
  // has already returned.
  auto done = std::make_shared<Awaited<Loaded>>();
  auto progress = const_cast<ItemProvider&>(provider).loadFileRepresentation(
      type, [done](const std::optional<fs::path>& file, ErrorRef error) {
        Loaded l{file, {}, error};
        // The bytes must be read before the callback returns, because the file is gone afterwards;
        // the first test checks exactly that.
        if (file) l.bytes = fnd::readData(*file);
        done->set(std::move(l));
      });
  if (progressOut) {
    *progressOut = progress;
    return {};
  }
  return done->wait();
}

class PickerTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // The third argument runs from 8 to 12 across p0.jpg to p4.jpg, and pictures_[i] keeps the
    // path of picture i, so tests can compare loaded bytes with the source file.
    for (int i = 0; i < 5; ++i)
      pictures_.push_back(
          writePicture(importFolder_ / ("p" + std::to_string(i) + ".jpg"), {}, 8 + i, 8));
    writeMovie(importFolder_ / "clip.mov");
    // Grid cells carry the asset's local identifier as their accessibility identifier, so this map
    // turns a file name into something the driver can tap.
    for (const AssetRecord& r : PhotoLibrary::shared()->state().allAssets())
      ids_[r.originalFilename] = r.localIdentifier;
  }

  std::shared_ptr<PickerViewController> present(ui::Driver& driver, PickerConfiguration config) {
    auto picker = PickerViewController::make(std::move(config));
    picker->setDelegate(recorder_);
    root_->present(picker, false);
    // Lets the presentation and the grid's first layout settle before a test looks for cells.
    driver.runUntilIdle();
    return picker;
  }

  PickerConfiguration configuration(int64_t limit) {
    PickerConfiguration c;
    c.photoLibrary = PhotoLibrary::shared();
    // A limit of 0 still lets a picture be chosen, as the test without a library shows.
    c.selectionLimit = limit;
    c.filter = PickerFilter::any({PickerFilter::images(), PickerFilter::videos()});
    c.preferredAssetRepresentationMode = AssetRepresentationMode::current;
    return c;
  }

  std::shared_ptr<ui::ViewController> root_ = ui::ViewController::make();
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::vector<fs::path> pictures_;
  std::map<std::string, std::string> ids_;
};

TEST_F(PickerTest, LimitSelectionByIdentifierAndFilesInsideTheCallback) {
  // The picker shows the library whatever the app may read itself.
  PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite,
                                                 AuthorizationStatus::denied);
  ui::Driver driver(root_);
  auto picker = present(driver, configuration(3));
  EXPECT_TRUE(driver.find(ids_["clip.mov"]));
  // Nothing is selected yet, so there is nothing to add.
  EXPECT_FALSE(
      std::static_pointer_cast<ui::Button>(driver.require("pickerAddButton"))->isEnabled());
  // With a limit of 3 the fourth tap, on p3.jpg, must leave the selection as it was instead of
  // replacing an earlier choice.
  for (const char* name : {"p0.jpg", "p1.jpg", "p2.jpg", "p3.jpg"}) driver.tap(ids_[name]);
  EXPECT_EQ(picker->selection(),
            (std::vector<std::string>{ids_["p0.jpg"], ids_["p1.jpg"], ids_["p2.jpg"]}));
  // A second tap deselects: p0, p1, p2 becomes p0, p2. That frees one place, and the clip is
  // appended after the others, giving p0, p2, clip.
  driver.tap(ids_["p1.jpg"]);
  driver.tap(ids_["clip.mov"]);
  EXPECT_EQ(picker->selection(),
            (std::vector<std::string>{ids_["p0.jpg"], ids_["p2.jpg"], ids_["clip.mov"]}));
  driver.tap("pickerAddButton");
  ASSERT_EQ(recorder_->calls, 1);
  const auto& results = recorder_->results;
  ASSERT_EQ(results.size(), 3u);
  // Results come in the order of selection, so index 1 below is p2.jpg, whose source is
  // pictures_[2].
  EXPECT_EQ(results[0].assetIdentifier, ids_["p0.jpg"]);
  EXPECT_EQ(results[2].assetIdentifier, ids_["clip.mov"]);
  EXPECT_TRUE(results[0].itemProvider->hasItemConformingToTypeIdentifier("public.image"));
  EXPECT_FALSE(results[0].itemProvider->hasItemConformingToTypeIdentifier("public.movie"));
  EXPECT_TRUE(results[2].itemProvider->hasItemConformingToTypeIdentifier("public.movie"));
  EXPECT_FALSE(results[2].itemProvider->hasItemConformingToTypeIdentifier("public.image"));

  const Loaded photo = load(*results[1].itemProvider, "public.image");
  ASSERT_TRUE(photo.file);
  EXPECT_EQ(photo.error, nullptr);
  EXPECT_EQ(photo.file->filename(), "p2.jpg");
  EXPECT_EQ(photo.bytes, fnd::readData(pictures_[2]));
  // load() wakes up while the callback is still running, so checking for the file at once would
  // race with its removal. An empty block run synchronously on the same queue waits for that work
  // to end.
  PhotoLibrary::shared()->state().requestQueue()->sync([] {});  // the callback has returned
  EXPECT_FALSE(fs::exists(*photo.file));
  // Asking a picture for a movie must still call back, with an error and no file; otherwise load()
  // would wait forever.
  const Loaded wrongType = load(*results[1].itemProvider, "public.movie");
  EXPECT_FALSE(wrongType.file);
  ASSERT_TRUE(wrongType.error);
  EXPECT_EQ(wrongType.error->domain(), kItemProviderErrorDomain);
  EXPECT_EQ(driver.topViewController(), root_);
}

TEST_F(PickerTest, VideoFilterAndSingleSelection) {
  ui::Driver driver(root_);
  auto config = configuration(1);
  config.filter = PickerFilter::videos();
  auto picker = present(driver, config);
  EXPECT_FALSE(driver.find(ids_["p0.jpg"]));
  ASSERT_TRUE(driver.find(ids_["clip.mov"]));
  driver.tap(ids_["clip.mov"]);
  EXPECT_EQ(picker->selection().size(), 1u);
  driver.tap("pickerAddButton");
  ASSERT_EQ(recorder_->results.size(), 1u);
  // The whole list is compared, so with the representation mode `current` the clip must offer its
  // own type and no converted one.
  EXPECT_EQ(recorder_->results[0].itemProvider->registeredTypeIdentifiers(),
            std::vector<std::string>{"com.apple.quicktime-movie"});
}

TEST_F(PickerTest, CancelGivesNoResults) {
  ui::Driver driver(root_);
  present(driver, configuration(100));
  // Something is selected before the cancel, to show that the selection is dropped and not handed
  // over.
  driver.tap(ids_["p0.jpg"]);
  driver.tap("pickerCancelButton");
  EXPECT_EQ(recorder_->calls, 1);
  EXPECT_TRUE(recorder_->results.empty());
  EXPECT_EQ(driver.topViewController(), root_);
}

// Without a photo library in the configuration a result has no asset identifier, yet its provider
// can still load the file.
TEST_F(PickerTest, WithoutALibraryResultsCarryNoIdentifiers) {
  ui::Driver driver(root_);
  auto config = configuration(0);
  config.photoLibrary = nullptr;
  present(driver, config);
  driver.tap(ids_["p3.jpg"]);
  driver.tap("pickerAddButton");
  ASSERT_EQ(recorder_->results.size(), 1u);
  EXPECT_FALSE(recorder_->results[0].assetIdentifier);
  EXPECT_TRUE(load(*recorder_->results[0].itemProvider, "public.jpeg").file);
}

TEST_F(PickerTest, CloudOnlyItemDownloadsWithProgressOrIsCancelled) {
  ui::Driver driver(root_);
  // Marked with 1.0, an item finishes once the driver has advanced by 1.0 in all: the first 0.5
  // brings the fraction to at least one half, the second completes it.
  PhotoLibrary::shared()->markCloudOnlyForTesting(ids_["p0.jpg"], 1.0);
  PhotoLibrary::shared()->markCloudOnlyForTesting(ids_["p1.jpg"], 1.0);
  present(driver, configuration(100));
  driver.tap(ids_["p0.jpg"]);
  driver.tap(ids_["p1.jpg"]);
  driver.tap("pickerAddButton");
  ASSERT_EQ(recorder_->results.size(), 2u);

  auto delivered = std::make_shared<Awaited<Loaded>>();
  test::Watch watch;
  std::vector<double> fractions;
  auto progress = recorder_->results[0].itemProvider->loadFileRepresentation(
      "public.image", [delivered](const std::optional<fs::path>& file, ErrorRef error) {
        Loaded l{file, {}, error};
        if (file) l.bytes = fnd::readData(*file);
        delivered->set(std::move(l));
      });
  // The observer may run while the test thread is waiting, so it appends under the watch's mutex
  // and pokes only after that lock has been released.
  auto observation = progress->observeFractionCompleted([&](double f) {
    {
      std::lock_guard lock(watch.mutex());
      fractions.push_back(f);
    }
    watch.poke();
  });
  driver.advance(0.5);
  ASSERT_TRUE(watch.waitUntil([&] { return !fractions.empty() && fractions.back() >= 0.5; }));
  // Half the download is done, so the callback must not have run yet.
  EXPECT_FALSE(delivered->isSet());
  driver.advance(0.5);
  const Loaded l = delivered->wait();
  ASSERT_TRUE(l.file);
  EXPECT_EQ(l.bytes, fnd::readData(pictures_[0]));
  EXPECT_EQ(progress->fractionCompleted(), 1.0);

  auto cancelled = std::make_shared<Awaited<Loaded>>();
  auto second = recorder_->results[1].itemProvider->loadFileRepresentation(
      "public.image", [cancelled](const std::optional<fs::path>& file, ErrorRef error) {
        cancelled->set({file, {}, error});
      });
  // At 0.3 of 1.0 the download is under way, so the cancel meets it midway: the callback still
  // runs once with userCancelled and no file, and the fraction stays below 1.0.
  driver.advance(0.3);
  second->cancel();
  const Loaded c = cancelled->wait();
  EXPECT_FALSE(c.file);
  ASSERT_TRUE(c.error);
  EXPECT_EQ(c.error->code(), int64_t(PhotosErrorCode::userCancelled));
  EXPECT_LT(second->fractionCompleted(), 1.0);
}

// Runs the main queue until `condition` holds, however long that takes; thumbnails are made on
// worker threads.
template <class F>
bool idleUntil(ui::Driver& driver, F condition) {
  while (!condition()) {
    driver.runUntilIdle();
    // Gives the workers a chance to finish a thumbnail that the next runUntilIdle() can then put
    // into its cell.
    std::this_thread::yield();
  }
  return true;
}

TEST_F(PickerTest, ThumbnailsFollowTheVisibleRows) {
  // Adds 85 pictures, making 91 assets with the clip, so that the grid is taller than its visible
  // part and the last row starts off screen.
  for (int i = 5; i < 90; ++i) writePicture(importFolder_ / ("p" + std::to_string(i) + ".jpg"));
  // The fixture's map knows only the first six files, so it is rebuilt after the rescan.
  ids_.clear();
  PhotoLibrary::shared()->rescan();
  for (const AssetRecord& r : PhotoLibrary::shared()->state().allAssets())
    ids_[r.originalFilename] = r.localIdentifier;
  ui::Driver driver(root_);
  present(driver, configuration(100));
  auto grid = std::static_pointer_cast<ui::ScrollView>(driver.require("pickerGrid"));
  // Cells off screen are not found by the driver; they are the grid's subviews.
  auto cell = [&](const std::string& name) {
    // Searches the subviews directly, on screen or not; a missing cell is recorded as a test
    // failure.
    for (const auto& v : grid->subviews())
      if (v->accessibilityIdentifier() == ids_[name])
        return std::static_pointer_cast<ui::Button>(v);
    ADD_FAILURE() << "no cell for " << name;
    return std::shared_ptr<ui::Button>();
  };
  // The grid lists oldest first; the clip and the first pictures lead it.
  const auto assets = PhotoLibrary::shared()->state().allAssets();
  const std::string first = assets.front().originalFilename, last = assets.back().originalFilename;
  ASSERT_TRUE(idleUntil(driver, [&] { return cell(first)->backgroundImage(0) != nullptr; }));
  ASSERT_TRUE(idleUntil(driver, [&] { return cell("clip.mov")->backgroundImage(0) != nullptr; }));
  // By now the top rows have their images, so an empty last cell shows that thumbnails are not
  // made for rows out of sight.
  EXPECT_EQ(cell(last)->backgroundImage(0), nullptr);
  // The furthest offset is the content height less the visible height: content of 2000 in a grid
  // of 800 scrolls to 1200, which brings the last row into view.
  grid->setContentOffset({0, grid->contentSize().height - grid->bounds().height()});
  EXPECT_TRUE(idleUntil(driver, [&] { return cell(last)->backgroundImage(0) != nullptr; }));
}

}  // namespace
}  // namespace ph
