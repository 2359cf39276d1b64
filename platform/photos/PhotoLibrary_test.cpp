/*
 * Exercises the photo library on real files: pictures, movies and stray files are written into an
 * import folder of the test's own, then read back through the index, the fetches and the
 * authorisation calls. The fixture resets the shared library first, so files written at the start
 * of a test are found without a call to rescan(). Digests of the folder taken before and after
 * show that indexing leaves the imported files alone. The authorisation tests store a status, or
 * prepare the prompt's answer, and check what each access level then reports.
 */
#include "platform/photos/PhotoLibrary.h"

#include <gtest/gtest.h>

#include "platform/foundation/Thread.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetMetadata.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotosTestSupport.h"

namespace ph {
namespace {

using test::Awaited;
using test::LibraryTest;
namespace fs = std::filesystem;

// Keyed by file name alone, so two assets of the same name in different folders would collapse
// into one entry; the tests give each file its own name.
std::map<std::string, AssetRecord> byName() {
  std::map<std::string, AssetRecord> out;
  for (const AssetRecord& r : PhotoLibrary::shared()->state().allAssets())
    out[r.originalFilename] = r;
  return out;
}

// Adds nothing to the fixture; the name only groups the index tests.
class IndexTest : public LibraryTest {};

TEST_F(IndexTest, ImportedFolderIndexedWithDatesPlacesAndTypes) {
  // Latitude and longitude are stored unsigned with a hemisphere letter, so S and W must turn 33.5
  // and 70.25 into -33.5 and -70.25.
  writePicture(importFolder_ / "dated.jpg",
               {{cg::kImagePropertyExifDictionary,
                 cg::PropertyDictionary{{"DateTimeOriginal", "2024:05:06 07:08:09"}}},
                {cg::kImagePropertyGPSDictionary, cg::PropertyDictionary{{"Latitude", 33.5},
                                                                         {"LatitudeRef", "S"},
                                                                         {"Longitude", 70.25},
                                                                         {"LongitudeRef", "W"},
                                                                         {"Altitude", 520.0},
                                                                         {"AltitudeRef", 0}}}},
               16, 9);
  const fs::path plain = writePicture(importFolder_ / "trip" / "plain.jpg", {}, 6, 4);
  // With no metadata, the file's modification time has to serve as the creation date. Moving it
  // 400 days back keeps it apart from the moment of the test, so a date taken from the clock would
  // fail.
  const auto fileTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(plain, fileTime);
  writeMovie(importFolder_ / "clip.mov", 45, 30,
             {movieItem("com.apple.quicktime.creationdate", "2023-07-08T09:10:11Z"),
              movieItem("com.apple.quicktime.location.ISO6709", "+59.3293+018.0686+012.500/")});
  // 24 frames at 120 per second last 0.2 s; the high rate is what should mark this movie as slow
  // motion, unlike the 30 per second of clip.mov.
  writeMovie(importFolder_ / "slow.mov", 24, 120);
  fnd::writeAtomically(importFolder_ / "broken.mov", std::string_view("no movie here"));
  // Sound without pictures is neither a photo nor a video: the picker never offers it.
  ASSERT_TRUE(av::test::ffmpeg("-f lavfi -i sine=duration=1 -c:a aac \"" +
                               (importFolder_ / "sound.mp4").string() + "\""));
  fnd::writeAtomically(importFolder_ / "notes.txt", std::string_view("text"));
  fnd::writeAtomically(importFolder_ / "broken.jpg", std::string_view("no picture here"));
  writePicture(importFolder_ / ".hidden.jpg");
  // Taken before the library first looks at the folder, so that any file it adds, changes or
  // removes there shows up in the comparison at the end.
  auto before = snapshot(importFolder_);

  grantAccess();
  auto assets = byName();
  // Nine files were written, but only dated.jpg, plain.jpg, clip.mov and slow.mov count. The two
  // broken files, the sound, the text and the hidden picture must leave no record. Stopping here
  // on failure keeps the at() calls below from throwing.
  ASSERT_EQ(assets.size(), 4u);
  const AssetRecord& dated = assets.at("dated.jpg");
  EXPECT_EQ(dated.mediaType, MediaType::image);
  EXPECT_EQ(dated.uniformTypeIdentifier, "public.jpeg");
  EXPECT_EQ(dated.pixelWidth, 16);
  EXPECT_EQ(dated.pixelHeight, 9);
  EXPECT_EQ(dated.creationDate, exifDate("2024:05:06 07:08:09"));
  ASSERT_TRUE(dated.location);
  EXPECT_NEAR(dated.location->latitude, -33.5, 1e-6);
  EXPECT_NEAR(dated.location->longitude, -70.25, 1e-6);
  EXPECT_NEAR(dated.location->altitude, 520, 1e-6);
  const AssetRecord& undated = assets.at("plain.jpg");
  EXPECT_EQ(undated.relativePath, "trip/plain.jpg");
  EXPECT_FALSE(undated.location);
  ASSERT_TRUE(undated.creationDate);
  EXPECT_NEAR(undated.creationDate->timeIntervalSinceReferenceDate(),
              fnd::FileManager::modificationDate(plain).timeIntervalSinceReferenceDate(), 1);
  const AssetRecord& clip = assets.at("clip.mov");
  EXPECT_EQ(clip.mediaType, MediaType::video);
  // 45 frames at 30 per second make 1.5 s.
  EXPECT_NEAR(clip.duration, 1.5, 1e-6);
  EXPECT_EQ(clip.pixelWidth, 64);
  EXPECT_EQ(clip.pixelHeight, 48);
  EXPECT_FALSE(clip.slowMotion);
  // 1688807411 is 2023-07-08 09:10:11 UTC in seconds since 1970, so the trailing Z has to be
  // honoured rather than read as local time.
  EXPECT_EQ(clip.creationDate, fnd::Date::fromTimeIntervalSince1970(1688807411));
  ASSERT_TRUE(clip.location);
  EXPECT_NEAR(clip.location->latitude, 59.3293, 1e-9);
  EXPECT_NEAR(clip.location->altitude, 12.5, 1e-9);
  const AssetRecord& slow = assets.at("slow.mov");
  EXPECT_TRUE(slow.slowMotion);
  EXPECT_NEAR(slow.duration, 0.2, 1e-6);
  EXPECT_NEAR(slow.frameRate, 120, 0.5);

  // Identifiers survive a restart; fetches answer by them.
  std::map<std::string, std::string> ids;
  // Kept apart from the records because the identifier of plain.jpg is needed after its record has
  // gone.
  for (auto& [name, r] : assets) ids[name] = r.localIdentifier;
  PhotoLibrary::resetSharedForTesting();
  fnd::UserDefaults::resetForTesting();
  for (auto& [name, r] : byName()) EXPECT_EQ(r.localIdentifier, ids[name]) << name;
  // Three identifiers give two results: the unknown one is skipped and does not fail the fetch.
  // The movie comes first, which fits both the order asked for and the creation dates.
  auto fetched = Asset::fetchAssets({ids["clip.mov"], "unknown/L0/001", ids["dated.jpg"]});
  ASSERT_EQ(fetched.count(), 2u);
  EXPECT_EQ(fetched.objectAtIndex(0)->mediaType(), MediaType::video);
  EXPECT_EQ(fetched.objectAtIndex(1)->creationDate(), dated.creationDate);

  // A rescan adds new files and forgets vanished ones.
  fs::remove(plain);
  writePicture(importFolder_ / "new.jpg");
  PhotoLibrary::shared()->rescan();
  // Replaces the map that dated, undated, clip and slow refer into, so those references must not
  // be used from here on; dated.jpg is looked up afresh below.
  assets = byName();
  EXPECT_EQ(assets.count("plain.jpg"), 0u);
  ASSERT_EQ(assets.count("new.jpg"), 1u);
  EXPECT_EQ(assets.at("dated.jpg").localIdentifier, ids["dated.jpg"]);
  EXPECT_TRUE(Asset::fetchAssets({ids["plain.jpg"]}).count() == 0);

  auto after = snapshot(importFolder_);
  // The test itself removed one file and added another. With those two taken out, names and
  // digests must match exactly.
  before.erase("trip/plain.jpg");
  after.erase("new.jpg");
  EXPECT_EQ(after, before);
}

TEST_F(IndexTest, StoredPathsThatLeaveTheirFolderAreRefused) {
  LibraryState& state = PhotoLibrary::shared()->state();
  AssetRecord r;
  r.origin = AssetOrigin::imported;
  // Two paths climb out with "..", one of them only after entering a folder, and one is absolute.
  // A doubled slash and an empty path are refused too, although neither climbs out.
  for (const char* path : {"../outside.jpg", "a/../../b.jpg", "/etc/passwd", "a//b.jpg", ""}) {
    r.relativePath = path;
    EXPECT_FALSE(state.fileOf(r)) << path;
  }
  // No such file was written: the path is built from the import folder and the relative path
  // without the file having to exist.
  r.relativePath = "a/b.jpg";
  EXPECT_EQ(state.fileOf(r), importFolder_ / "a" / "b.jpg");
}

TEST_F(IndexTest, FetchesFollowReadWriteAccess) {
  writePicture(importFolder_ / "one.jpg");
  // Read before the test sets any status, so the identifier is known even for the cases where
  // fetches return nothing.
  auto id = PhotoLibrary::shared()->state().allAssets().at(0).localIdentifier;
  struct Case {
    AuthorizationStatus status;
    size_t importedSeen;
  } cases[] = {{AuthorizationStatus::notDetermined, 0},
               {AuthorizationStatus::restricted, 0},
               {AuthorizationStatus::denied, 0},
               {AuthorizationStatus::authorized, 1},
               {AuthorizationStatus::limited, 0}};
  // The same library serves all five cases, so access must be judged at each fetch and not once
  // when the index is built. Only full authorisation shows the imported picture; limited access
  // does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite, c.status);
    EXPECT_EQ(Asset::fetchAssets({id}).count(), c.importedSeen);
  }
}

class AuthorizationTest : public LibraryTest {};

// Read-write access that is authorised or limited includes adding, so add-only reports authorised
// even where its own stored status is denied. It does not work the other way: add-only authorised
// leaves read-write denied.
TEST_F(AuthorizationTest, StatusPerAccessLevel) {
  using S = AuthorizationStatus;
  struct Case {
    S readWrite, addOnly;
    S expectReadWrite, expectAddOnly;
  } cases[] = {
      {S::notDetermined, S::notDetermined, S::notDetermined, S::notDetermined},
      {S::restricted, S::notDetermined, S::restricted, S::notDetermined},
      {S::denied, S::authorized, S::denied, S::authorized},
      {S::authorized, S::notDetermined, S::authorized, S::authorized},
      {S::limited, S::denied, S::limited, S::authorized},
      {S::notDetermined, S::denied, S::notDetermined, S::denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.readWrite) << "/" << int(c.addOnly));
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite, c.readWrite);
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::addOnly, c.addOnly);
    EXPECT_EQ(PhotoLibrary::authorizationStatus(AccessLevel::readWrite), c.expectReadWrite);
    EXPECT_EQ(PhotoLibrary::authorizationStatus(AccessLevel::addOnly), c.expectAddOnly);
  }
}

