/*
 * Runs the photo store against a store and a Documents folder supplied by the fixture, and checks
 * the record and the files on disk together after an import, a camera shot, an edit, a delete and
 * a clean-up. A test usually gets its record from importPhoto, calls the store, then compares
 * names on the record with what lies in its folder. Failures are provoked by calling
 * poisonNextSave just before the operation, after which both sides must look as they did before.
 * Time comes from a manual clock, so creation dates and list order are fixed.
 */
#include "Model/KivImageCore.h"

#include <gtest/gtest.h>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageSource.h"
#include "Model/testdata/EditFieldNames.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

fs::path folderPath(const std::string& folder) {
  return KivImageCore::documentsDirectory() / folder;
}
// An empty name has to be refused before the path is built: joining "" to the folder gives the
// folder itself, which exists, and the check would pass for a record that names no file.
bool fileIn(const std::string& folder, const std::optional<std::string>& file) {
  return file && !file->empty() && fnd::FileManager::fileExists(folderPath(folder) / *file);
}

// Keeps events in the order they arrive, so a test can compare the whole list and notice an extra
// or repeated event as well as a missing one.
class RecordingAnalytics : public StoreAnalytics {
 public:
  void logEvent(const std::string& name) override { events.push_back(name); }
  void logPresetSaved(const PresetParams&) override { events.push_back("presetSaved"); }
  void logFilterFavorite(const std::string& id) override {
    events.push_back("filterFavorite " + id);
  }
  std::vector<std::string> events;
};

class KivImageCoreTest : public test::StoreFixture {
 protected:
  // `container_` belongs to the base fixture, so the base set-up runs before the environment is
  // given it.
  void SetUp() override {
    test::StoreFixture::SetUp();
    StoreEnvironment::install(container_, analytics_);
  }
  // Imports a picture and returns its record (the newest).
  std::shared_ptr<KivImage> importPhoto(int64_t w = 12, int64_t h = 8) {
    // Follows the order the store asks for: the files exist before the record that names them is
    // saved.
    auto files = KivImageCore::makeImageFiles(*test::picture(w, h));
    EXPECT_TRUE(files);
    EXPECT_TRUE(KivImageCore::saveImportedImage(*files, std::nullopt));
    // Lists are sorted by created_at. Without this step two imports would carry the same date, and
    // fetchImages(0, 1) below could return the older one. The step comes after the save, so the
    // record keeps the time before it.
    clock_->advance(1);
    return KivImageCore::fetchImages(0, 1).at(0);
  }
  // Declared before `scopedClock_`, which is built from it: members are initialised in order of
  // declaration and destroyed in reverse.
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scopedClock_{clock_};
  std::shared_ptr<RecordingAnalytics> analytics_ = std::make_shared<RecordingAnalytics>();
};

