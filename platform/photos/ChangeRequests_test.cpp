/*
 * Runs change blocks through the library and checks what it holds afterwards: new assets with
 * their dates, names and files, albums with their members, and an unchanged library when a change
 * fails. Where a test needs the new asset, it takes the identifier from the placeholder inside the
 * block and fetches by it after performChangesAndWait has returned, so placeholder and finished
 * asset must share it. SetUp grants access, which the access test overrides for each case.
 * Failures come from bad input or from injectFailureForTesting, which applies to the next change.
 */
#include "platform/photos/ChangeRequests.h"

#include <gtest/gtest.h>

#include "platform/photos/AssetCollection.h"
#include "platform/photos/AssetMetadata.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotosTestSupport.h"

namespace ph {
namespace {

using test::ChangeOutcome;
using test::LibraryTest;
using test::performChangesAndWait;
namespace fs = std::filesystem;

class ChangeRequestTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    grantAccess();
  }

  // firstObject() gives null for an empty result, so an unknown identifier comes back as null.
  std::shared_ptr<const Asset> fetchOne(const std::string& id) {
    return Asset::fetchAssets({id}).firstObject();
  }

  // Counts the state's assets directly, without going through a fetch.
  size_t assetCount() { return PhotoLibrary::shared()->state().allAssets().size(); }
};

TEST_F(ChangeRequestTest, ImageFromDataWithDateNameAndType) {
  std::string id;
  const fnd::Date date(700000000);
  auto outcome = performChangesAndWait([&] {
    auto request = AssetCreationRequest::forAsset();
    AssetResourceCreationOptions options;
    options.originalFilename = "edit-mirvok-app.jpg";
    options.uniformTypeIdentifier = "public.jpeg";
    request->addResource(AssetResourceType::photo, pictureData(), options);
    request->setCreationDate(date);
    // The placeholder has its identifier while the asset is still pending, so it can be carried
    // out of the block.
    id = request->placeholderForCreatedAsset()->localIdentifier();
  });
  ASSERT_TRUE(outcome.success) << outcome.error->what();
  auto asset = fetchOne(id);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->mediaType(), MediaType::image);
  EXPECT_EQ(asset->creationDate(), date);
  EXPECT_EQ(asset->pixelWidth(), 10);
  auto resources = AssetResource::assetResources(*asset);
  ASSERT_EQ(resources.size(), 1u);
  EXPECT_EQ(resources[0].type, AssetResourceType::photo);
  EXPECT_EQ(resources[0].originalFilename, "edit-mirvok-app.jpg");
  EXPECT_EQ(resources[0].uniformTypeIdentifier, "public.jpeg");
  // Without a date set, the picture's own original date is taken.
  outcome = performChangesAndWait([&] {
    auto request = AssetCreationRequest::forAsset();
    request->addResource(
        AssetResourceType::photo,
        pictureData({{cg::kImagePropertyExifDictionary,
                      cg::PropertyDictionary{{"DateTimeOriginal", "2020:01:02 03:04:05"}}}}));
    id = request->placeholderForCreatedAsset()->localIdentifier();
  });
  ASSERT_TRUE(outcome.success);
  EXPECT_EQ(fetchOne(id)->creationDate(), exifDate("2020:01:02 03:04:05"));
}

