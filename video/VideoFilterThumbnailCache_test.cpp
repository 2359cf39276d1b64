/*
 * Checks the priority order and the crop arithmetic as plain functions, then runs the cache with
 * real queues and a controllable count of urgent work. Tiles are published on the main queue, so
 * the cache tests must run the main loop before they can see any.
 */
#include "video/VideoFilterThumbnailCache.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/TestImages.h"

namespace mirvok {
namespace {

std::vector<std::string> numbered(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("L" + std::to_string(i));
  return out;
}

// "few" and "first" cover neighbours beyond either end of the list, "absent" leaves just the first
// six, and "twice" checks that a repeated code is listed once.
TEST(ThumbnailPriorityTest, TheSelectionAndItsNeighboursThenTheFirstSix) {
  const auto forty = numbered(40);
  const struct {
    const char* name;
    std::vector<std::string> codes;
    std::string selected;
    std::vector<std::string> order;
  } cases[] = {
      {"middle", forty, "L10", {"L10", "L11", "L9", "L12", "L8", "L13", "L7", "L0", "L1", "L2", "L3", "L4", "L5"}},
      {"first", forty, "L0", {"L0", "L1", "L2", "L3", "L4", "L5"}},
      {"absent", forty, "ZZ", {"L0", "L1", "L2", "L3", "L4", "L5"}},
      {"few", numbered(3), "L2", {"L2", "L1", "L0"}},
      {"twice", {"A", "B", "A", "C"}, "A", {"A", "B", "C"}},
      {"empty", {}, "A", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thumbnailPriorityOrder(c.codes, c.selected), c.order);
  }
}

// Wide: 1080 × 68 / 84 = 874.2857, leaving (1920 − 874.2857) / 2 = 522.857 on each side. Tall:
// 1080 × 84 / 68 = 1334.1176, leaving 292.941 above and below.
TEST(FilterThumbnailCropTest, TheCentreOfTheTileAspect) {
  const auto wide = VideoFilterThumbnailCache::filterThumbnailCrop(
      ci::Image::constantColor(ci::Color{0.5, 0.5, 0.5, 1}).cropped({0, 0, 1920, 1080}));
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->extent().size.width, 874.2857, 1e-3);
  EXPECT_NEAR(wide->extent().origin.x, 522.857, 1e-3);
  const auto tall = VideoFilterThumbnailCache::filterThumbnailCrop(
      ci::Image::constantColor(ci::Color{0.5, 0.5, 0.5, 1}).cropped({0, 0, 1080, 1920}));
  ASSERT_TRUE(tall);
  EXPECT_NEAR(tall->extent().size.height, 1334.1176, 1e-3);
  EXPECT_NEAR(tall->extent().origin.y, 292.9411, 1e-3);
  EXPECT_FALSE(VideoFilterThumbnailCache::filterThumbnailCrop(ci::Image::empty()));
}

class Urgent final : public ThumbnailWorkActivity {
 public:
  int64_t priorityWork() const override { return count.load(); }
  // Atomic because the test changes it while the cache's queue polls it.
  std::atomic<int64_t> count{0};
};

class FilterThumbnailCacheTest : public ::testing::Test {
 protected:
  // Clears the shared activity, so an urgent count left above zero cannot stall a later test.
  void TearDown() override { ThumbnailWorkActivity::install(nullptr); }
  // `n` may be at most 9, the length of `codes`.
  static std::vector<LFilterCollection> strip(int n) {
    LFilterCollection c{"Popular", {}};
    const char* codes[] = {"NO FILTER", "BW01", "BW02", "FLM01", "FLM02", "VI01", "CH01", "BR01", "MW01"};
    for (int i = 0; i < n; ++i)
      c.filters.push_back(std::make_shared<MirvokFilter>(std::string(codes[i]), std::nullopt, std::nullopt, std::nullopt));
    // A filter without an id gets no tile, so the tests expect exactly `n` tiles.
    c.filters.push_back(std::make_shared<MirvokFilter>(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    return {c};
  }
  ci::Image frame_ = ci::Image::fromCGImage(cg::test::gradient(60, 40));
};

TEST_F(FilterThumbnailCacheTest, AllTilesAtOnceAreOpaqueTilesOfEveryCode) {
  const auto tiles = VideoFilterThumbnailCache::renderAllThumbnails(strip(3), frame_);
  ASSERT_EQ(tiles.size(), 3u);
  for (const auto& [code, tile] : tiles) {
    SCOPED_TRACE(code);
    EXPECT_EQ(tile->size(), (cg::Size{68, 84}));
  }
  EXPECT_TRUE(VideoFilterThumbnailCache::renderAllThumbnails(strip(3), ci::Image::empty()).empty());
}

TEST_F(FilterThumbnailCacheTest, TheRestWaitsForUrgentWorkUnlessTheStripIsOnScreen) {
  auto urgent = std::make_shared<Urgent>();
  urgent->count = 2;
  ThumbnailWorkActivity::install(urgent);
  auto cache = VideoFilterThumbnailCache::make();
  // With the first code selected, it and its three right-hand neighbours lead and the first six
  // add two more: six priority tiles, three left waiting.
  cache->generate(strip(9), frame_, [] { return std::string("NO FILTER"); });
  // The six priority tiles come without waiting.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return cache->thumbnails().size() == 6; },
                                            fnd::test::kWaitBound));
  // The condition never holds, so the loop runs for the full 0.3 s, several polling steps in which
  // a wrongly released tile would appear.
  fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(cache->thumbnails().size(), 6u);
  // The urgent count is still 2, so only the strip being on screen can let the last three through.
  cache->setOnScreen(true);
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return cache->thumbnails().size() == 9; },
                                            fnd::test::kWaitBound));
}

TEST_F(FilterThumbnailCacheTest, ACancelledCacheStopsWaitingAndRendering) {
  auto urgent = std::make_shared<Urgent>();
  urgent->count = 1;
  ThumbnailWorkActivity::install(urgent);
  auto cache = VideoFilterThumbnailCache::make();
  // The second code is selected, yet the priority set is again the first six: its neighbours reach
  // from the first code to the fifth.
  cache->generate(strip(9), frame_, [] { return std::string("BW01"); });
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return cache->thumbnails().size() == 6; },
                                            fnd::test::kWaitBound));
  // Cancelled before the count drops: the other way round, the waiting queue could see 0 first and
  // render a seventh tile.
  cache->cancelled = true;
  urgent->count = 0;
  fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(cache->thumbnails().size(), 6u);
}

}  // namespace
}  // namespace mirvok