TEST_F(KivImageCoreTest, ImportedPhotoGetsTheNewRecordDefaults) {
  auto files = KivImageCore::makeImageFiles(*test::picture(12, 8));
  ASSERT_TRUE(files);
  // The thumbnail file stays on disk; just its name is blanked, to cover an import that brings no
  // thumbnail name.
  files->thumbnailFileName.clear();
  // Mixes a nested dictionary, an array, a fraction and whole numbers, so the comparison at the
  // end covers nesting as well as plain values after the trip through the store.
  const cg::PropertyDictionary metadata{
      {"{Exif}",
       cg::PropertyDictionary{{"FNumber", 1.8}, {"ISOSpeedRatings", cg::PropertyArray{100}}}},
      {"Orientation", 1}};
  ASSERT_TRUE(KivImageCore::saveImportedImage(*files, metadata));
  EXPECT_EQ(analytics_->events, std::vector<std::string>{"picAddedToMirvok"});

  // Without reopening, the fetch could hand back the object still held in memory, and a value that
  // was never written would pass.
  openStore();  // read back from the file
  auto all = KivImageCore::fetchAllImages();
  ASSERT_EQ(all.size(), 1u);
  const auto& image = *all[0];
  EXPECT_EQ(image.folderName(), files->folderName);
  EXPECT_EQ(image.originalImageURL(), files->originalImageURL);
  EXPECT_FALSE(image.thumbnailFileName());  // an empty name is stored as absent
  // Unlike the thumbnail name, these two are present but empty; an absent value would not compare
  // equal to "".
  EXPECT_EQ(image.processedImageURL(), "");
  EXPECT_EQ(image.croppedImageURL(), "");
  // Holds exactly because this test does not use importPhoto, so the clock has not moved since the
  // save.
  EXPECT_EQ(image.created_at(), fnd::Date(clock_->wallSinceReferenceDate()));
  EXPECT_EQ(image.filter(), "NO FILTER");
  EXPECT_EQ(image.textStyle(), "none");
  EXPECT_EQ(image.textOverlay(), "");
  struct Value {
    const char* key;
    double expected;
  };
  const Value values[] = {{"contrast", 1},
                          {"whiteBalance", 6500},
                          {"smearRadius", 10},
                          {"halationSpread", 25},
                          {"saturation", 1},
                          {"highlight", 1},
                          {"grainSize", 1},
                          {"chromaticID", 1},
                          {"textSize", 1},
                          {"texturePaperIntensity", 1},
                          {"textureDustIntensity", 1},
                          {"colorToneIntensity", 1},
                          {"filterIntensity", 1},
                          {"brightness", 0},
                          {"textureEdgeInset", 0},
                          {"motionRadius", 0}};
  // The key is added to the message because every row fails on this same line.
  for (const auto& v : values) EXPECT_EQ(image.doubleValue(v.key), v.expected) << v.key;
  auto hsl = image.hsl();
  ASSERT_TRUE(hsl);
  // Samples one hue, one lightness and one saturation, each from a different band; the next test
  // goes through the full set.
  EXPECT_EQ(hsl->hslMagentaHue(), 0);
  EXPECT_EQ(hsl->hslRedLightness(), 100);
  EXPECT_EQ(hsl->hslAquaSaturation(), 100);
  EXPECT_EQ(image.metadata(), metadata);
}

TEST_F(KivImageCoreTest, DefaultHSLIsTheNeutralEditsHSL) {
  auto hsl = HSL::make(StoreEnvironment::viewContext());
  // Fills the bands with 7, which is neither 0 nor 100, so a band that applyDefaultHSL skipped
  // would keep it and fail below instead of passing on a value it already had.
  for (const auto& f : test::kFloats)
    if (test::inHSLRow(f.name)) hsl->setFloat(f.name, 7);
  KivImageCore::applyDefaultHSL(*hsl);
  const PresetParams neutral;
  for (const auto& f : test::kFloats) {
    SCOPED_TRACE(f.name);
    if (test::inHSLRow(f.name)) {
      // `f.field` is a pointer to a member of PresetParams, so one table row links the stored name
      // to the matching preset field. The test breaks when the defaults of a new record and those
      // of a new preset drift apart.
      EXPECT_EQ(hsl->floatValue(f.name), neutral.*f.field);
    }
  }
}

TEST_F(KivImageCoreTest, ListsAreNewestFirstAndPaged) {
  std::vector<std::string> folders;
  // Inserting at the front builds the expected newest-first order: imports A, B, C give C, B, A.
  for (int i = 0; i < 5; ++i) folders.insert(folders.begin(), *importPhoto()->folderName());
  EXPECT_EQ(KivImageCore::imageCount(), 5);
  auto names = [](const std::vector<std::shared_ptr<KivImage>>& list) {
    std::vector<std::string> out;
    for (const auto& i : list) out.push_back(*i->folderName());
    return out;
  };
  EXPECT_EQ(names(KivImageCore::fetchAllImages()), folders);
  // Offset 1 and limit 2 out of five skip the newest and return the second and third newest,
  // indexes 1 and 2.
  EXPECT_EQ(names(KivImageCore::fetchImages(1, 2)),
            (std::vector<std::string>{folders[1], folders[2]}));
  // An offset equal to the count is already past the end (the last index is 4) and gives an empty
  // list, not an error.
  EXPECT_TRUE(KivImageCore::fetchImages(5, 200).empty());
  EXPECT_TRUE(KivImageCore::fetchImages(9, 200).empty());
  // Worth pinning down because a Core Data fetch request reads a limit of 0 as no limit, while
  // here it must mean no records.
  EXPECT_TRUE(KivImageCore::fetchImages(0, 0).empty());
}