TEST_F(AuthorizationTest, RequestsAnsweredOnTheLibraryQueueAndKept) {
  using S = AuthorizationStatus;
  struct Answer {
    S status;
    bool onMain;
  };
  // The callback writes to a local through a reference, so the wait must come before the return.
  // The thread is noted inside the callback, the only place where it tells which queue delivered
  // the answer.
  auto request = [](AccessLevel level) {
    Awaited<Answer> answer;
    PhotoLibrary::requestAuthorization(level, [&](S s) {
      answer.set({s, fnd::Thread::isMainThread()});
    });
    return answer.wait();
  };
  struct Case {
    AccessLevel level;
    S answer, expected;
  } cases[] = {
      {AccessLevel::readWrite, S::limited, S::limited},
      {AccessLevel::readWrite, S::denied, S::denied},
      {AccessLevel::readWrite, S::authorized, S::authorized},
      {AccessLevel::addOnly, S::limited, S::authorized},
      {AccessLevel::addOnly, S::denied, S::denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.level) << " answered " << int(c.answer));
    // Both levels are cleared, since a kept answer would stop the prompt from being asked. Without
    // this, read-write authorised in the third case would make add-only report authorised in the
    // fifth, where denied is expected.
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite, S::notDetermined);
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::addOnly, S::notDetermined);
    PhotoLibrary::setAuthorizationAnswerForTesting(c.answer);
    const Answer first = request(c.level);
    EXPECT_EQ(first.status, c.expected);
    EXPECT_FALSE(first.onMain);
    // Asked again, the kept answer comes back whatever the prompt would say now.
    PhotoLibrary::setAuthorizationAnswerForTesting(S::restricted);
    // No case expects restricted, so a second prompt could not pass unnoticed.
    EXPECT_EQ(request(c.level).status, c.expected);
    // The setting outlives the process.
    fnd::UserDefaults::resetForTesting();
    EXPECT_EQ(PhotoLibrary::authorizationStatus(c.level), c.expected);
  }
}

}  // namespace
}  // namespace ph
