/*
 * Exercises the catalog's address policy and its image and video stores, running the stores
 * against a local HTTP server and a temporary folder. The stores finish downloads asynchronously,
 * so the tests start a load and then turn the main run loop until a condition holds. The server's
 * request count tells a download from a cache read, and the captured log tells a reported failure
 * from a silent one.
 */
#include <gtest/gtest.h>

#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogURLPolicy.h"
#include "catalog/CatalogVideoStore.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/services/DeviceConditions.h"
#include "platform/services/testdata/LoopbackServer.h"

namespace mirvok {
namespace {

// A small PNG made in code.
std::string pngBytes(int width, int height) {
  // The cast comes first so the whole product is computed in size_t; each pixel takes four bytes,
  // all 200.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
  const auto image = ui::Image::make(width, height, rgba);
  auto destination = cg::ImageDestination::createWithData("public.png", 1);
  destination->addImage(image->cgImage());
  EXPECT_TRUE(destination->finalize());
  return fnd::stringFromData(destination->data());
}

// Returns false when the bound passes first, so callers wrap it in ASSERT_TRUE and stop before
// reading results that never came.
bool waitFor(const std::function<bool()>& done) {
  return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
}

class CatalogCachesTest : public ::testing::Test {
 protected:
  // Declared before the server, so it is destroyed after it. Each test gets a fresh folder and
  // starts with no cached files.
  fnd::TemporaryContainer container_;
  // Paths not listed here, such as /gone.png, are answered with 404. The last two bodies are plain
  // text under media names.
  svc::testing::LoopbackServer server_{{{"/cover.png", pngBytes(40, 20)},
                                        {"/clip.mov", std::string("not really a clip")},
                                        {"/junk.png", std::string("no picture")}}};
};

TEST(CatalogURLPolicy, Cases) {
  // File addresses are judged against this folder. The cases below include a climb out of it with
  // ".." and a sibling, "catalogue", that merely shares its leading characters.
  const std::filesystem::path folder = "/bundle/catalog";
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://cdn.example.com/a.jpg", true},
      {"http://127.0.0.1:8080/a.jpg", true},
      {"http://localhost/a.jpg", true},
      {"http://cdn.example.com/a.jpg", false},
      {"ftp://cdn.example.com/a.jpg", false},
      {"file:///bundle/catalog/covers/a.jpg", true},
      {"file:///bundle/catalog/../secret", false},
      {"file:///bundle/catalogue/a.jpg", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto url = fnd::URL::fromString(c.url);
    // Stops on an address that does not parse, since the next line dereferences the result.
    ASSERT_TRUE(url);
    EXPECT_EQ(isFetchableCatalogURL(*url, folder), c.allowed);
  }
}

TEST(CatalogImageStoreRules, DecodeSizeFollowsDisplayOrientation) {
  // Orientation 6 turns the picture by a quarter, so 4000 by 3000 is shown 3000 wide and 4000
  // high. For a shown width of 1170 the longer side must be 1170 * 4000 / 3000 = 1560.
  EXPECT_EQ(CatalogImageStore::maxPixelSize(1170, 4000, 3000, 6), 1560);
  // Upright, the width is already the longer side, so the target width is the answer; unknown
  // dimensions below give the same.
  EXPECT_EQ(CatalogImageStore::maxPixelSize(1170, 4000, 3000, 1), 1170);
  EXPECT_EQ(CatalogImageStore::maxPixelSize(1170, 0, 0, 1), 1170);
  EXPECT_FALSE(CatalogImageStore::Request::fromString("not a url"));
  EXPECT_FALSE(CatalogImageStore::Request::fromString(std::nullopt));
  EXPECT_EQ(CatalogImageStore::Request::fromString("https://x/a.jpg")->key, "https://x/a.jpg");
}

TEST_F(CatalogCachesTest, ImageStoreLoadsOnceFromTheNetworkThenFromDisk) {
  auto store = CatalogImageStore::make(container_.root() / "images", 30);
  const CatalogImageStore::Request cover{"cover", *fnd::URL::fromString(server_.url("/cover.png"))};
  store->prefetch({cover});
  store->prefetch({cover});  // coalesced
  ASSERT_TRUE(waitFor([&] { return store->isLoaded({cover}); }));
  EXPECT_EQ(server_.requests(), 1);
  ASSERT_TRUE(store->images().count("cover"));
  // The source is 40 by 20, so the limit of 30 applies to its width.
  EXPECT_EQ(store->images().at("cover")->pixelWidth(), 30);
  const auto file = store->fileURL("cover");
  // 64 characters of name plus a four-character suffix.
  EXPECT_EQ(file.filename().string().size(), 64u + 4);
  EXPECT_TRUE(fnd::FileManager::fileExists(file));

  // Evicting drops the loaded state but leaves the file, which is why the next prefetch succeeds
  // with the request count still at 1.
  store->evict({cover});
  EXPECT_FALSE(store->isLoaded({cover}));
  store->prefetch({cover});
  ASSERT_TRUE(waitFor([&] { return store->isLoaded({cover}); }));
  EXPECT_EQ(server_.requests(), 1);  // read from the cache file
  EXPECT_TRUE(store->isLoaded({}));
}

TEST_F(CatalogCachesTest, ImageStoreReportsA404AndFinishesWithoutAPicture) {
  auto store = CatalogImageStore::make(container_.root() / "images", 30);
  const CatalogImageStore::Request missing{"m", *fnd::URL::fromString(server_.url("/gone.png"))};
  fnd::LogCapture log;
  store->prefetch({missing});
  // Loaded here means finished: a failed request counts too, so a waiter is not left hanging.
  // Whether there is a picture must be read from images().
  ASSERT_TRUE(waitFor([&] { return store->isLoaded({missing}); }));
  EXPECT_TRUE(log.contains("CatalogImageStore: gone.png failed, status 404, no data"));
  EXPECT_FALSE(store->images().count("m"));
  EXPECT_FALSE(fnd::FileManager::fileExists(store->fileURL("m")));
  // Bytes that are no picture finish without one too.
  const CatalogImageStore::Request junk{"j", *fnd::URL::fromString(server_.url("/junk.png"))};
  store->prefetch({junk});
  ASSERT_TRUE(waitFor([&] { return store->isLoaded({junk}); }));
  EXPECT_FALSE(store->images().count("j"));
}

TEST_F(CatalogCachesTest, AResetMidFlightPublishesNothing) {
  auto store = CatalogImageStore::make(container_.root() / "images", 30);
  const CatalogImageStore::Request cover{"cover", *fnd::URL::fromString(server_.url("/cover.png"))};
  store->prefetch({cover});
  store->reset();
  // The file lands, but the cancelled load publishes nothing.
  ASSERT_TRUE(waitFor([&] { return fnd::FileManager::fileExists(store->fileURL("cover")); }));
  // Turns the loop a little longer, so a late publication would have time to show up before the
  // checks for emptiness.
  fnd::RunLoop::main().runFor(0.2);
  EXPECT_TRUE(store->images().empty());
  EXPECT_TRUE(store->finished().empty());
  // A reset store stays usable, and the same request can be loaded again.
  store->prefetch({cover});
  ASSERT_TRUE(waitFor([&] { return store->isLoaded({cover}); }));
  EXPECT_TRUE(store->images().count("cover"));
}

TEST_F(CatalogCachesTest, DiskLoadsRefuseConstrainedPathsSilently) {
  auto store = CatalogImageStore::make(container_.root() / "images", 30);
  // This setting is static rather than part of the store, so it is switched back before the second
  // load, which must go through.
  svc::DeviceConditions::setLowDataMode(true);
  const CatalogImageStore::Request cover{"cover", *fnd::URL::fromString(server_.url("/cover.png"))};
  fnd::LogCapture log;
  store->load({cover});
  ASSERT_TRUE(waitFor([&] { return !store->isDownloading("cover"); }));
  svc::DeviceConditions::setLowDataMode(false);
  EXPECT_FALSE(fnd::FileManager::fileExists(store->fileURL("cover")));
  // A refusal for low data mode leaves no log line, unlike the 404 above.
  EXPECT_TRUE(log.lines().empty());
  store->load({cover});
  ASSERT_TRUE(waitFor([&] { return !store->isDownloading("cover"); }));
  EXPECT_TRUE(fnd::FileManager::fileExists(store->fileURL("cover")));
}

TEST_F(CatalogCachesTest, VideoStoreCoalescesWaitersAndNamesFilesByDigest) {
  auto store = CatalogVideoStore::make(container_.root() / "videos");
  const auto remote = *fnd::URL::fromString(server_.url("/clip.mov"));
  // The callbacks append to this by reference, and their order is checked too: waiters are
  // answered in the order they asked.
  std::vector<std::string> got;
  store->fetch(remote,
               [&](const auto& file) { got.push_back("first:" + (file ? file->path() : "none")); });
  store->fetch(
      remote, [&](const auto& file) { got.push_back("second:" + (file ? file->path() : "none")); });
  EXPECT_TRUE(store->isDownloading(remote));
  ASSERT_TRUE(waitFor([&] { return got.size() == 2; }));
  EXPECT_EQ(server_.requests(), 1);
  const auto local = store->localURL(remote);
  EXPECT_EQ(got[0], "first:" + local.path());
  EXPECT_EQ(got[1], "second:" + local.path());
  EXPECT_EQ(local.lastPathComponent().size(), 64u + 4);
  EXPECT_EQ(local.pathExtension(), "mp4");
  // The query counts towards the file name, so two versions of one clip do not share a file.
  EXPECT_NE(store->localURL(*fnd::URL::fromString(server_.url("/clip.mov?v=2"))).path(),
            local.path());

  bool immediate = false;
  // With the file already on disk the callback runs inside fetch, so callers must be ready for it
  // before the call returns.
  store->fetch(remote, [&](const auto& file) { immediate = file.has_value(); });
  EXPECT_TRUE(immediate);  // before fetch returns
}

TEST_F(CatalogCachesTest, VideoStoreA404GivesNothingAndTheNextFetchTriesAgain) {
  auto store = CatalogVideoStore::make(container_.root() / "videos");
  const auto remote = *fnd::URL::fromString(server_.url("/gone.mov"));
  fnd::LogCapture log;
  // The outer optional says whether the callback has run, the inner one what it delivered. A plain
  // optional could not tell "not yet" from "no file".
  std::optional<std::optional<fnd::URL>> result;
  store->fetch(remote, [&](const auto& file) { result = file; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_TRUE(log.contains("CatalogVideoStore: gone.mov failed, status 404, no data"));
  EXPECT_FALSE(store->cachedURL(remote));
  // A failure is not remembered: this fetch reaches the server again and brings the count to 2.
  store->fetch(remote, [&](const auto&) {});
  ASSERT_TRUE(waitFor([&] { return !store->isDownloading(remote); }));
  EXPECT_EQ(server_.requests(), 2);
}

TEST_F(CatalogCachesTest, AddressesOutsideThePolicyAreSkipped) {
  auto store = CatalogVideoStore::make(container_.root() / "videos");
  std::optional<std::optional<fnd::URL>> result;
  // Plain http to a host that is not local is refused by the policy, yet the callback still runs,
  // with no file.
  store->fetch(*fnd::URL::fromString("http://example.com/clip.mov"),
               [&](const auto& file) { result = file; });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace mirvok