TEST_F(KivImageCoreTest, CameraPhotoIsStoredWithItsPictureFiles) {
  const auto saved = KivImageCore::saveCapturedImage(*test::picture(20, 10), "CFLM03");
  ASSERT_TRUE(saved);
  auto image = KivImageCore::fetchAllImages().at(0);
  // Compares pointers, so the fetch has to return the very object that was saved, not an equal
  // copy.
  EXPECT_EQ(image, saved);
  EXPECT_EQ(image->filter(), "CFLM03");
  const std::string folder = *image->folderName();
  EXPECT_TRUE(fileIn(folder, image->originalImageURL()));
  EXPECT_TRUE(fileIn(folder, image->thumbnailFileName()));
  ASSERT_TRUE(KivImageSource::make(*image));
  auto upright = KivImageSource::make(*image)->loadUprightImage();
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 20);
}

TEST_F(KivImageCoreTest, AFailedSaveRollsBackAndLeavesNothingOnDisk) {
  auto files = KivImageCore::makeImageFiles(*test::picture(12, 8));
  ASSERT_TRUE(files);
  // Affects one save, so it is called again before the camera photo further down.
  poisonNextSave();
  fnd::LogCapture log;
  EXPECT_FALSE(KivImageCore::saveImportedImage(*files, std::nullopt));
  // A rejected record left pending in the context would be written by the next unrelated save.
  EXPECT_FALSE(context()->hasChanges());
  EXPECT_EQ(KivImageCore::imageCount(), 0);
  EXPECT_FALSE(fnd::FileManager::fileExists(folderPath(files->folderName)));
  EXPECT_TRUE(analytics_->events.empty());
  ASSERT_FALSE(log.lines().empty());
  // rfind with position 0 can match just at the start, which makes this a test for the prefix.
  EXPECT_EQ(log.lines().back().rfind("Could not save. ", 0), 0u);

  poisonNextSave();
  EXPECT_FALSE(KivImageCore::saveCapturedImage(*test::picture(4, 4), "BW01"));
  EXPECT_EQ(KivImageCore::imageCount(), 0);
  // The camera call returns null and so no folder name to look for; the whole Documents folder is
  // checked instead.
  EXPECT_TRUE(fnd::FileManager::contentsOfDirectory(KivImageCore::documentsDirectory()).empty());
}

TEST_F(KivImageCoreTest, DeletionRemovesTheFolderOnlyAfterASavedDelete) {
  auto image = importPhoto();
  const std::string folder = *image->folderName();
  poisonNextSave();
  // The delete is rolled back, so the record is still there and must keep its folder, or it would
  // name missing files.
  EXPECT_FALSE(KivImageCore::deleteImageAndFiles(image));
  EXPECT_EQ(KivImageCore::imageCount(), 1);
  EXPECT_TRUE(fnd::FileManager::fileExists(folderPath(folder)));

  auto again = KivImageCore::fetchAllImages().at(0);
  fnd::LogCapture log;
  EXPECT_TRUE(KivImageCore::deleteImageAndFiles(again));
  EXPECT_TRUE(log.contains("KivImage deleted successfully!"));
  EXPECT_EQ(KivImageCore::imageCount(), 0);
  EXPECT_FALSE(fnd::FileManager::fileExists(folderPath(folder)));
  // deleteImage alone keeps the folder and hands its name back.
  auto other = importPhoto();
  // The shared pointer keeps `other` alive, so its folder name can still be read after its record
  // is deleted.
  EXPECT_EQ(KivImageCore::deleteImage(other), other->folderName());
  EXPECT_TRUE(fnd::FileManager::fileExists(folderPath(*other->folderName())));
}

