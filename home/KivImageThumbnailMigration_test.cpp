/*
 * Drives the migration over real photo records and files and judges it mostly by its log lines.
 * Each test shapes photos through the fixture's helpers, taking away a thumbnail, an original or a
 * database value, and saves the context so that the run has no foreign changes to meet. A run then
 * works on its own queue while the test turns the main run loop until the completion arrives. The
 * files and records are checked after that.
 */
#include "home/KivImageThumbnailMigration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class ThumbnailMigrationTest : public test::StoreFixture {
 protected:
  // The flag is part of the precondition of a run: while it is false and photos exist, start()
  // answers at once and migrates nothing.
  void SetUp() override {
    test::StoreFixture::SetUp();
    test::loadBundleOnce();
    fnd::UserDefaults::standard()->set("migrateImagesToDisk", true);
  }
  // The migration is stopped before the fixture goes, because a run works on another queue and
  // could otherwise still be using the store and files being torn down.
  void TearDown() override {
    KivImageThumbnailMigration::stopAndWait();
    test::StoreFixture::TearDown();
  }

  // A stored photo: its original and thumbnail, as an import leaves them.
  std::shared_ptr<KivImage> addPhoto(int64_t w = 24, int64_t h = 16) {
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    // Relies on the listing putting the newest photo first: front() has to be the photo just
    // saved, also when a test has added several.
    return KivImageCore::fetchImages(0, 1).front();
  }
  // A missing name becomes "?", so an existence check on the result fails instead of an empty
  // optional being dereferenced. The folder name has to be set.
  fs::path file(const KivImage& photo, const std::optional<std::string>& name) {
    return KivImageCore::documentsDirectory() / *photo.folderName() / name.value_or("?");
  }
  // The file goes first because its path is built from the name that is cleared next. The record's
  // change stays unsaved until the test saves the context.
  void dropThumbnail(KivImage& photo) {
    fs::remove(file(photo, photo.thumbnailFileName()));
    photo.setThumbnailFileName(std::nullopt);
  }
  void addProcessed(KivImage& photo) {
    const auto name = KivImageCore::writeImageFile(*test::picture(24, 16), *photo.folderName());
    ASSERT_TRUE(name);
    photo.setProcessedImageURL(*name);
  }
  // Runs once to its end; the migration's log lines.
  std::vector<std::string> run() {
    // Capturing starts before the run, so its first line is caught as well.
    fnd::LogCapture capture;
    bool done = false;
    KivImageThumbnailMigration::start([&] { done = true; });
    // The completion is delivered on the main thread, which is this one, so the loop has to be
    // turned here; merely blocking would keep it from arriving.
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return done; }, fnd::test::kWaitBound));
    std::vector<std::string> lines;
    for (const auto& r : capture.records())
      if (r.category == "ThumbnailMigration") lines.push_back(r.message);
    return lines;
  }
  // The pattern may match anywhere in a line, so callers add ^ and $ where the position matters
  // and escape literal dots and parentheses.
  static bool has(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex re(pattern);
    for (const auto& line : lines)
      if (std::regex_search(line, re)) return true;
    return false;
  }
};

TEST_F(ThumbnailMigrationTest, WaitsWhilePhotosAreStillInTheStore) {
  addPhoto();
  fnd::UserDefaults::standard()->set("migrateImagesToDisk", false);
  fnd::LogCapture capture;
  bool done = false;
  KivImageThumbnailMigration::start([&] { done = true; });
  // The run loop has not been turned since start(), so this proves the completion was called
  // inside it.
  EXPECT_TRUE(done);  // at once
  // The capture is not filtered by category here: the waiting line has to be the only record of
  // all.
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].message,
            "Waiting: photos are still being moved from Core Data to disk (Optimizing gallery)");

  // With no photos at all the flag does not hold it back.
  ASSERT_TRUE(KivImageCore::deleteImageAndFiles(KivImageCore::fetchImages(0, 1).front()));
  EXPECT_TRUE(has(run(), "^Up to date: 0 photos$"));
}

// The photo is already complete, so a run ends with an "Up to date" line, and counting those lines
// counts the runs.
TEST_F(ThumbnailMigrationTest, StartsDuringARunWaitForIt) {
  addPhoto();
  std::vector<int> order;
  fnd::LogCapture capture;
  KivImageThumbnailMigration::start([&] { order.push_back(1); });
  KivImageThumbnailMigration::start([&] { order.push_back(2); });
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return order.size() == 2; },
                                            fnd::test::kWaitBound));
  // Gives a wrongly queued second run or a repeated completion the chance to show before the
  // counts are checked.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  int runs = 0;
  // rfind with position 0 tests for a prefix; the comparison adds 1 for a match and 0 otherwise.
  for (const auto& r : capture.records()) runs += r.message.rfind("Up to date", 0) == 0;
  EXPECT_EQ(runs, 1);
}

