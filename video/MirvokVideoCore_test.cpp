/*
 * Runs the video document store against real movie files, a record context and a photo library.
 * The first group covers the life of a record and its folder: creation, import, duplication,
 * deletion, and what is left after a failed save. The second checks what is read from a file, from
 * rotation and tracks to metadata, capture date and trim. The last follows playable URLs, where an
 * answer can come at once or through the main queue, so those tests either count calls directly or
 * wait on the main loop.
 */
#include "video/MirvokVideoCore.h"

#include <gtest/gtest.h>

#include "Model/MirvokVideo.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/photos/LibraryState.h"
#include "video/testdata/VideoTestSupport.h"

namespace mirvok {
namespace {

using test::VideoStoreTest;
namespace fs = std::filesystem;

// Number of entries in the videos directory. The directory appears with the first document, and
// iterating a missing one would throw, hence the check.
size_t folderCount() {
  const fs::path root = MirvokVideoCore::videosDirectoryURL();
  if (!fs::exists(root)) return 0;
  return size_t(std::distance(fs::directory_iterator(root), fs::directory_iterator()));
}

// Adds the two ways a document comes into being. Both go through the shared store, so its records
// and folders are what the tests inspect.
class VideoDocumentStoreTest : public VideoStoreTest {
 protected:
  // The identifier need not exist in the photo library: createFromPhotos stores it without looking
  // it up and reads the media values from the given asset.
  std::shared_ptr<MirvokVideo> createLibraryVideo(const std::string& identifier = "lib-1") {
    auto asset = av::Asset::make(fnd::URL::fileURL(clip("a.mov")));
    return store().createFromPhotos(identifier, *asset, std::nullopt);
  }
  // Takes the same three steps as a real import: prepare a folder, copy the file in, create the
  // record. The source must have an extension, as substr(1), which drops the dot, throws on an
  // empty string.
  std::shared_ptr<MirvokVideo> importFile(const fs::path& source) {
    auto folder = store().prepareImportedFileFolder();
    EXPECT_TRUE(folder);
    const std::string name = MirvokVideoCore::importedFileName(source.extension().string().substr(1));
    fs::copy_file(source, folder->second / name);
    return store().createFromImportedFile(folder->first, name);
  }
  static MirvokVideoCore& store() { return *MirvokVideoCore::shared(); }
};

TEST_F(VideoDocumentStoreTest, CreatesLibraryDocumentsWithFreshFoldersNewestFirst) {
  EXPECT_TRUE(store().fetchAll().empty());
  auto first = createLibraryVideo("lib-1");
  auto second = createLibraryVideo("lib-2");
  ASSERT_TRUE(first && second);

  EXPECT_EQ(first->sourceType(), 0);
  EXPECT_EQ(first->photosAssetLocalIdentifier(), "lib-1");
  // The record's id and its folder's name are two separate UUIDs.
  EXPECT_NE(first->id()->uuidString(), *first->folderName());
  EXPECT_NE(*first->folderName(), *second->folderName());
  EXPECT_TRUE(fs::is_directory(*MirvokVideoCore::folderURL(*first)));
  // Exact equality holds because both stamps come from one reading of the clock.
  EXPECT_EQ(first->created_at(), first->updated_at());
  EXPECT_DOUBLE_EQ(first->videoDurationSeconds(), 1.0);
  EXPECT_DOUBLE_EQ(first->trimEnd(), 1.0);

  EXPECT_EQ(store().count(), 2);
  const auto all = store().fetchAll();
  ASSERT_EQ(all.size(), 2u);
  // The second document was created later and so comes first.
  EXPECT_EQ(all[0]->photosAssetLocalIdentifier(), "lib-2");
  EXPECT_EQ(all[1]->photosAssetLocalIdentifier(), "lib-1");

  // A library video keeps no copy of its file.
  EXPECT_FALSE(MirvokVideoCore::originalFileURL(*first));
}

// Covers both creation paths. A save that fails must undo the folder as well as the record, since
// the folder was made first.
TEST_F(VideoDocumentStoreTest, AFailedCreationLeavesNoRecordAndNoFolder) {
  poisonNextSave();
  EXPECT_EQ(createLibraryVideo(), nullptr);
  EXPECT_EQ(store().count(), 0);
  EXPECT_EQ(folderCount(), 0u);

  // The failing save is armed again, because the first creation used it up.
  poisonNextSave();
  auto folder = store().prepareImportedFileFolder();
  ASSERT_TRUE(folder);
  // Copied by hand instead of through importFile, because the folder's path is needed after the
  // failure.
  fs::copy_file(clip("b.mov"), folder->second / "original.mov");
  EXPECT_EQ(store().createFromImportedFile(folder->first, "original.mov"), nullptr);
  EXPECT_FALSE(fs::exists(folder->second));
}

// The table walks the edges of the extension rule: 8 characters pass and 9 do not, case is kept,
// and a slash, dots, a space, an empty text and non-ASCII bytes fall back to "mov".
TEST_F(VideoDocumentStoreTest, ImportedFilesKeepOnlySafeExtensions) {
  const struct {
    const char* extension;
    const char* name;
  } cases[] = {{"mp4", "original.mp4"},     {"MOV", "original.MOV"},
               {"", "original.mov"},        {"m4v12345", "original.m4v12345"},
               {"toolong99", "original.mov"}, {"a/b", "original.mov"},
               {"..", "original.mov"},      {"mp 4", "original.mov"},
               {"\xc3\xa9", "original.mov"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(MirvokVideoCore::importedFileName(c.extension), c.name);
  }

  // The chosen extension also has to reach the record and the file on disk.
  auto video = importFile(clip("pick.mp4"));
  ASSERT_TRUE(video);
  EXPECT_EQ(video->sourceType(), 1);
  EXPECT_EQ(video->originalFileName(), "original.mp4");
  EXPECT_EQ(video->originalFileExt(), "mp4");
  EXPECT_TRUE(fs::exists(*MirvokVideoCore::originalFileURL(*video)));
}

TEST_F(VideoDocumentStoreTest, DuplicatesWithAFreshIdFolderAndTheDefaultEdit) {
  auto source = importFile(clip("pick.mov"));
  ASSERT_TRUE(source);
  // A trim, an edit and a thumbnail that must not show up in the copy.
  source->setTrimStart(0.2);
  source->setTrimEnd(0.6);
  source->setBrightness(0.4f);
  source->setThumbnailFileName("thumb.jpg");
  store().save(*source);
  // Any bytes will do as a render here, since duplicate() copies the file without opening it.
  fnd::writeAtomically(*MirvokVideoCore::sourceRenderURL(*source), std::string("render"));

  auto copy = store().duplicate(source);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->id(), source->id());
  EXPECT_NE(copy->folderName(), source->folderName());
  EXPECT_EQ(copy->originalFileName(), source->originalFileName());
  EXPECT_TRUE(fs::exists(*MirvokVideoCore::originalFileURL(*copy)));
  EXPECT_TRUE(fs::exists(*MirvokVideoCore::sourceRenderURL(*copy)));
  // The trim is back to the full length although the source was cut to 0.2 to 0.6.
  EXPECT_EQ(copy->trimStart(), 0);
  EXPECT_EQ(copy->trimEnd(), source->videoDurationSeconds());
  EXPECT_EQ(copy->brightness(), 0);
  EXPECT_FALSE(copy->thumbnailFileName());
  EXPECT_EQ(copy->naturalWidthPx(), source->naturalWidthPx());
  EXPECT_EQ(store().count(), 2);

  // An imported video whose file is gone still duplicates, without the file.
  fs::remove(*MirvokVideoCore::originalFileURL(*source));
  auto bare = store().duplicate(source);
  ASSERT_TRUE(bare);
  // The copy still carries the file's name, so its path exists as a value while nothing is on
  // disk.
  EXPECT_FALSE(fs::exists(*MirvokVideoCore::originalFileURL(*bare)));
}

// The save is made to fail after the source was created, so it hits the duplicate. The one record
// and one folder left are the source's.
TEST_F(VideoDocumentStoreTest, AFailedDuplicationLeavesNoRecordAndNoFolder) {
  auto source = createLibraryVideo();
  ASSERT_TRUE(source);
  poisonNextSave();
  EXPECT_EQ(store().duplicate(source), nullptr);
  EXPECT_EQ(store().count(), 1);
  EXPECT_EQ(folderCount(), 1u);
}

TEST_F(VideoDocumentStoreTest, DeletesTheFolderOnlyAfterTheDeletionWasSaved) {
  auto video = createLibraryVideo();
  ASSERT_TRUE(video);
  const fs::path folder = *MirvokVideoCore::folderURL(*video);

  poisonNextSave();
  EXPECT_FALSE(store().deleteVideo(video));
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_EQ(store().count(), 1);
  // The failed deletion does not go out with a later save, leaving the folder behind.
  store().saveThumbnailMetadata();
  // Without the rollback in deleteVideo the pending deletion would have gone out with the save
  // above, and the count would be 0.
  EXPECT_EQ(store().count(), 1);

  EXPECT_TRUE(store().deleteVideo(video));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(store().count(), 0);
}

// Goes through the reasons for a missing path one by one: no folder name, a folder name that
// leaves the videos directory, then a good folder with no file name.
TEST_F(VideoDocumentStoreTest, ARecordWithoutAFolderHasNoPaths) {
  auto video = MirvokVideo::make(context());
  video->setOriginalFileName("original.mov");
  video->setThumbnailFileName("thumb.jpg");
  EXPECT_FALSE(MirvokVideoCore::originalFileURL(*video));
  EXPECT_FALSE(MirvokVideoCore::thumbnailURL(*video));
  EXPECT_FALSE(MirvokVideoCore::sourceRenderURL(*video));
  video->setFolderName("../elsewhere");
  EXPECT_FALSE(MirvokVideoCore::sourceRenderURL(*video));
  video->setFolderName("ABC");
  video->setOriginalFileName(std::nullopt);
  EXPECT_FALSE(MirvokVideoCore::originalFileURL(*video));
  // The folder "ABC" does not exist; paths are computed without looking at the disk.
  EXPECT_TRUE(MirvokVideoCore::thumbnailURL(*video));
  // The record was made directly in the shared context and is taken out again, so it does not go
  // along with a later save.
  context()->deleteObject(video);
}

// Media information.

TEST(VideoMediaInfoTest, RotationFromTheTransform) {
  // Three exact quarter turns and the identity, then matrices that look close but must give 0: two
  // mirrored ones and one that is off by 0.0001.
  const struct {
    double a, b, c, d;
    int degrees;
  } cases[] = {{0, 1, -1, 0, 90},  {0, -1, 1, 0, 270}, {-1, 0, 0, -1, 180}, {1, 0, 0, 1, 0},
               {0, 1, 1, 0, 0},    {0, 0.9999, -1, 0, 0}, {-1, 0, 0, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
    EXPECT_EQ(MirvokVideoCore::rotationDegrees(c.a, c.b, c.c, c.d), c.degrees);
  }
}

// Each clip differs from the plain one in one respect, so a failing row points at the value that
// was misread.
TEST_F(VideoDocumentStoreTest, MediaInformationOfEachClip) {
  av::test::ClipOptions portrait;
  portrait.width = 64;
  portrait.height = 32;
  // The linear part (0, 1, -1, 0) is a 90 degree turn. The expected size stays 64 by 32, as the
  // record keeps the unrotated frame.
  portrait.transform = {0, 1, -1, 0, 32, 0};
  av::test::ClipOptions hevc;
  hevc.codec = av::kVideoCodecTypeHEVC;
  // 15 frames at 30 per second last 0.5 s.
  hevc.frames = 15;
  hevc.fps = 30;
  const struct {
    const char* name;
    fs::path file;
    double duration;
    int64_t width, height;
    int degrees;
    bool audio;
  } cases[] = {{"h264", clip("plain.mov"), 1.0, 64, 48, 0, false},
               {"portrait", clip("portrait.mov", portrait), 1.0, 64, 32, 90, false},
               {"hevc", clip("hevc.mov", hevc), 0.5, 64, 48, 0, false},
               {"sound", clipWithSound("sound.mov", 1), 1.0, 160, 120, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto video = MirvokVideo::make(context());
    // A value beyond the end of the clip, to show that applyMediaInfo resets the trim start
    // instead of keeping it.
    video->setTrimStart(3);
    store().applyMediaInfo(*av::Asset::make(fnd::URL::fileURL(c.file)), *video, std::nullopt);
    EXPECT_NEAR(video->videoDurationSeconds(), c.duration, 0.05);
    EXPECT_EQ(video->naturalWidthPx(), c.width);
    EXPECT_EQ(video->naturalHeightPx(), c.height);
    EXPECT_EQ(video->preferredTransformAngleDeg(), c.degrees);
    EXPECT_EQ(video->hasAudio(), c.audio);
    EXPECT_EQ(video->trimStart(), 0);
    EXPECT_EQ(video->trimEnd(), video->videoDurationSeconds());
    EXPECT_NEAR(video->frameRate(), 30, 0.01);
    context()->deleteObject(video);
  }
}

// A file with no readable tracks: the duration and trim end become 0, while the size and rate set
// beforehand must survive, because the track setters are skipped.
TEST_F(VideoDocumentStoreTest, AnUnreadableFileGivesZeroDurationAndKeepsTheTrackValues) {
  const fs::path corrupt = root_ / "corrupt.mov";
  fs::create_directories(root_);
  fnd::writeAtomically(corrupt, std::string("not a movie at all"));
  auto video = MirvokVideo::make(context());
  video->setNaturalWidthPx(1920);
  video->setFrameRate(24);
  store().applyMediaInfo(*av::Asset::make(fnd::URL::fileURL(corrupt)), *video, std::nullopt);
  EXPECT_EQ(video->videoDurationSeconds(), 0);
  EXPECT_EQ(video->trimEnd(), 0);
  EXPECT_EQ(video->naturalWidthPx(), 1920);
  EXPECT_EQ(video->frameRate(), 24);
  context()->deleteObject(video);
}

// A metadata item as a QuickTime file carries it: the identifier is key space and key joined by a
// slash, and the common key is derived from the key where there is one.
av::MetadataItem quickTimeItem(const std::string& key, const std::string& value) {
  av::MetadataItem item;
  item.setIdentifier(std::string(av::kMetadataKeySpaceQuickTimeMetadata) + "/" + key);
  item.value = value;
  item.commonKey = av::commonKeyForKey(key);
  return item;
}

// Checks who wins at each stage: the file's own date when nothing else is given, the caller's date
// over the file's, the caller's entries over the file's items, and last a text date when the asset
// has none.
TEST_F(VideoDocumentStoreTest, MetadataAndCaptureDatePrecedence) {
  av::test::ClipOptions tagged;
  tagged.metadata = {quickTimeItem("com.apple.quicktime.creationdate", "2023-05-01T10:20:30+02:00"),
                     quickTimeItem("com.apple.quicktime.description", "lake")};
  const auto asset = av::Asset::make(fnd::URL::fileURL(clip("tagged.mov", tagged)));
  // The expected date is parsed from the same text as the tag. It has no fractions, hence the
  // parser without them.
  const fnd::Date fileDate = *fnd::ISO8601DateFormatter(false).date("2023-05-01T10:20:30+02:00");

  const VideoMetadata plain = MirvokVideoCore::metadataDictionary(*asset, std::nullopt);
  EXPECT_EQ(std::get<std::string>(plain.at("mdta/com.apple.quicktime.description")), "lake");
  EXPECT_EQ(MirvokVideoCore::captureDate(*asset, plain), fileDate);

  // The gallery's library date wins over the file's own item, and extra entries win.
  const fnd::Date libraryDate(700000000);
  // The description repeats a key that the file also has, to show that the caller's value replaces
  // it; the other two keys are new.
  VideoMetadata extra{{"creationDate", libraryDate},
                      {"location.latitude", 59.3},
                      {"mdta/com.apple.quicktime.description", std::string("mine")}};
  auto video = MirvokVideo::make(context());
  store().applyMediaInfo(*asset, *video, extra);
  EXPECT_EQ(video->captureDate(), libraryDate);
  // Decoding the stored form shows that dates, numbers and text each come back with their own
  // type.
  const VideoMetadata stored = metadataFromStored(*video->metadata());
  EXPECT_EQ(std::get<fnd::Date>(stored.at("creationDate")), libraryDate);
  EXPECT_EQ(std::get<double>(stored.at("location.latitude")), 59.3);
  EXPECT_EQ(std::get<std::string>(stored.at("mdta/com.apple.quicktime.description")), "mine");
  context()->deleteObject(video);

  // A text date under the bare key parses with fractions first, then without.
  // (Our writer dates every movie it writes; FFmpeg's command line leaves this one undated.)
  const auto untagged = av::Asset::make(fnd::URL::fileURL(clipWithSound("untagged.mov")));
  // 10:20:30 at +02:00 is 08:20:30 UTC, which is 1682929230 s after 1970. "yesterday" fails both
  // parsers and gives no date.
  const struct {
    const char* text;
    std::optional<double> since1970;
  } dates[] = {{"2023-05-01T10:20:30.123+02:00", 1682929230.123},
               {"2023-05-01T10:20:30+02:00", 1682929230.0},
               {"yesterday", std::nullopt}};
  for (const auto& d : dates) {
    SCOPED_TRACE(d.text);
    // The bare key is passed directly, because metadataDictionary would file an item with a key
    // space under its full identifier.
    const auto date = MirvokVideoCore::captureDate(
        *untagged, {{"com.apple.quicktime.creationdate", std::string(d.text)}});
    ASSERT_EQ(date.has_value(), d.since1970.has_value());
    if (date) {
      EXPECT_NEAR(date->timeIntervalSince1970(), *d.since1970, 1e-3);
    }
  }
  EXPECT_FALSE(MirvokVideoCore::captureDate(*untagged, {}));
}

// Every row starts from a 1 s video and refreshes it from a longer or shorter file. A trim end at
// the old end, within 0.01 s of it, or at 0 moves to the new end; 0.8 is a user's choice and is
// lowered only when the file is shorter.
TEST_F(VideoDocumentStoreTest, RefreshMovesTheTrimEndAsTheDurationChanges) {
  const fs::path longer = clip("two.mov", {.frames = 60});  // 2 s
  const fs::path shorter = clip("half.mov", {.frames = 15});  // 0.5 s
  const struct {
    const char* name;
    double trimStart, trimEnd;
    fs::path file;
    double expectedStart, expectedEnd;
  } cases[] = {{"end followed", 0.2, 1.0, longer, 0.2, 2.0},
               {"end within 0.01 s followed", 0.2, 0.995, longer, 0.2, 2.0},
               {"never trimmed", 0.0, 0.0, longer, 0.0, 2.0},
               {"user trim kept", 0.1, 0.8, longer, 0.1, 0.8},
               {"user trim lowered", 0.1, 0.8, shorter, 0.1, 0.5},
               {"start reset", 0.6, 0.8, shorter, 0.0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto video = createLibraryVideo();  // 1 s
    ASSERT_TRUE(video);
    video->setTrimStart(c.trimStart);
    video->setTrimEnd(c.trimEnd);
    store().refreshMediaInfo(video, fnd::URL::fileURL(c.file));
    EXPECT_NEAR(video->trimStart(), c.expectedStart, 1e-9);
    EXPECT_NEAR(video->trimEnd(), c.expectedEnd, 0.02);
    // The refresh has saved its own changes, and nothing is left pending.
    EXPECT_FALSE(context()->hasChanges());
  }
}

// Playable source.

TEST_F(VideoDocumentStoreTest, AnImportedDocumentWithoutItsFileResolvesToNoneAtOnce) {
  auto video = importFile(clip("pick.mov"));
  ASSERT_TRUE(video);
  int calls = 0;
  std::optional<fnd::URL> got;
  // The completion runs before the call returns, so the counter can be checked on the next line
  // without waiting.
  store().resolvePlayableURL(video, [&](std::optional<fnd::URL> url) { ++calls, got = url; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got->path(), MirvokVideoCore::originalFileURL(*video)->string());

  fs::remove(*MirvokVideoCore::originalFileURL(*video));
  // Cleared so that the last check sees the second answer and not the URL left from the first.
  got.reset();
  store().resolvePlayableURL(video, [&](std::optional<fnd::URL> url) { ++calls, got = url; });
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(got);
}

// Puts an ordinary and a slow-motion movie into the photo library before each test, so that
// documents can refer to real library items.
class PlayableLibraryVideoTest : public VideoDocumentStoreTest {
 protected:
  void SetUp() override {
    VideoDocumentStoreTest::SetUp();
    writeMovie(importFolder_ / "clip.mov", 30, 30);
    // One second at a high frame rate, which the library hands out as slow motion, without a file
    // URL of its own.
    writeMovie(importFolder_ / "slow.mov", 120, 120);
    // The library assigns the identifiers, so they are looked up by file name afterwards.
    for (const ph::AssetRecord& r : ph::PhotoLibrary::shared()->state().allAssets())
      identifiers_[r.originalFilename] = r.localIdentifier;
  }
  // Unlike createLibraryVideo, this uses an identifier that resolvePlayableURL can find in the
  // library.
  std::shared_ptr<MirvokVideo> libraryVideo(const std::string& file) {
    auto asset = av::Asset::make(fnd::URL::fileURL(importFolder_ / file));
    return store().createFromPhotos(identifiers_.at(file), *asset, std::nullopt);
  }
  std::map<std::string, std::string> identifiers_;
};

TEST_F(PlayableLibraryVideoTest, AnOrdinaryLibraryVideoResolvesToItsOwnFileOnMain) {
  auto video = libraryVideo("clip.mov");
  ASSERT_TRUE(video);
  std::optional<fnd::URL> got;
  bool called = false;
  store().resolvePlayableURL(video, [&](std::optional<fnd::URL> url) { called = true, got = url; });
  // The answer must come through the main queue, which has not run yet.
  EXPECT_FALSE(called);
  ASSERT_TRUE(waitOnMain([&] { return called; }));
  ASSERT_TRUE(got);
  EXPECT_EQ(fs::path(got->path()).filename(), "clip.mov");
  // The document's folder stays empty: an ordinary video is played from the library's file and is
  // neither copied nor rendered.
  EXPECT_EQ(std::distance(fs::directory_iterator(*MirvokVideoCore::folderURL(*video)),
                          fs::directory_iterator()),
            0);
}

// Two requests are made before the main loop runs. The first starts the export and the second
// joins its waiting list, so one file answers both, in the order of asking.
TEST_F(PlayableLibraryVideoTest, ConcurrentSlowMotionRequestsRenderOnceAndAnswerInOrder) {
  auto video = libraryVideo("slow.mov");
  ASSERT_TRUE(video);
  const double recordedDuration = video->videoDurationSeconds();
  std::vector<std::pair<int, std::optional<fnd::URL>>> answers;
  std::vector<double> durationsSeen;
  for (int i = 0; i < 2; ++i)
    store().resolvePlayableURL(video, [&, i](std::optional<fnd::URL> url) {
      answers.emplace_back(i, url);
      // Noted inside the completion, to show that the record was refreshed before the callers were
      // told.
      durationsSeen.push_back(video->videoDurationSeconds());
    });
  ASSERT_TRUE(waitOnMain([&] { return answers.size() == 2; }));
  // Lets anything still queued run, so that a completion called twice would show in the size
  // checked next.
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].first, 0);
  EXPECT_EQ(answers[1].first, 1);
  ASSERT_TRUE(answers[0].second);
  EXPECT_EQ(answers[0].second, answers[1].second);
  const fs::path render = *MirvokVideoCore::sourceRenderURL(*video);
  EXPECT_EQ(answers[0].second->path(), render.string());
  // The temporary export was moved to its final name, not copied.
  EXPECT_FALSE(fs::exists(render.parent_path() / "source-render.tmp.mov"));
  // Both see the record refreshed from the slowed render, which lasts longer.
  EXPECT_GT(durationsSeen[0], recordedDuration + 0.5);
  EXPECT_EQ(durationsSeen[1], durationsSeen[0]);
  // The trim end stood at the old duration and therefore followed the new one.
  EXPECT_EQ(video->trimEnd(), video->videoDurationSeconds());

  // Later requests answer from the file at once.
  int later = 0;
  // The render now exists, so the answer is given inside the call and no waiting is needed.
  store().resolvePlayableURL(video, [&](std::optional<fnd::URL> url) {
    ++later;
    EXPECT_EQ(url->path(), render.string());
  });
  EXPECT_EQ(later, 1);
}

// A rendered copy is planted and the identifier changed to one the library does not know. The
// lookup comes before the check for the render, so the answer is none, given at once.
TEST_F(PlayableLibraryVideoTest, AVideoGoneFromTheLibraryResolvesToNoneEvenWithARender) {
  auto video = libraryVideo("clip.mov");
  ASSERT_TRUE(video);
  fnd::writeAtomically(*MirvokVideoCore::sourceRenderURL(*video), std::string("x"));
  video->setPhotosAssetLocalIdentifier("gone");
  int calls = 0;
  store().resolvePlayableURL(video, [&](std::optional<fnd::URL> url) {
    ++calls;
    EXPECT_FALSE(url);
  });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace mirvok
