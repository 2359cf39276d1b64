/*
 * Tests the manager against real PNG files that each test writes to a temporary directory of its
 * own. A private notification centre and a named queue stand in for the shared ones, so a test can
 * send a memory warning or hold back preloads itself. Cache hits are shown by comparing pointers,
 * and the choice of path by reading captured log lines.
 */
#include "render/photo/TextureManager.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/PngCodec.h"
#include "platform/uikit/ApplicationNotifications.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// Red changes from pixel to pixel and green from row to row, so corners can be told apart after a
// turn. The temporary stream closes at the end of its statement, and the file is complete on
// return.
void writePicture(const fs::path& path, size_t w, size_t h) {
  auto data = std::make_shared<std::vector<uint8_t>>(w * h * 4);
  for (size_t i = 0; i < w * h; ++i) {
    (*data)[i * 4] = uint8_t(i % 251), (*data)[i * 4 + 1] = uint8_t(i / w % 256);
    (*data)[i * 4 + 2] = 90, (*data)[i * 4 + 3] = 255;
  }
  auto image = cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                               std::move(data));
  const auto bytes = cg::png::encode(*image, {});
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TextureManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/mirvok-textures-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root = pattern;
    fs::create_directories(root);
    writePicture(root / "exact.png", 1200, 8);
    writePicture(root / "wide.png", 2048, 512);
    writePicture(root / "small.png", 30, 20);
    writePicture(root / "tall.png", 70, 1400);
    // Decomposed form: "e" followed by the combining acute accent.
    writePicture(root / "texture-digital-moire\xCC\x81.png", 40, 20);
    manager = TextureManager::make(root, center, queue);
  }
  void TearDown() override {
    // An empty synchronous job waits for the preloads queued before it, so none is still reading
    // when the files are deleted.
    queue->sync([] {});
    manager.reset();
    fs::remove_all(root);
  }

  fs::path root;
  fnd::NotificationCenter center;
  std::shared_ptr<fnd::DispatchQueue> queue = fnd::DispatchQueue::make("test.textures.preload");
  std::shared_ptr<TextureManager> manager;
};

// The numbers are the limits in bytes: 140, 40 and 48 times 1048576.
TEST_F(TextureManagerTest, CacheLimits) {
  EXPECT_EQ(manager->cache.totalCostLimit(), 146800640u);
  EXPECT_EQ(manager->cache.countLimit(), 30u);
  EXPECT_EQ(manager->rotatedCache.totalCostLimit(), 41943040u);
  EXPECT_EQ(manager->rotatedCache.countLimit(), 8u);
  EXPECT_EQ(manager->thumbnailCache.totalCostLimit(), 50331648u);
  EXPECT_EQ(manager->thumbnailCache.countLimit(), 40u);
}

TEST_F(TextureManagerTest, PreviewsAreScaledAndCachedFullSizeIsNot) {
  fnd::LogCapture log;
  // The longer side equals the limit, which counts as fitting, so the picture is cached as loaded.
  auto exact = manager->texture("exact", true, 1200);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->size(), (cg::Size{1200, 8}));
  EXPECT_TRUE(log.contains("📦 TextureManager: Cached PREVIEW 'exact' (no scaling needed)"));
  // The pointers are equal only if the second call returned the stored object.
  EXPECT_EQ(manager->texture("exact", true, 1200), exact);  // from the cache
  EXPECT_EQ(manager->cache.totalCost(), 1200u * 8 * 4);

  auto wide = manager->texture("wide", true, 1200);
  ASSERT_TRUE(wide);
  // 1200 / 2048 is 0.5859375, and 512 times that is 300.
  EXPECT_EQ(wide->size(), (cg::Size{1200, 300}));
  EXPECT_TRUE(log.contains("📦 TextureManager: Cached PREVIEW 'wide' (1 MB, 65% smaller)"));

  // Cleared so that the exact comparison of lines below sees just the two full-size loads.
  log.clear();
  auto full1 = manager->texture("wide", false, 1200);
  auto full2 = manager->texture("wide", false, 1200);
  ASSERT_TRUE(full1 && full2);
  EXPECT_EQ(full1->size(), (cg::Size{2048, 512}));
  // Both pictures are still held here, so their addresses cannot coincide by reuse.
  EXPECT_NE(full1, full2);  // loaded again each time
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"📦 TextureManager: Loaded FULL 'wide' (uncached, 4 MB)",
                                      "📦 TextureManager: Loaded FULL 'wide' (uncached, 4 MB)"}));
  // The entries are the previews of "exact" and "wide"; the full-size loads added none.
  EXPECT_EQ(manager->cache.count(), 2u);

  EXPECT_FALSE(manager->texture("missing", true, 1200));
  EXPECT_TRUE(log.contains("⚠️ TextureManager: texture 'missing' not found in assets"));
}