// Four photos cover the separate paths, and the start line counts each in one group: two without a
// thumbnail name (processed and edited), one with only a processed file to delete (orphan), one
// whose named thumbnail is not on disk (repaired), so 2 + 1 + 1 = 4. The first photo also has a
// processed file but is counted under its missing thumbnail.
TEST_F(ThumbnailMigrationTest, EachPhotoGetsAThumbnailAndLosesItsProcessedFile) {
  // From the processed file, which then goes.
  auto processed = addPhoto();
  dropThumbnail(*processed);
  addProcessed(*processed);
  // The path is taken now because the run changes the record's processed name, after which it
  // could not be built.
  const auto processedFile = file(*processed, processed->processedImageURL());
  // Rendered from the original with its edit.
  auto edited = addPhoto();
  dropThumbnail(*edited);
  edited->setFloat("brightness", 0.4f);
  // Its thumbnail file vanished: repaired first.
  auto repaired = addPhoto();
  const auto oldName = repaired->thumbnailFileName();
  // Only the file is removed and the name stays in the record, which sets this case apart from
  // dropThumbnail().
  fs::remove(file(*repaired, oldName));
  // The original is gone: the processed file stays, and the photo is tried again next time.
  auto orphan = addPhoto();
  addProcessed(*orphan);
  fs::remove(file(*orphan, orphan->originalImageURL()));
  // Without this save the helpers' changes would still be pending, and a run skips a photo rather
  // than save changes it did not make.
  context()->save();

  const auto lines = run();
  EXPECT_TRUE(has(lines, "^Start: 4 photos — 2 need a thumbnail, 1 have a processed file to delete, 1 "
                         "thumbnails missing on disk\\. Documents [0-9.]+ MB\\. Free space [0-9.]+ MB\\.$"));
  // Log lines identify a photo by the first eight characters of its folder name.
  EXPECT_TRUE(has(lines, "^\\[1/4\\] " + repaired->folderName()->substr(0, 8) + " thumbnail rendered from original"));
  EXPECT_TRUE(has(lines, processed->folderName()->substr(0, 8) +
                             " thumbnail from processed file 24×16 [0-9.]+ MB, deleted processed file "
                             "[0-9.]+ MB \\([0-9]+ ms\\)$"));
  EXPECT_TRUE(has(lines, edited->folderName()->substr(0, 8) + " thumbnail rendered from original 24×16"));
  EXPECT_TRUE(has(lines, orphan->folderName()->substr(0, 8) + " KEPT processed file: original missing on disk"));
  EXPECT_TRUE(has(lines, "^Done in [0-9.]+ s: 3 migrated, 1 skipped\\. Documents [0-9.]+ MB → [0-9.]+ MB "
                         "\\(freed [0-9.]+ MB\\)\\. Free space [0-9.]+ MB\\.$"));

  EXPECT_EQ(processed->processedImageURL(), std::optional<std::string>(""));
  EXPECT_FALSE(fs::exists(processedFile));
  for (const auto& photo : {processed, edited, repaired}) {
    ASSERT_TRUE(photo->thumbnailFileName());
    EXPECT_TRUE(fs::exists(file(*photo, photo->thumbnailFileName())));
  }
  // A repair writes a file under a new name instead of reusing the recorded one.
  EXPECT_NE(repaired->thumbnailFileName(), oldName);
  EXPECT_FLOAT_EQ(edited->floatValue("brightness"), 0.4f);
  EXPECT_TRUE(fs::exists(file(*orphan, orphan->processedImageURL())));
  // Each migrated photo's record has been saved by the run itself, leaving nothing pending.
  EXPECT_FALSE(context()->hasChanges());

  // Next time only the orphan is looked at, and kept again.
  const auto again = run();
  EXPECT_TRUE(has(again, "^\\[1/1\\] .* KEPT processed file: original missing on disk"));
}

// The run adds a thumbnail and deletes nothing, so Documents ends larger than it began; the freed
// amount is held at zero.
TEST_F(ThumbnailMigrationTest, GrowingDocumentsFreeNothingRatherThanANegativeAmount) {
  auto photo = addPhoto(64, 48);
  dropThumbnail(*photo);
  context()->save();
  EXPECT_TRUE(has(run(), "\\(freed 0\\.0 MB\\)"));
}

TEST_F(ThumbnailMigrationTest, UnsavedChangesOfOthersAreNeverSavedWithAPhoto) {
  auto photo = addPhoto();
  dropThumbnail(*photo);
  context()->save();
  auto other = addPhoto();
  // Set after the last save, so it is the one pending change when the run reaches the other photo.
  other->setFloat("brightness", 0.7f);  // someone's edit, not saved yet
  const auto lines = run();
  EXPECT_TRUE(has(lines, "SKIPPED: photo changed meanwhile \\(e\\.g\\. saved in the editor\\) or Core "
                         "Data save failed"));
  EXPECT_FALSE(photo->thumbnailFileName());
  // Nothing but the original is left in its folder, and the other edit is still unsaved.
  size_t files = 0;
  // One regular file means the thumbnail written for the skipped photo was taken away again.
  for (const auto& entry : fs::directory_iterator(KivImageCore::documentsDirectory() / *photo->folderName()))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(context()->hasChanges());
  context()->rollback();
}

}  // namespace
}  // namespace mirvok
