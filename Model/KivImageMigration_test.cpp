/*
 * Runs the picture migration end to end against a fixture store and checks what it leaves behind:
 * the reports to a screen, the done flag in the user defaults, the records and the files under
 * Documents. Each test adds legacy records to the fixture's context, saves it, and calls
 * migrate(), which starts the background work and runs the main loop until the completion report
 * arrives. The cases cover full success, data that does not decode, a batch that cannot write, and
 * a repeated run.
 */
#include <gtest/gtest.h>

#include <set>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// Collects what the migration reports. Both calls are posted to the main queue, which the run loop
// in migrate() serves.
class Screen : public MigrationReporting {
 public:
  void migrationProgressed(int64_t processed, int64_t total) override {
    lines.push_back(std::to_string(processed) + " / " + std::to_string(total) + " photos");
  }
  void migrationCompleted(int64_t processed, int64_t total, bool done) override {
    lines.push_back("done " + std::to_string(processed) + " / " + std::to_string(total));
    finished = done;
    completed = true;
  }
  std::vector<std::string> lines;
  // The two flags differ: completed says that the last report came, finished that every batch was
  // stored and no undecodable data was left.
  bool completed = false, finished = false;
};

// Every file under Documents, relative to it.
std::set<std::string> documentsTree() {
  std::set<std::string> out;
  // The walk yields folders as well as files, so a photo with one picture adds two entries.
  for (const auto& e : fs::recursive_directory_iterator(KivImageCore::documentsDirectory()))
    out.insert(fs::relative(e.path(), KivImageCore::documentsDirectory()).string());
  return out;
}

class KivImageMigrationTest : public test::StoreFixture {
 protected:
  // A legacy record: pictures inside the record, no folder. All share one creation date, so
  // paging must not depend on it alone.
  std::shared_ptr<KivImage> addLegacy(bool original = true, bool processed = false,
                                      bool cropped = false) {
    // The record is only added to the context here; the tests save once after adding all of
    // theirs.
    auto image = KivImage::make(context());
    image->setCreated_at(fnd::Date(1000));
    if (original) image->setOriginalImage(original_);
    if (processed) image->setProcessedImage(processed_);
    if (cropped) image->setCroppedImage(original_);
    return image;
  }
  std::shared_ptr<Screen> migrate() {
    auto screen = std::make_shared<Screen>();
    KivImageCore().migrateImagesToDisk(screen);
    // The migration returns before its work is done, so the wait is needed before anything is
    // checked. An ASSERT could not be used in a function that returns a value.
    EXPECT_TRUE(
        fnd::RunLoop::main().runUntil([&] { return screen->completed; }, fnd::test::kWaitBound));
    return screen;
  }
  // Every record holds no picture data, and each file it names decodes at its size.
  void expectMigrated(size_t expectedFolders) {
    std::set<std::string> folders;
    for (const auto& image : KivImageCore::fetchAllImages()) {
      EXPECT_FALSE(image->originalImage());
      EXPECT_FALSE(image->processedImage());
      EXPECT_FALSE(image->croppedImage());
      // A record that had no picture data never gets a folder. For the others an original is
      // required, because its file name is dereferenced below.
      if (!image->folderName()) continue;
      folders.insert(*image->folderName());
      auto original = KivImageCore::loadImage(*image->originalImageURL(), *image->folderName());
      ASSERT_TRUE(original);
      EXPECT_EQ(original->pixelWidth(), 16);
    }
    // The set drops duplicates, so two records sharing one folder would make this count too small.
    EXPECT_EQ(folders.size(), expectedFolders);
  }
  // The two pictures differ in width, 16 against 8, so a decoded file shows which of them it
  // holds.
  fnd::Data original_ = [] {
    auto bytes = test::jpegBytes(16, 12);
    return fnd::Data(bytes.begin(), bytes.end());
  }();
  fnd::Data processed_ = [] {
    auto bytes = test::jpegBytes(8, 6);
    return fnd::Data(bytes.begin(), bytes.end());
  }();
};