TEST_F(ChangeRequestTest, FilesMovedOnlyFromTheAppContainer) {
  // All three files ask to be moved, but only this one lies inside the container and is expected
  // to vanish.
  const fs::path inContainer = writePicture(fnd::Container::tmp() / "export.jpg");
  const fs::path outside = writePicture(root_ / "elsewhere" / "photo.jpg");
  const fs::path imported = writePicture(importFolder_ / "kept.jpg");
  // The rescan lets the library take in kept.jpg as an imported picture before the same file
  // serves as a source; the snapshot then fixes the state the change must leave alone.
  PhotoLibrary::shared()->rescan();
  const auto importedBefore = snapshot(importFolder_);
  std::vector<std::string> ids;
  auto outcome = performChangesAndWait([&] {
    for (const fs::path& file : {inContainer, outside, imported}) {
      auto request = AssetCreationRequest::forAsset();
      AssetResourceCreationOptions options;
      options.shouldMoveFile = true;
      request->addResource(AssetResourceType::photo, file, options);
      // ids follows the order of the file list: ids[1] belongs to the picture outside the
      // container.
      ids.push_back(request->placeholderForCreatedAsset()->localIdentifier());
    }
  });
  ASSERT_TRUE(outcome.success) << outcome.error->what();
  EXPECT_FALSE(fs::exists(inContainer));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_EQ(snapshot(importFolder_), importedBefore);
  for (const std::string& id : ids) {
    auto asset = fetchOne(id);
    ASSERT_TRUE(asset);
    auto file = PhotoLibrary::shared()->state().fileOf(asset->record());
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::exists(*file));
    // rfind with position 0 can match only at the start, so this asks whether the path begins with
    // the library folder. Even the imported picture gets its own copy there.
    EXPECT_TRUE(file->string().rfind(libraryFolder_.string(), 0) == 0);
  }
  // No originalFilename was given, so the source file's name is used.
  EXPECT_EQ(AssetResource::assetResources(*fetchOne(ids[1]))[0].originalFilename, "photo.jpg");
}

TEST_F(ChangeRequestTest, VideoWithCreationDate) {
  // 60 frames at 30 a second last 2 s, the duration expected below.
  const fs::path clip = writeMovie(root_ / "clip.mov", 60, 30);
  const fnd::Date date(720000000);
  std::string id;
  auto outcome = performChangesAndWait([&] {
    auto request = AssetChangeRequest::creationRequestForAssetFromVideo(clip);
    request->setCreationDate(date);
    id = request->placeholderForCreatedAsset()->localIdentifier();
  });
  ASSERT_TRUE(outcome.success) << outcome.error->what();
  auto asset = fetchOne(id);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->mediaType(), MediaType::video);
  EXPECT_EQ(asset->creationDate(), date);
  EXPECT_NEAR(asset->duration(), 2.0, 1e-6);
  // The request names no type, so the library has to work it out for the .mov file.
  EXPECT_EQ(AssetResource::assetResources(*asset)[0].uniformTypeIdentifier,
            "com.apple.quicktime-movie");
  // The plain creation request leaves shouldMoveFile false, so the clip stays where it was.
  EXPECT_TRUE(fs::exists(clip));
}

TEST_F(ChangeRequestTest, AlbumCreatedFoundAndFilled) {
  // Looks an album up by title, then changes it or creates it. It must be called inside a block,
  // since both kinds of request need a transaction.
  auto findOrCreate = [](const std::string& title) {
    auto found = AssetCollection::fetchAssetCollections(
                     AssetCollectionType::album, AssetCollectionSubtype::any,
                     FetchOptions::withPredicate("title = %@", {title}))
                     .firstObject();
    if (found) return AssetCollectionChangeRequest::changeRequest(*found);
    return AssetCollectionChangeRequest::creationRequestForAssetCollection(title);
  };
  std::string first, second;
  auto outcome = performChangesAndWait([&] {
    auto a = AssetCreationRequest::forAsset();
    a->addResource(AssetResourceType::photo, pictureData());
    findOrCreate("MIRVOK")->addAssets({a->placeholderForCreatedAsset()});
    auto b = AssetCreationRequest::forAsset();
    b->addResource(AssetResourceType::photo, pictureData());
    // The block sees the album it has just made, so a second lookup makes no second one.
    findOrCreate("MIRVOK")->addAssets({b->placeholderForCreatedAsset()});
    first = a->placeholderForCreatedAsset()->localIdentifier();
    second = b->placeholderForCreatedAsset()->localIdentifier();
  });
  ASSERT_TRUE(outcome.success) << outcome.error->what();
  outcome = performChangesAndWait([&] {
    // This asset is already a member. Adding it again must neither double it nor change the order,
    // hence the two members checked below.
    auto existing = Asset::fetchAssets({first}).firstObject();
    findOrCreate("MIRVOK")->addAssets({existing});
    // A title that differs only in case makes a separate album, so the search by title still finds
    // one while the total is 2.
    AssetCollectionChangeRequest::creationRequestForAssetCollection("Mirvok");
    // The title exists but the identifier does not, and changeRequest goes by the identifier.
    EXPECT_EQ(AssetCollectionChangeRequest::changeRequest(
                  *AssetCollection::make({"0000/L0/040", "MIRVOK"})),
              nullptr);
  });
  ASSERT_TRUE(outcome.success);
  auto albums = AssetCollection::fetchAssetCollections(
      AssetCollectionType::album, AssetCollectionSubtype::any,
      FetchOptions::withPredicate("title = %@", {"MIRVOK"}));
  ASSERT_EQ(albums.count(), 1u);
  EXPECT_EQ(albums.firstObject()->localizedTitle(), "MIRVOK");
  auto members = Asset::fetchAssets(*albums.firstObject());
  ASSERT_EQ(members.count(), 2u);
  EXPECT_EQ(members.objectAtIndex(0)->localIdentifier(), first);
  EXPECT_EQ(members.objectAtIndex(1)->localIdentifier(), second);
  EXPECT_EQ(AssetCollection::fetchAssetCollections(AssetCollectionType::album,
                                                   AssetCollectionSubtype::any)
                .count(),
            2u);
  EXPECT_THROW(AssetCollection::fetchAssetCollections(
                   AssetCollectionType::album, AssetCollectionSubtype::any,
                   FetchOptions::withPredicate("title CONTAINS %@", {"M"})),
               fnd::Error);
}

