/*
 * Checks that a video request answers with a plain file, a slowed composition, an export session
 * or an error, depending on the asset and options. The fixture writes three files into the import
 * folder and maps the library's assets by original filename, so the tests look up assets by name.
 * Requests go through the shared manager, and their handlers fill an Awaited answer that the test
 * thread waits on. Download tests replace the clock, so simulated transfer time passes only when
 * the test advances it.
 */
#include "platform/photos/ImageManager.h"

#include <gtest/gtest.h>

#include "platform/av/AssetWriter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Thread.h"
#include "platform/photos/LibraryState.h"
#include "platform/photos/PhotosTestSupport.h"

namespace ph {
namespace {

using test::Awaited;
using test::LibraryTest;
namespace fs = std::filesystem;

struct AssetAnswer {
  av::AssetRef asset;
  ImageRequestInfo info;
  // Starts as true so that the check for delivery off the main thread passes only when a handler
  // has really stored its own value.
  bool onMain = true;
};

struct SessionAnswer {
  std::shared_ptr<av::AssetExportSession> session;
  ImageRequestInfo info;
};

class ImageManagerTest : public LibraryTest {
 protected:
  // The files are written before allAssets() is read, because the map holds only what the library
  // lists at that moment. The first movie is an ordinary 30 fps clip, the second a 120 fps one
  // that counts as slow motion; both last 1 s.
  void SetUp() override {
    LibraryTest::SetUp();
    grantAccess();
    writeMovie(importFolder_ / "clip.mov", 30, 30,
               {movieItem("com.apple.quicktime.description", "at the lake"),
                movieItem("com.apple.quicktime.location.ISO6709", "+59.3293+018.0686/")});
    writeMovie(importFolder_ / "slow.mov", 120, 120,
               {movieItem("com.apple.quicktime.description", "slowly"),
                movieItem("com.apple.quicktime.full-frame-rate-playback-intent", "0")});
    writePicture(importFolder_ / "still.jpg");
    for (const AssetRecord& r : PhotoLibrary::shared()->state().allAssets())
      assets_[r.originalFilename] = Asset::make(r);
  }

  static VideoRequestOptions options(bool network) {
    VideoRequestOptions o;
    o.isNetworkAccessAllowed = network;
    o.deliveryMode = VideoRequestOptionsDeliveryMode::highQualityFormat;
    return o;
  }

  // Returns before the answer is there, so a test can advance the clock or cancel in between. The
  // handler shares ownership of the answer, which therefore outlives whichever of the caller and
  // the request ends first.
  static std::shared_ptr<Awaited<AssetAnswer>> requestAsset(const Asset& asset,
                                                            const VideoRequestOptions& o,
                                                            ImageRequestID* id = nullptr) {
    auto answer = std::make_shared<Awaited<AssetAnswer>>();
    const ImageRequestID request = ImageManager::defaultManager()->requestAVAsset(
        asset, o, [answer](av::AssetRef a, const ImageRequestInfo& info) {
          answer->set({a, info, fnd::Thread::isMainThread()});
        });
    if (id) *id = request;
    return answer;
  }

  // Blocks until the handler has run. The handler refers to a local of this frame, so the wait has
  // to come before the return.
  static SessionAnswer requestSession(const Asset& asset, const std::string& preset) {
    Awaited<SessionAnswer> answer;
    ImageManager::defaultManager()->requestExportSession(
        asset, options(true), preset,
        [&](std::shared_ptr<av::AssetExportSession> s, const ImageRequestInfo& info) {
          answer.set({s, info});
        });
    return answer.wait();
  }

  // Turns the asynchronous export into a blocking call; the output URL and type are set before it
  // starts. Failure is recorded with EXPECT because gtest's ASSERT macros need a function
  // returning void, so the path is returned even then.
  fs::path exportMovie(const std::shared_ptr<av::AssetExportSession>& session,
                       const std::string& name) {
    const fs::path out = root_ / name;
    session->setOutputURL(fnd::URL::fileURL(out));
    session->setOutputFileType(av::kFileTypeQuickTimeMovie);
    Awaited<bool> done;
    session->exportAsynchronously([&] { done.set(true); });
    done.wait();
    EXPECT_EQ(session->status(), av::AssetExportSession::Status::completed)
        << (session->error() ? session->error()->what() : "");
    return out;
  }