TEST_F(KivImageCoreTest, DetachedCopyAndPreviewFileName) {
  auto image = importPhoto();
  image->setBrightness(0.25f);
  // The copy takes the brightness that is not saved yet but leaves the HSL behind. Having no
  // context, it can be changed to 0.5 without the later save storing that value or adding a second
  // record.
  auto copy = image->detachedCopy();
  EXPECT_EQ(copy->managedObjectContext(), nullptr);
  EXPECT_EQ(copy->brightness(), 0.25f);
  EXPECT_EQ(copy->folderName(), image->folderName());
  EXPECT_FALSE(copy->hsl());
  copy->setBrightness(0.5f);
  context()->save();
  openStore();
  EXPECT_EQ(KivImageCore::fetchAllImages().at(0)->brightness(), 0.25f);
  EXPECT_EQ(KivImageCore::imageCount(), 1);

  struct Case {
    std::optional<std::string> thumb, processed, original, expected;
  };
  // The order of choice is thumbnail, processed, original. An empty name counts as absent: "" with
  // "p.jpeg" gives "p.jpeg", and three empty names give nothing rather than "".
  const Case cases[] = {{"t.heic", "p.jpeg", "o.jpeg", "t.heic"},
                        {"", "p.jpeg", "o.jpeg", "p.jpeg"},
                        {std::nullopt, "p.jpeg", std::nullopt, "p.jpeg"},
                        {"", "", "o.jpeg", "o.jpeg"},
                        {std::nullopt, std::nullopt, "o.jpeg", "o.jpeg"},
                        {"", "", "", std::nullopt},
                        {std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    auto row = KivImage::make(nullptr);
    row->setThumbnailFileName(c.thumb);
    row->setProcessedImageURL(c.processed);
    row->setOriginalImageURL(c.original);
    EXPECT_EQ(row->previewFileName(), c.expected);
  }
}

TEST_F(KivImageCoreTest, UpdatingFilesReplacesThemAndDeletesTheOldOnesAfterTheSave) {
  auto image = importPhoto();
  const std::string folder = *image->folderName();
  const std::string original = *image->originalImageURL();
  const std::string oldThumb = *image->thumbnailFileName();
  // A processed picture left from an older version of the photo.
  auto oldProcessed = KivImageCore::writeImageFile(*test::picture(4, 4), folder);
  image->setProcessedImageURL(*oldProcessed);
  // Saves the processed name first, so that it belongs to the stored state the update has to
  // replace.
  context()->save();

  bool completed = false;
  ASSERT_TRUE(KivImageCore::updateImageFiles(
      image, test::picture(30, 20), test::picture(10, 10),
      KivImageCore::MaskImages{test::picture(6, 4), test::picture(6, 4)},
      [&] { completed = true; }));
  EXPECT_TRUE(completed);
  EXPECT_EQ(image->processedImageURL(), "");  // the photo has a usable original
  EXPECT_NE(image->thumbnailFileName(), oldThumb);
  EXPECT_TRUE(fileIn(folder, image->thumbnailFileName()));
  EXPECT_TRUE(fileIn(folder, image->croppedImageURL()));
  EXPECT_TRUE(fileIn(folder, image->maskImageURL()));
  EXPECT_TRUE(fileIn(folder, image->visMaskImageURL()));
  EXPECT_TRUE(fileIn(folder, original));
  EXPECT_FALSE(fileIn(folder, oldThumb));
  EXPECT_FALSE(fileIn(folder, *oldProcessed));
  // The size shows that the thumbnail comes from the rendered 30 by 20 picture, not the 10 by 10
  // crop, and that a small picture is not enlarged.
  EXPECT_EQ(KivImageCore::storedPixelSize(*image->thumbnailFileName(), folder), (cg::Size{30, 20}));
  // The five are the original, the new thumbnail, the cropped picture, the mask and its visible
  // overlay.
  EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath(folder)).size(), 5u);

  // A failed save keeps the old names and files and removes the new files.
  const auto before = fnd::FileManager::contentsOfDirectory(folderPath(folder));
  const auto thumb = image->thumbnailFileName();
  poisonNextSave();
  completed = false;
  EXPECT_FALSE(KivImageCore::updateImageFiles(image, test::picture(8, 8), test::picture(3, 3),
                                              std::nullopt, [&] { completed = true; }));
  // The completion runs after a failed save too, so it does not signal success; the return value
  // does.
  EXPECT_TRUE(completed);
  EXPECT_EQ(image->thumbnailFileName(), thumb);
  // Equal listings prove two things at once: no old file was deleted and no new file stayed
  // behind.
  EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath(folder)), before);
}

