/*
 * Runs the album writer against a test photo library under different access states and injected
 * failures, then checks the library's content, the reported error and the temporary folder.
 * Completions arrive on the main queue, so the tests run the main loop until the answer is there;
 * merely blocking would keep the completion from running. Tests that save make their own writer,
 * so no album is carried over from the shared one. The last test covers the out-of-storage check
 * by itself, without a library.
 */
#include "export/CustomPhotoAlbum.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/ChangeRequests.h"
#include "platform/photos/PhotosTestSupport.h"

namespace mirvok {
namespace {

using ph::AuthorizationStatus;

// done is kept apart from success, so a save that failed can be told from one that has not
// answered.
struct Outcome {
  bool done = false;
  bool success = false;
  CustomPhotoAlbum::ErrorRef error;
};

class CustomPhotoAlbumTest : public ph::test::LibraryTest {
 protected:
  // The base class sets up the library before access is granted to it. The date preference is set
  // each time because one test turns it on.
  void SetUp() override {
    LibraryTest::SetUp();
    grantAccess();
    fnd::UserDefaults::standard()->set("preserveDateCaptured", false);
  }

  static std::shared_ptr<const ui::Image> picture() {
    return ui::Image::make(*cg::test::gradient(12, 8));
  }

  // Turns the asynchronous save into a plain call. The callback refers to locals, which are still
  // alive because the loop runs here until the answer comes or the time bound fails the test.
  Outcome save(CustomPhotoAlbum& album, std::optional<cg::PropertyDictionary> metadata = {}) {
    Outcome out;
    bool returned = false;
    album.save(picture(), std::move(metadata), "Edited with Mirvok app",
               [&](bool success, CustomPhotoAlbum::ErrorRef error) {
                 EXPECT_TRUE(returned);  // never from inside save
                 out = {true, success, std::move(error)};
               });
    // Set only once save() has returned, so a completion called from inside it would still see
    // false and fail the expectation.
    returned = true;
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return out.done; }, fnd::test::kWaitBound));
    return out;
  }

  // Albums of any title, so a stray second album shows up in the count.
  static ph::FetchResult<ph::AssetCollection> albums() {
    return ph::AssetCollection::fetchAssetCollections(ph::AssetCollectionType::album,
                                                      ph::AssetCollectionSubtype::any);
  }

  // Counts only files with the ending the writer gives its temporary JPEGs; other files in the
  // folder do not matter.
  static size_t exportFilesLeft() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fnd::Container::tmp()))
      if (entry.path().filename().string().ends_with("-mirvok-export.jpg")) ++count;
    return count;
  }
};

TEST_F(CustomPhotoAlbumTest, AccessStates) {
  const struct {
    AuthorizationStatus status;
    bool saves;
  } cases[] = {{AuthorizationStatus::notDetermined, false},
               {AuthorizationStatus::restricted, false},
               {AuthorizationStatus::denied, false},
               {AuthorizationStatus::limited, true},
               {AuthorizationStatus::authorized, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite, c.status);
    // Taken before the writer exists, so a refused save has to leave the library folder as it was,
    // with neither an album nor a photo added.
    const auto before = snapshot(libraryFolder_);
    // A new writer for each state, so its first album lookup also runs under that access.
    const auto out = save(*CustomPhotoAlbum::make());
    EXPECT_EQ(out.success, c.saves);
    if (!c.saves) {
      // The cast tells the writer's own refusal from an error passed on by the library.
      const auto* refused = dynamic_cast<const CustomPhotoAlbumError*>(out.error.get());
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->saveError(), CustomPhotoAlbumError::SaveError::authNotGranted);
      EXPECT_EQ(snapshot(libraryFolder_), before);
    }
  }
}

TEST_F(CustomPhotoAlbumTest, FirstExportMakesTheAlbumAndLaterOnesReuseIt) {
  auto writer = CustomPhotoAlbum::make();
  // Nothing has been saved yet, and making a writer does not create the album.
  EXPECT_FALSE(writer->assetCollection());
  ASSERT_TRUE(save(*writer).success);
  ASSERT_TRUE(save(*writer).success);
  const auto all = albums();
  ASSERT_EQ(all.count(), 1u);
  EXPECT_EQ(all.firstObject()->localizedTitle(), "MIRVOK");
  // Both photos must be in the single album, not just in the library.
  EXPECT_EQ(ph::Asset::fetchAssets(*all.firstObject()).count(), 2u);
  EXPECT_EQ(exportFilesLeft(), 0u);
}

TEST_F(CustomPhotoAlbumTest, TwoSavesAtOnceMakeOneAlbum) {
  auto writer = CustomPhotoAlbum::make();
  int done = 0;
  // Both saves are queued before the main loop runs. The counter adds only successes, so one
  // failed save keeps it below 2 and the wait runs out.
  for (int i = 0; i < 2; ++i)
    writer->save(picture(), std::nullopt, std::nullopt, [&](bool ok, auto) { done += ok; });
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return done == 2; }, fnd::test::kWaitBound));
  EXPECT_EQ(albums().count(), 1u);
}

TEST_F(CustomPhotoAlbumTest, TheUsersOwnAlbumIsFoundByItsExactTitle) {
  // Two titles that differ only in case. The count must stay at 2 after the save, with the photo
  // in the album titled in capitals.
  ph::test::performChangesAndWait([] {
    ph::AssetCollectionChangeRequest::creationRequestForAssetCollection("Mirvok");
    ph::AssetCollectionChangeRequest::creationRequestForAssetCollection("MIRVOK");
  });
  auto writer = CustomPhotoAlbum::make();
  // Found by the constructor already, before any save.
  ASSERT_TRUE(writer->assetCollection());
  ASSERT_TRUE(save(*writer).success);
  EXPECT_EQ(albums().count(), 2u);
  EXPECT_EQ(ph::Asset::fetchAssets(*CustomPhotoAlbum::fetchAlbum()).count(), 1u);
}

