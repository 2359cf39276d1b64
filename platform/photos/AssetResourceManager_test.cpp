/*
 * Checks that an asset resource's bytes arrive whole, from a local file or after a simulated cloud
 * download, and how a request ends when it is refused or cancelled. Each test starts a Fetch,
 * whose handlers collect chunks, progress and the end under one mutex, then waits on it before
 * comparing. The download tests install a manual clock before the request starts, so progress
 * moves with advance() and not with real time.
 */
#include "platform/photos/AssetResourceManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotosTestSupport.h"

namespace ph {
namespace {

using test::Awaited;
using test::LibraryTest;
namespace fs = std::filesystem;

// One data request's chunks, progress and end.
struct Fetch {
  test::Watch watch;
  fnd::Data bytes;
  size_t chunks = 0;
  std::vector<double> progress;
  bool ended = false;
  ErrorRef error;

  // The handlers capture this, so a Fetch must stay alive until its request has ended.
  RequestID start(const AssetResource& resource, bool network) {
    AssetResourceRequestOptions options;
    options.networkAccessAllowed = network;
    options.progressHandler = [this](double f) {
      {
        std::lock_guard lock(watch.mutex());
        progress.push_back(f);
      }
      watch.poke();
    };
    return AssetResourceManager::defaultManager()->requestData(
        resource, options,
        [this](const fnd::Data& chunk) {
          // Chunks do not poke the watch, since neither wait below depends on them.
          std::lock_guard lock(watch.mutex());
          bytes.insert(bytes.end(), chunk.begin(), chunk.end());
          ++chunks;
        },
        [this](ErrorRef e) {
          {
            std::lock_guard lock(watch.mutex());
            ended = true;
            error = std::move(e);
          }
          watch.poke();
        });
  }
  bool waitEnded() {
    return watch.waitUntil([&] { return ended; });
  }
  bool waitProgress(double at) {
    return watch.waitUntil([&] { return !progress.empty() && progress.back() >= at; });
  }
};

class ResourceDataTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    grantAccess();
    // The picture is written before allAssets is read, because at(0) needs an asset to be there.
    file_ = writePicture(importFolder_ / "big.jpg", {}, 900, 700);
    asset_ = Asset::make(PhotoLibrary::shared()->state().allAssets().at(0));
    resource_ = AssetResource::assetResources(*asset_).at(0);
  }
  // Reads the record from the index afresh, as asset_ was made in SetUp, before a test changes the
  // cloud mark. The asset must be in the index, since the lookup is dereferenced directly.
  bool isCloudOnly() {
    return PhotoLibrary::shared()
        ->state()
        .index()
        .asset(asset_->localIdentifier())
        ->cloudDownloadSeconds.has_value();
  }

  fs::path file_;
  std::shared_ptr<const Asset> asset_;
  AssetResource resource_;
};

TEST_F(ResourceDataTest, LocalFileComesInChunks) {
  Fetch fetch;
  fetch.start(resource_, false);
  ASSERT_TRUE(fetch.waitEnded());
  EXPECT_EQ(fetch.error, nullptr);
  EXPECT_EQ(fetch.bytes, fnd::readData(file_));
  // The size divided by 2^18 (262144) and rounded up: 300000 bytes give (300000 + 262143) >> 18 =
  // 2 chunks.
  EXPECT_EQ(fetch.chunks, (fetch.bytes.size() + (1 << 18) - 1) >> 18);
  EXPECT_TRUE(fetch.progress.empty());
}

TEST_F(ResourceDataTest, CloudOnlyOriginalNeedsTheNetworkThenDownloadsOnTheClock) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  PhotoLibrary::shared()->markCloudOnlyForTesting(asset_->localIdentifier(), 1.0);

  Fetch offline;
  offline.start(resource_, false);
  ASSERT_TRUE(offline.waitEnded());
  ASSERT_TRUE(offline.error);
  EXPECT_EQ(offline.error->code(), int64_t(PhotosErrorCode::networkAccessRequired));
  EXPECT_TRUE(offline.bytes.empty());

  Fetch online;
  online.start(resource_, true);
  clock->advance(0.5);
  ASSERT_TRUE(online.waitProgress(0.5));
  {
    // The request is still running here, so the fields are read under the lock.
    std::lock_guard lock(online.watch.mutex());
    EXPECT_FALSE(online.ended);
    EXPECT_TRUE(online.bytes.empty());
  }
  clock->advance(0.5);
  ASSERT_TRUE(online.waitEnded());
  EXPECT_EQ(online.error, nullptr);
  EXPECT_EQ(online.progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(online.progress.begin(), online.progress.end()));
  EXPECT_EQ(online.bytes, fnd::readData(file_));
  EXPECT_FALSE(isCloudOnly());
}

TEST_F(ResourceDataTest, DownloadCancelledMidway) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  PhotoLibrary::shared()->markCloudOnlyForTesting(asset_->localIdentifier(), 2.0);
  Fetch fetch;
  const RequestID id = fetch.start(resource_, true);
  // 0.6 s of a 2 s download is a progress of 0.3.
  clock->advance(0.6);
  ASSERT_TRUE(fetch.waitProgress(0.3));
  AssetResourceManager::defaultManager()->cancelDataRequest(id);
  ASSERT_TRUE(fetch.waitEnded());
  ASSERT_TRUE(fetch.error);
  EXPECT_EQ(fetch.error->code(), int64_t(PhotosErrorCode::userCancelled));
  size_t reported;
  {
    std::lock_guard lock(fetch.watch.mutex());
    reported = fetch.progress.size();
  }
  clock->advance(2.0);
  // The empty block waits its turn on the request queue, so a progress call queued before it would
  // show in the size compared next.
  PhotoLibrary::shared()->state().requestQueue()->sync([] {});
  EXPECT_EQ(fetch.progress.size(), reported);
  EXPECT_TRUE(fetch.bytes.empty());
  EXPECT_TRUE(isCloudOnly());
}

TEST_F(ResourceDataTest, UnknownOrHiddenAssetsFail) {
  // Access is withdrawn after SetUp made the asset, so the caller still holds the resource but the
  // library no longer finds it for the app.
  PhotoLibrary::setAuthorizationStatusForTesting(AccessLevel::readWrite,
                                                 AuthorizationStatus::denied);
  Fetch fetch;
  fetch.start(resource_, true);
  ASSERT_TRUE(fetch.waitEnded());
  ASSERT_TRUE(fetch.error);
  EXPECT_EQ(fetch.error->code(), int64_t(PhotosErrorCode::identifierNotFound));
}

}  // namespace
}  // namespace ph