TEST_F(TextureManagerTest, NamesResolveInEitherNormalisationForm) {
  // The composed name is asked for while the file was written with the decomposed one. Where the
  // file system compares bytes, only the normalised index can join them.
  auto moire = manager->texture("texture-digital-moir\xC3\xA9", true, 1200);
  ASSERT_TRUE(moire);
  EXPECT_EQ(moire->size(), (cg::Size{40, 20}));
  EXPECT_TRUE(manager->texture("texture-digital-moire\xCC\x81", false, 1200));
  // The slash makes the lookup refuse the name before it builds a path.
  EXPECT_FALSE(manager->texture("../exact", false, 1200));
}

TEST_F(TextureManagerTest, RotationUsesOnlyTheTwoLowBits) {
  fnd::LogCapture log;
  auto r1 = manager->rotatedTexture("small", 1, true, 1200);
  ASSERT_TRUE(r1);
  EXPECT_EQ(r1->size(), (cg::Size{20, 30}));
  EXPECT_TRUE(log.contains("🔄 TextureManager: Cached ROTATED PREVIEW 'small' rot=90°"));
  // 5 & 3 is 1, so this is the same key and the same object as r1.
  EXPECT_EQ(manager->rotatedTexture("small", 5, true, 1200), r1);
  // -1 & 3 is 3, which is why the log reports 270°.
  auto r3 = manager->rotatedTexture("small", -1, true, 1200);
  EXPECT_TRUE(log.contains("🔄 TextureManager: Cached ROTATED PREVIEW 'small' rot=270°"));
  EXPECT_EQ(manager->rotatedTexture("small", 3, true, 1200), r3);
  // Four turns reduce to none, and the call is passed on to texture(), which returns its own
  // cached preview.
  EXPECT_EQ(manager->rotatedTexture("small", 4, true, 1200), manager->texture("small", true, 1200));
  EXPECT_EQ(manager->rotatedTexture("small", 2, true, 1200)->size(), (cg::Size{30, 20}));
  // One entry each for 1, 2 and 3 turns; the upright picture stays in the other cache.
  EXPECT_EQ(manager->rotatedCache.count(), 3u);
  auto fullTurned = manager->rotatedTexture("small", 1, false, 1200);
  EXPECT_NE(fullTurned, r1);  // full size: never cached
  EXPECT_EQ(manager->rotatedCache.count(), 3u);
}

TEST_F(TextureManagerTest, RotatedPictureKeepsItsPixels) {
  auto up = manager->texture("small", false, 1200);
  auto turned = manager->rotatedTexture("small", 1, false, 1200);
  ASSERT_TRUE(up && turned);
  // A quarter turn clockwise on screen: the top-left pixel lands top-right.
  const auto& a = up->pixels();
  const auto& b = turned->pixels();
  const int64_t tw = turned->pixelWidth();
  // The turned picture is 20 wide, so the last pixel of its first row starts at byte 76. Top-left
  // is red 0, green 0; a turn the other way would bring the bottom-right pixel here, red 97 and
  // green 19, far outside the tolerance of 2.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(b[size_t(tw - 1) * 4 + c], a[c], 2) << c;
}