TEST_F(ChangeRequestTest, FailuresLeaveTheLibraryAsItWas) {
  // It lies in the container, so a successful move would take it away. The cases share this one
  // file, and each checks that it is still there.
  const fs::path source = writePicture(fnd::Container::tmp() / "moved.jpg");
  // A case has either an injected failure or a badInput that runs as the last step of the block,
  // not both.
  struct Case {
    const char* name;
    std::optional<PhotoLibrary::Failure> failure;
    std::function<void()> badInput;
    const char* domain;
    int64_t code;
  } cases[] = {
      {"interrupted", PhotoLibrary::Failure::operationInterrupted, nullptr, kPhotosErrorDomain,
       3301},
      {"invalid", PhotoLibrary::Failure::invalid, nullptr, kPhotosErrorDomain, -1},
      {"library full", PhotoLibrary::Failure::notEnoughSpace, nullptr, kPhotosErrorDomain, 3305},
      {"disk full", PhotoLibrary::Failure::diskFull, nullptr, fnd::kCocoaErrorDomain, 640},
      {"not a picture", std::nullopt,
       [] {
         AssetCreationRequest::forAsset()->addResource(AssetResourceType::photo,
                                                       fnd::dataFromString("text"));
       },
       kPhotosErrorDomain, 3302},
      {"missing file", std::nullopt,
       [&] { AssetChangeRequest::creationRequestForAssetFromImage(root_ / "absent.jpg"); },
       kPhotosErrorDomain, 3303},
      {"not a movie", std::nullopt,
       [&] {
         // The file exists, so the failure comes from its contents and has another code than the
         // missing file's 3303.
         const fs::path fake = root_ / "fake.mov";
         fnd::writeAtomically(fake, std::string_view("no movie"));
         AssetChangeRequest::creationRequestForAssetFromVideo(fake);
       },
       kPhotosErrorDomain, 3302},
      {"two resources", std::nullopt,
       [] {
         // Each picture is valid on its own; a second photo resource for the same asset is what
         // gets refused.
         auto r = AssetCreationRequest::forAsset();
         r->addResource(AssetResourceType::photo, pictureData());
         r->addResource(AssetResourceType::photo, pictureData());
       },
       kPhotosErrorDomain, 3302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = snapshot(libraryFolder_ / "Originals");
    const size_t count = assetCount();
    // Injected just before the change it is meant for, because the next change uses it up.
    if (c.failure) PhotoLibrary::shared()->injectFailureForTesting(*c.failure);
    auto outcome = performChangesAndWait([&] {
      // An album, a picture from data and a file to move come before the bad input. They are
      // valid, so a failed change has real work that must not show afterwards.
      AssetCollectionChangeRequest::creationRequestForAssetCollection("MIRVOK");
      auto data = AssetCreationRequest::forAsset();
      data->addResource(AssetResourceType::photo, pictureData());
      AssetResourceCreationOptions move;
      move.shouldMoveFile = true;
      AssetCreationRequest::forAsset()->addResource(AssetResourceType::photo, source, move);
      if (c.badInput) c.badInput();
    });
    EXPECT_FALSE(outcome.success);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), c.domain);
    EXPECT_EQ(outcome.error->code(), c.code);
    // Compares the files themselves, as a copied original could be left behind even though no
    // asset lists it.
    EXPECT_EQ(snapshot(libraryFolder_ / "Originals"), before);
    EXPECT_EQ(assetCount(), count);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(AssetCollection::fetchAssetCollections(AssetCollectionType::album,
                                                     AssetCollectionSubtype::any)
                  .count(),
              0u);
  }
  // A full disk reads as one anywhere along the chain.
  PhotoLibrary::shared()->injectFailureForTesting(PhotoLibrary::Failure::diskFull);
  auto outcome =
      performChangesAndWait([&] { AssetChangeRequest::creationRequestForAssetFromImage(source); });
  ASSERT_TRUE(outcome.error);
  // The outer error is Cocoa 640, as in the table above, so the POSIX error must be found further
  // down the chain.
  EXPECT_TRUE(outcome.error->chainContains(fnd::kPOSIXErrorDomain, 28));
  EXPECT_TRUE(outcome.error->chainContains(fnd::kCocoaErrorDomain, 640));
  // The injected failure is spent: the next change goes through.
  EXPECT_TRUE(performChangesAndWait([&] {
                AssetChangeRequest::creationRequestForAssetFromImage(source);
              }).success);
}