TEST_F(KivImageCoreTest, TheMaskAndItsOverlayAreReplacedTogetherOrNotAtAll) {
  auto image = importPhoto();
  const std::string folder = *image->folderName();
  // Gives the record a saved mask and overlay, so the failing cases have an old pair to keep.
  ASSERT_TRUE(KivImageCore::updateImageFiles(
      image, test::picture(12, 8), nullptr,
      KivImageCore::MaskImages{test::picture(12, 8), test::picture(12, 8)}));
  const auto unwritable = ui::Image::systemNamed("xmark");  // no bitmap: no file can be encoded
  const struct {
    const char* name;
    KivImageCore::MaskImages masks;
    bool saved;
    bool overlayNamed;
  } cases[] = {
      {"the mask cannot be written", {unwritable, test::picture(12, 8)}, false, true},
      {"the overlay cannot be written", {test::picture(12, 8), unwritable}, false, true},
      {"a mask without overlay", {test::picture(12, 8), nullptr}, true, false},
      {"both written", {test::picture(12, 8), test::picture(12, 8)}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again in each round, since a successful case changes the names. After the case without
    // overlay, the next round starts with an empty overlay name.
    const auto mask = image->maskImageURL(), overlay = image->visMaskImageURL();
    const auto thumb = image->thumbnailFileName();
    const auto files = fnd::FileManager::contentsOfDirectory(folderPath(folder));
    image->setBrightness(0.25f);  // an unsaved edit value, saved or rolled back with the files
    const bool saved =
        KivImageCore::updateImageFiles(image, test::picture(12, 8), nullptr, c.masks);
    EXPECT_EQ(saved, c.saved);
    if (!c.saved) {
      EXPECT_EQ(image->maskImageURL(), mask);
      EXPECT_EQ(image->visMaskImageURL(), overlay);
      EXPECT_EQ(image->thumbnailFileName(), thumb);
      // 0 is the last saved value, so the pending 0.25 was dropped together with the file names.
      EXPECT_EQ(image->brightness(), 0);
      EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath(folder)), files);
      continue;
    }
    EXPECT_EQ(image->brightness(), 0.25f);
    // Puts the saved brightness back to 0, the value a failing case expects after its rollback,
    // whatever the order of the cases.
    image->setBrightness(0);
    context()->save();
    EXPECT_NE(image->maskImageURL(), mask);
    EXPECT_TRUE(fileIn(folder, image->maskImageURL()));
    EXPECT_FALSE(fileIn(folder, mask));
    EXPECT_EQ(fileIn(folder, image->visMaskImageURL()), c.overlayNamed);
    // A null overlay is a valid request and not a write failure: the save succeeds, the name
    // becomes empty and the old overlay file goes.
    if (!c.overlayNamed) {
      EXPECT_EQ(image->visMaskImageURL(), "");
    }
    EXPECT_FALSE(fileIn(folder, overlay));
  }
}