TEST_F(CustomPhotoAlbumTest, AFailedAlbumCreationIsReported) {
  // There is no album yet, so the first change, and the one this failure hits, is the album's
  // creation.
  ph::PhotoLibrary::shared()->injectFailureForTesting(
      ph::PhotoLibrary::Failure::operationInterrupted);
  const auto out = save(*CustomPhotoAlbum::make());
  EXPECT_FALSE(out.success);
  ASSERT_TRUE(out.error);
  // The library's own code reaches the completion unchanged, not replaced by one of the writer's
  // cases.
  EXPECT_EQ(out.error->code(), 3301);
  EXPECT_EQ(albums().count(), 0u);
  // The writer gives up before it encodes the picture, so no temporary file was made.
  EXPECT_EQ(exportFilesLeft(), 0u);
}

TEST_F(CustomPhotoAlbumTest, DateRule) {
  // A capture date in 2020, far enough from the present to tell the two rules apart.
  const cg::PropertyDictionary shot{
      {cg::kImagePropertyExifDictionary,
       cg::PropertyDictionary{{cg::kImagePropertyExifDateTimeOriginal, "2020:01:02 03:04:05"}}}};
  const double start = fnd::Date::now().timeIntervalSinceReferenceDate();
  auto writer = CustomPhotoAlbum::make();
  // Both saves use the same writer and metadata; only the preference changes between them, so a
  // difference in dates comes from it.
  ASSERT_TRUE(save(*writer, shot).success);
  fnd::UserDefaults::standard()->set("preserveDateCaptured", true);
  ASSERT_TRUE(save(*writer, shot).success);
  const auto members = ph::Asset::fetchAssets(*CustomPhotoAlbum::fetchAlbum());
  ASSERT_EQ(members.count(), 2u);
  const auto exported = members.objectAtIndex(0)->creationDate();
  const auto kept = members.objectAtIndex(1)->creationDate();
  ASSERT_TRUE(exported && kept);
  // One second of slack below the start time. The kept date must lie more than 86400 * 365 =
  // 31,536,000 seconds, or 365 days, before it.
  EXPECT_GE(exported->timeIntervalSinceReferenceDate(), start - 1);
  EXPECT_LT(kept->timeIntervalSinceReferenceDate(), start - 86400 * 365);
}

TEST_F(CustomPhotoAlbumTest, RefusedPhotosLeaveNoFileAndTellAFullDevice) {
  const struct {
    ph::PhotoLibrary::Failure failure;
    bool outOfStorage;
  } cases[] = {{ph::PhotoLibrary::Failure::notEnoughSpace, true},
               {ph::PhotoLibrary::Failure::diskFull, true},
               {ph::PhotoLibrary::Failure::invalid, false}};
  auto writer = CustomPhotoAlbum::make();
  ASSERT_TRUE(save(*writer).success);  // the album exists: the failure hits the photo
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    // Injected anew in each round, just before the save it is meant to hit.
    ph::PhotoLibrary::shared()->injectFailureForTesting(c.failure);
    const auto out = save(*writer);
    EXPECT_FALSE(out.success);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(isOutOfStorageError(out.error.get()), c.outOfStorage);
    EXPECT_EQ(exportFilesLeft(), 0u);
  }
  // Still just the photo saved before the loop: none of the three refused ones got in.
  EXPECT_EQ(ph::Asset::fetchAssets(*CustomPhotoAlbum::fetchAlbum()).count(), 1u);
}

TEST_F(CustomPhotoAlbumTest, ANonBitmapPictureIsNoJPEG) {
  Outcome out;
  // The writer is a temporary, gone from this scope once the statement ends; the queued block
  // keeps it alive until the save is done. The null picture yields no JPEG data.
  CustomPhotoAlbum::make()->save(nullptr, std::nullopt, std::nullopt, [&](bool ok, auto error) {
    out = {true, ok, error};
  });
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return out.done; }, fnd::test::kWaitBound));
  const auto* refused = dynamic_cast<const CustomPhotoAlbumError*>(out.error.get());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->saveError(), CustomPhotoAlbumError::SaveError::jpegEncodeFailed);
}

TEST(OutOfStorage, WalksTheUnderlyingErrors) {
  // POSIX code 28 means no space left on the device. It sits two levels below the top error, under
  // one from an unrelated domain, so the check has to follow the whole chain.
  const auto posix = std::make_shared<fnd::Error>(fnd::kPOSIXErrorDomain, 28, "full");
  const auto middle = std::make_shared<fnd::Error>("Other", 1, "wrapped", posix);
  const fnd::Error top(fnd::kCocoaErrorDomain, 512, "write", middle);
  EXPECT_TRUE(isOutOfStorageError(&top));
  EXPECT_FALSE(isOutOfStorageError(nullptr));
  // A Cocoa error with another code and nothing beneath it must not count as a full device.
  const fnd::Error cocoa(fnd::kCocoaErrorDomain, 4, "other");
  EXPECT_FALSE(isOutOfStorageError(&cocoa));
  // Code 3305 in the Photos domain counts by itself, without an underlying error.
  const fnd::Error photos(ph::kPhotosErrorDomain, 3305, "library full");
  EXPECT_TRUE(isOutOfStorageError(&photos));
}

}  // namespace
}  // namespace mirvok