TEST_F(ChangeRequestTest, AccessAndPlaceOfChangeRequests) {
  // No block is running here, so there is no transaction to record the request in.
  EXPECT_THROW(AssetCreationRequest::forAsset(), fnd::Error);
  EXPECT_THROW(AssetCollectionChangeRequest::creationRequestForAssetCollection("MIRVOK"),
               fnd::Error);
  using S = AuthorizationStatus;
  // Adding an asset passes with addOnly access alone, but an album needs readWrite:
  // denied/authorized succeeds without one and gives 3311 with one. Limited readWrite is enough
  // for both, even with addOnly undetermined. Access undetermined at both levels fails like
  // denied, while restricted has its own code, 3310.
  struct Case {
    S readWrite, addOnly;
    bool album;
    int64_t code;  // 0: allowed
  } cases[] = {
      {S::denied, S::denied, false, 3311},     {S::restricted, S::restricted, false, 3310},
      {S::denied, S::authorized, false, 0},    {S::denied, S::authorized, true, 3311},
      {S::limited, S::notDetermined, true, 0}, {S::notDetermined, S::notDetermined, false, 3311},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.readWrite) << "/" << int(c.addOnly) << " album " << c.album);
    // Both levels are set for each case, as values from the case before, or the grant in SetUp,
    // would otherwise carry over.
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite, c.readWrite);
    PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::addOnly, c.addOnly);
    auto outcome = performChangesAndWait([&] {
      AssetCreationRequest::forAsset()->addResource(AssetResourceType::photo, pictureData());
      if (c.album) AssetCollectionChangeRequest::creationRequestForAssetCollection("MIRVOK");
    });
    EXPECT_EQ(outcome.success, c.code == 0);
    if (c.code) {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->code(), c.code);
    }
  }
}

TEST_F(ChangeRequestTest, ChangesRunOneAtATimeInOrder) {
  std::vector<int> order;
  std::mutex mutex;
  test::Awaited<bool> last;
  // i is captured by value, since the loop has moved on by the time a block runs; the other locals
  // are captured by reference.
  for (int i = 0; i < 8; ++i)
    PhotoLibrary::shared()->performChanges(
        [&, i] {
          std::lock_guard lock(mutex);
          order.push_back(i);
        },
        [&, i](bool, ErrorRef) {
          if (i == 7) last.set(true);
        });
  // The blocks refer to this test's locals, so it must not return before the change queued last
  // has completed. By then the earlier ones should have run too, and order can be read without the
  // lock.
  last.wait();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace ph