TEST_F(KivImageMigrationTest, TwelvePhotosInBatchesOfFive) {
  // Even values of i from 0 to 10 give six processed pictures, and i == 3 gives the single cropped
  // one.
  for (int i = 0; i < 11; ++i) addLegacy(true, i % 2 == 0, i == 3);
  addLegacy(false);  // no picture data: no folder, still counted
  context()->save();
  auto screen = migrate();
  // The batches visit 5, 5 and 2 records. A fourth fetch comes back empty and ends the loop, but
  // that round still posts its progress, hence the repeated 12.
  EXPECT_EQ(screen->lines,
            (std::vector<std::string>{"5 / 12 photos", "10 / 12 photos", "12 / 12 photos",
                                      "12 / 12 photos", "done 12 / 12"}));
  EXPECT_TRUE(screen->finished);
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
  openStore();
  expectMigrated(11);
  size_t processed = 0, cropped = 0;
  for (const auto& image : KivImageCore::fetchAllImages()) {
    if (!image->folderName()) {
      EXPECT_FALSE(image->originalImageURL());
      continue;
    }
    if (auto p = image->processedImageURL()) {
      ++processed;
      EXPECT_EQ(KivImageCore::loadImage(*p, *image->folderName())->pixelWidth(), 8);
    }
    if (image->croppedImageURL()) ++cropped;
  }
  EXPECT_EQ(processed, 6u);
  EXPECT_EQ(cropped, 1u);
}

// Data that does not decode stays in its record and counts as failed: the migration is not
// done, and the next start tries it again, the rest having moved.
TEST_F(KivImageMigrationTest, DataThatDoesNotDecodeStaysIsReportedAndTriedAgain) {
  // One record mixes both cases: its processed picture decodes and moves to a file, while its
  // original does not and stays.
  auto broken = addLegacy(false, true);
  broken->setOriginalImage(fnd::dataFromString("not a picture"));
  addLegacy();
  context()->save();
  // The second pass finds only the broken original left to move. Both records are still visited,
  // so the totals stay the same.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    // A new capture for each pass makes the second one log the failure itself.
    fnd::LogCapture log;
    auto screen = migrate();
    EXPECT_FALSE(screen->finished);
    EXPECT_EQ(screen->lines.back(), "done 2 / 2");
    EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
    EXPECT_TRUE(
        log.contains("Migration: the original picture data of a photo could not be decoded; it "
                     "stays in the record"));
    EXPECT_TRUE(
        log.contains("Migration: 1 photo(s) failed, their picture data could not be decoded"));
    openStore();
    size_t kept = 0;
    for (const auto& image : KivImageCore::fetchAllImages()) {
      ASSERT_TRUE(image->folderName());  // named as soon as any file was written
      EXPECT_FALSE(image->processedImage());
      if (image->originalImage()) {
        ++kept;
        EXPECT_EQ(image->originalImage(), fnd::dataFromString("not a picture"));
        EXPECT_TRUE(KivImageCore::loadImage(*image->processedImageURL(), *image->folderName()));
      } else {
        EXPECT_TRUE(KivImageCore::loadImage(*image->originalImageURL(), *image->folderName()));
      }
    }
    EXPECT_EQ(kept, 1u);
  }
}

TEST_F(KivImageMigrationTest, AFailedBatchKeepsItsDataLeavesNoFilesAndRunsAgain) {
  // Seven records make batches of 5 and 2. The count of visited records advances past a failed
  // batch too, so the loop reaches the second one and ends.
  for (int i = 0; i < 7; ++i) addLegacy(true, true);
  context()->save();
  // Documents cannot hold folders while it is a file.
  const fs::path documents = KivImageCore::documentsDirectory();
  fs::remove_all(documents);
  fnd::writeAtomically(documents, std::string_view("in the way"));
  auto screen = migrate();
  EXPECT_FALSE(screen->finished);
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("migrateImagesToDisk"));
  fs::remove(documents);
  openStore();
  for (const auto& image : KivImageCore::fetchAllImages()) {
    EXPECT_EQ(image->originalImage(), original_);
    // The folder name is set only after a file was written and read back, which could not happen
    // here.
    EXPECT_FALSE(image->folderName());
  }
  EXPECT_TRUE(documentsTree().empty());

  screen = migrate();  // the next start
  EXPECT_TRUE(screen->finished);
  openStore();
  expectMigrated(7);
}

TEST_F(KivImageMigrationTest, AThousandPhotosThenASecondStartDoesNothing) {
  for (int i = 0; i < 1000; ++i) addLegacy();
  context()->save();
  openStore();
  auto screen = migrate();
  EXPECT_TRUE(screen->finished);
  EXPECT_EQ(screen->lines.back(), "done 1000 / 1000");
  openStore();
  expectMigrated(1000);

  const auto tree = documentsTree();
  EXPECT_EQ(tree.size(), 2000u);  // 1000 folders, one file each
  fnd::LogCapture log;
  // Starting the migration does not consult the done flag, so this run fetches all the batches
  // again. It writes nothing because each picture slot is already empty.
  screen = migrate();
  EXPECT_TRUE(screen->finished);
  EXPECT_EQ(documentsTree(), tree);
  // This line is logged only for a record whose original data is still present.
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("New migration"), std::string::npos);
  EXPECT_FALSE(context()->hasChanges());
}

}  // namespace
}  // namespace mirvok