  static std::vector<std::string> identifiers(const av::Asset& movie) {
    std::vector<std::string> ids;
    for (const auto& item : movie.metadataForFormat(av::kMetadataFormatQuickTimeMetadata))
      ids.push_back(item.identifier());
    return ids;
  }

  // Looked up with operator[], which yields a null pointer for a name that was not imported.
  std::map<std::string, std::shared_ptr<const Asset>> assets_;
};

TEST_F(ImageManagerTest, OrdinaryVideoComesAsItsFile) {
  const AssetAnswer answer = requestAsset(*assets_["clip.mov"], options(false))->wait();
  ASSERT_TRUE(answer.asset);
  EXPECT_EQ(answer.info.error, nullptr);
  EXPECT_FALSE(answer.onMain);
  ASSERT_TRUE(answer.asset->url());
  // The path is that of the imported file itself, so an ordinary video is handed over in place and
  // not as a copy.
  EXPECT_EQ(answer.asset->url()->path(), (importFolder_ / "clip.mov").string());
  EXPECT_EQ(answer.asset->duration(), av::Time(1, 1));
  // A picture is a known asset but no video, and the request reports it as identifierNotFound.
  const AssetAnswer still = requestAsset(*assets_["still.jpg"], options(false))->wait();
  EXPECT_FALSE(still.asset);
  ASSERT_TRUE(still.info.error);
  EXPECT_EQ(still.info.error->code(), int64_t(PhotosErrorCode::identifierNotFound));
}

TEST_F(ImageManagerTest, SlowMotionVideoComesComposedWithTheSlowedDuration) {
  const AssetAnswer answer = requestAsset(*assets_["slow.mov"], options(true))->wait();
  ASSERT_TRUE(answer.asset);
  // A composition has no single file behind it, hence no URL.
  EXPECT_FALSE(answer.asset->url());
  // The middle 0.8 s of a 1 s clip at 120 fps plays four times longer at 30 fps.
  EXPECT_NEAR(answer.asset->duration().seconds(), 0.1 + 0.8 * 4 + 0.1, 1.0 / 600);
  // At 240 fps the factor is 240 / 30 = 8. A tenth of the 1 s clip stays at normal speed at each
  // end, so the slowed range runs from 60/600 to 540/600.
  const SlowMotionEdit edit = slowMotionEdit(1.0, 240);
  EXPECT_EQ(edit.factor, 8);
  EXPECT_EQ(edit.slowedRange.start, av::Time(60, 600));
  EXPECT_EQ(edit.slowedRange.end(), av::Time(540, 600));
}

TEST_F(ImageManagerTest, ExportSessionWritesTheMovieWithItsMetadataFiltered) {
  SessionAnswer answer = requestSession(*assets_["clip.mov"], av::kAssetExportPresetHighestQuality);
  // The streamed message is evaluated only when the assertion fails, so the error is not
  // dereferenced on success.
  ASSERT_TRUE(answer.session) << answer.info.error->what();
  answer.session->setMetadataItemFilter(av::MetadataItemFilter::forSharing());
  auto written = av::Asset::make(fnd::URL::fileURL(exportMovie(answer.session, "shared.mov")));
  auto ids = identifiers(*written);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "mdta/com.apple.quicktime.description"), ids.end());
  for (const std::string& id : ids) EXPECT_EQ(id.find("location"), std::string::npos) << id;