TEST_F(KivImageCoreTest, UpdatingAPhotoWithoutOriginalStoresTheProcessedPicture) {
  // An old camera record: no folder, no files.
  auto image = KivImage::make(context());
  image->setCreated_at(fnd::Date::now());
  context()->save();
  // With no original to render from again, the rendered picture itself has to be kept as the
  // processed picture, and the update also has to give the record a folder.
  ASSERT_TRUE(KivImageCore::updateImageFiles(image, test::picture(16, 9), nullptr, std::nullopt));
  ASSERT_TRUE(image->folderName());
  EXPECT_TRUE(fileIn(*image->folderName(), image->processedImageURL()));
  EXPECT_TRUE(fileIn(*image->folderName(), image->thumbnailFileName()));
  EXPECT_EQ(image->previewFileName(), image->thumbnailFileName());
}

TEST_F(KivImageCoreTest, CleanUpRemovesWhatNoRecordNames) {
  auto image = importPhoto();
  const std::string folder = *image->folderName();
  // Left by interrupted work: a folder without record, a file the record does not name, and a
  // temporary file of an atomic write.
  auto orphanFolder = KivImageCore::makeImageFiles(*test::picture(4, 4));
  auto strayFile = KivImageCore::writeImageFile(*test::picture(4, 4), folder);
  fnd::writeAtomically(folderPath(folder) / ".x.jpeg.tmp-ABCDEF", std::string_view("partial"));
  // Not a photo folder: left alone.
  fnd::FileManager::createDirectory(KivImageCore::documentsDirectory() / "Videos");

  // An orphaned folder counts as one item although it holds an original and a thumbnail; the stray
  // picture and the temporary file make three.
  EXPECT_EQ(KivImageCore::removeOrphanedImageFiles(), 3u);
  EXPECT_FALSE(fnd::FileManager::fileExists(folderPath(orphanFolder->folderName)));
  EXPECT_FALSE(fileIn(folder, strayFile));
  EXPECT_TRUE(fileIn(folder, image->originalImageURL()));
  EXPECT_TRUE(fileIn(folder, image->thumbnailFileName()));
  EXPECT_EQ(fnd::FileManager::contentsOfDirectory(folderPath(folder)).size(), 2u);
  // No record names this folder either, but its name is not a UUID, so the clean-up does not take
  // it for a photo folder.
  EXPECT_TRUE(fnd::FileManager::fileExists(KivImageCore::documentsDirectory() / "Videos"));
  // A second run finds nothing, so running the clean-up at every launch does not eat into files
  // still in use.
  EXPECT_EQ(KivImageCore::removeOrphanedImageFiles(), 0u);
}

TEST_F(KivImageCoreTest, SourceOfARecord) {
  auto image = importPhoto();
  auto source = KivImageSource::make(*image);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->folder, image->folderName());
  EXPECT_EQ(source->existingFileURL(), folderPath(source->folder) / source->fileName);
  EXPECT_EQ(KivImageSource::exifOrientation(source->fileURL()), 1);
  // A file without an orientation loads through the full decode.
  auto upright = source->loadUprightImage();
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 12);
  EXPECT_EQ(upright->pixelHeight(), 8);

  fnd::FileManager::removeItem(source->fileURL());
  // The source still builds its path after the file is gone; existingFileURL is the call that
  // looks at the disk. Loading then gives null, and the orientation falls back to 1, upright.
  EXPECT_FALSE(source->existingFileURL());
  EXPECT_EQ(source->loadUprightImage(), nullptr);
  EXPECT_EQ(KivImageSource::exifOrientation(source->fileURL()), 1);

  // Covers an empty, an absent, a parent-folder and a nested name. Each is tried as the folder
  // beside a plain file name, then as the file beside a plain folder name, so one bad part is
  // enough for no source.
  const std::optional<std::string> bad[] = {"", std::nullopt, "..", "a/b"};
  for (const auto& name : bad) {
    auto row = KivImage::make(nullptr);
    row->setFolderName(name);
    row->setOriginalImageURL("x.jpeg");
    EXPECT_FALSE(KivImageSource::make(*row));
    row->setFolderName("F");
    row->setOriginalImageURL(name);
    EXPECT_FALSE(KivImageSource::make(*row));
  }
}

}  // namespace
}  // namespace mirvok