TEST_F(TextureManagerTest, ThumbnailsAreCappedAt640) {
  auto thumb = manager->thumbnail("tall", 0);
  ASSERT_TRUE(thumb);
  // 640 / 1400 × 70 is 32.
  EXPECT_EQ(thumb->size(), (cg::Size{32, 640}));
  EXPECT_EQ(manager->thumbnail("tall", 4), thumb);
  auto turned = manager->thumbnail("tall", 1);
  EXPECT_EQ(turned->size(), (cg::Size{640, 32}));
  EXPECT_EQ(manager->thumbnailCache.count(), 2u);
  EXPECT_FALSE(manager->thumbnail("missing", 0));
}

TEST_F(TextureManagerTest, CostLimitEvictsOldestEntries) {
  // The limit is 1442400, exactly "wide" plus "small". With "exact" (38400) the total would be
  // 1480800, so dropping that one entry is enough and "small" survives.
  manager->cache.setTotalCostLimit(1200 * 300 * 4 + 30 * 20 * 4);
  manager->texture("exact", true, 1200);
  manager->texture("small", true, 1200);
  manager->texture("wide", true, 1200);  // 1200 × 300: pushes "exact" out
  EXPECT_FALSE(manager->cache.object("exact_preview"));
  EXPECT_TRUE(manager->cache.object("small_preview"));
  EXPECT_TRUE(manager->cache.object("wide_preview"));
}

TEST_F(TextureManagerTest, MemoryWarningEmptiesEveryCache) {
  manager->texture("small", true, 1200);
  manager->rotatedTexture("small", 1, true, 1200);
  manager->thumbnail("small", 0);
  // Capture starts after the loads, so the warning's own line is the only one expected.
  fnd::LogCapture log;
  center.post(ui::kApplicationDidReceiveMemoryWarningNotification);
  EXPECT_EQ(manager->cache.count(), 0u);
  EXPECT_EQ(manager->rotatedCache.count(), 0u);
  EXPECT_EQ(manager->thumbnailCache.count(), 0u);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"⚠️ TextureManager: Memory warning - cleared caches"}));
}

TEST_F(TextureManagerTest, PreloadRunsOnItsQueueAndANewRequestSupersedes) {
  fnd::DispatchSemaphore gate(0);
  // The job blocks the queue until the gate is signalled, so both requests are waiting before
  // either can run. It refers to the local gate, and the sync below ends only after the job has.
  queue->async([&] { gate.wait(); });
  manager->preload({"exact", "", "small"});
  manager->preload({"wide"});
  // Both returned at once; nothing is loaded while the queue is held.
  EXPECT_EQ(manager->cache.count(), 0u);
  gate.signal();
  queue->sync([] {});
  EXPECT_FALSE(manager->cache.object("exact_preview"));  // superseded before its first name
  EXPECT_FALSE(manager->cache.object("small_preview"));
  EXPECT_TRUE(manager->cache.object("wide_preview"));

  manager->preload({"exact", "small"});
  // Waiting here lets the request finish before the next one raises the generation; otherwise its
  // remaining names could be skipped.
  queue->sync([] {});
  manager->preload({"tall"});
  queue->sync([] {});
  EXPECT_TRUE(manager->cache.object("exact_preview"));  // earlier loads stay cached
  EXPECT_TRUE(manager->cache.object("tall_preview"));
}

TEST(TextureManagerScaling, RedrawsAtWholeNumberSize) {
  std::vector<uint8_t> px(8 * 4 * 4, 200);
  auto image = ui::Image::make(8, 4, px, 2);
  // Sizes are rounded down, 4.7 × 2.2 to 4 × 2 pixels, and the scale of 2 is carried over.
  auto scaled = TextureManager::scaledImage(image, 4.7, 2.2);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->pixelWidth(), 4);
  EXPECT_EQ(scaled->pixelHeight(), 2);
  EXPECT_EQ(scaled->scale(), 2);
  EXPECT_EQ(TextureManager::scaledImage(image, 0, 3), image);  // no bitmap: unchanged
}

}  // namespace
}  // namespace mirvok