  // A slow-motion export renders the slowed composition and keeps the original's metadata,
  // less what the caller drops.
  answer = requestSession(*assets_["slow.mov"], av::kAssetExportPresetHighestQuality);
  ASSERT_TRUE(answer.session);
  std::vector<av::MetadataItem> kept;
  auto original = av::Asset::make(fnd::URL::fileURL(importFolder_ / "slow.mov"));
  for (const auto& item : original->metadataForFormat(av::kMetadataFormatQuickTimeMetadata))
    if (item.identifier() != "mdta/com.apple.quicktime.full-frame-rate-playback-intent")
      kept.push_back(item);
  answer.session->setMetadata(kept);
  written = av::Asset::make(fnd::URL::fileURL(exportMovie(answer.session, "slow-render.mov")));
  // The expected length is 0.1 + 0.8 * 4 + 0.1 = 3.4 s. Rendering works in whole frames, so the
  // tolerance is one frame at 30 fps.
  EXPECT_NEAR(written->duration().seconds(), 3.4, 1.0 / 30);
  ids = identifiers(*written);
  EXPECT_NE(std::find(ids.begin(), ids.end(), "mdta/com.apple.quicktime.description"), ids.end());
  EXPECT_EQ(
      std::find(ids.begin(), ids.end(), "mdta/com.apple.quicktime.full-frame-rate-playback-intent"),
      ids.end());

  // An unknown preset is reported through the handler as a missing session with an error.
  answer = requestSession(*assets_["clip.mov"], "AVAssetExportPresetNoSuchThing");
  EXPECT_FALSE(answer.session);
  ASSERT_TRUE(answer.info.error);
}

TEST_F(ImageManagerTest, CloudOnlyVideoNeedsTheNetworkDownloadsAndCancels) {
  // The manual clock is in place before any request starts, so a download cannot progress until
  // advance() is called.
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  const auto& clip = *assets_["clip.mov"];
  // The Asset objects were made in SetUp, before this mark, yet the requests below must act on it.
  // The clock stands still during the first request, so its refusal cannot depend on download
  // time.
  PhotoLibrary::shared()->markCloudOnlyForTesting(clip.localIdentifier(), 1.0);
  const AssetAnswer offline = requestAsset(clip, options(false))->wait();
  EXPECT_FALSE(offline.asset);
  ASSERT_TRUE(offline.info.error);
  EXPECT_EQ(offline.info.error->code(), int64_t(PhotosErrorCode::networkAccessRequired));

  test::Watch watch;
  std::vector<double> progress;
  auto o = options(true);
  o.progressHandler = [&](double f, bool&) {
    {
      // The handler writes the vector while the test thread waits on it, so the push happens under
      // the watch's mutex and poke() follows once the lock is released.
      std::lock_guard lock(watch.mutex());
      progress.push_back(f);
    }
    watch.poke();
  };
  auto online = requestAsset(clip, o);
  clock->advance(0.5);
  ASSERT_TRUE(watch.waitUntil([&] { return !progress.empty() && progress.back() >= 0.5; }));
  // Half of the 1.0 s download has passed: progress is reported, but the asset must not be
  // delivered yet.
  EXPECT_FALSE(online->isSet());
  clock->advance(0.5);
  const AssetAnswer downloaded = online->wait();
  ASSERT_TRUE(downloaded.asset);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_EQ(downloaded.asset->duration(), av::Time(1, 1));

  const auto& slow = *assets_["slow.mov"];
  PhotoLibrary::shared()->markCloudOnlyForTesting(slow.localIdentifier(), 2.0);
  ImageRequestID id = 0;
  auto cancelled = requestAsset(slow, options(true), &id);
  // Only 0.5 s of the 2.0 s download has passed, so the request is still running when it is
  // cancelled.
  clock->advance(0.5);
  ImageManager::defaultManager()->cancelImageRequest(id);
  const AssetAnswer c = cancelled->wait();
  EXPECT_FALSE(c.asset);
  EXPECT_TRUE(c.info.cancelled);
  // A cancelled download leaves the asset cloud-only. The last case relies on this, since it needs
  // a download that reports progress.
  EXPECT_TRUE(
      PhotoLibrary::shared()->state().index().asset(slow.localIdentifier())->cloudDownloadSeconds);

  // Stopping from the progress handler cancels too.
  auto stopping = options(true);
  stopping.progressHandler = [](double, bool& stop) { stop = true; };
  auto stopped = requestAsset(slow, stopping);
  clock->advance(0.2);
  EXPECT_TRUE(stopped->wait().info.cancelled);
}

}  // namespace
}  // namespace ph
