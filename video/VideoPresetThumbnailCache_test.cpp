/*
 * Checks both ways of rendering preset stills: the direct call that returns a full map, and the
 * background pass that fills a cache. Small gradient images stand in for video frames.
 */
#include "video/VideoPresetThumbnailCache.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include "platform/coredata/EntityDescription.h"
#include "platform/coredata/ManagedObjectID.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/TestImages.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

LightweightPreset preset(const std::string& name, const std::string& look, float brightness = 0) {
  LightweightPreset p;
  p.name = name;
  p.params.selectedFilter = look;
  p.params.brightness = brightness;
  return p;
}

TEST(VideoPresetThumbnailCacheTest, AllAtOnceByStableKeySoASavedEditKeepsItsOwnStill) {
  const ci::Image frame = ci::Image::fromCGImage(cg::test::gradient(80, 45));
  const cd::EntityDescription entity("MirvokVideoPreset");
  auto saved = preset("A", "BW02", 0.5f);
  // The saved preset shares the name "A" with a built-in one; its permanent object ID is what
  // gives it a separate key.
  saved.objectID = cd::ManagedObjectID::makePermanent(entity, "S", 1);
  const std::vector<PresetCollectionLight> collections{
      {"My Edits", {saved}}, {"Mine", {preset("A", "NO FILTER"), preset("B", "FLM01")}}};
  // The call renders at 0.25, so an equal value afterwards shows that the scale was put back.
  const float before = RenderContext::currentScale();
  const auto all = VideoPresetThumbnailCache::renderAllThumbnails(collections, frame, 0.25f);
  EXPECT_EQ(RenderContext::currentScale(), before);
  // Three presets with two names: keyed by name, the map would hold two entries.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.at("builtin:A")->size(), (cg::Size{86, 110}));
  EXPECT_TRUE(all.count("builtin:B"));
  ASSERT_TRUE(all.count(saved.stableKey()));
  EXPECT_NE(all.at(saved.stableKey()), all.at("builtin:A"));
  EXPECT_TRUE(VideoPresetThumbnailCache::renderAllThumbnails(collections, ci::Image::empty(), 1).empty());
}

TEST(VideoPresetThumbnailCacheTest, ABackgroundPassFillsTheCacheAndStopsWhenCancelled) {
  const ci::Image frame = ci::Image::fromCGImage(cg::test::gradient(80, 45));
  auto cache = VideoPresetThumbnailCache::make();
  cache->render({{"Mine", {preset("A", "NO FILTER"), preset("B", "VI01")}}}, frame, 1);
  // Stills are published from the main queue, so the main loop has to run for them to arrive.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return cache->thumbnails().size() == 2; },
                                            fnd::test::kWaitBound));
  EXPECT_TRUE(cache->thumbnails().count("builtin:B"));

  auto stopped = VideoPresetThumbnailCache::make();
  // Set before the pass is queued, so the pass returns before its first preset.
  stopped->cancelled = true;
  stopped->render({{"Mine", {preset("A", "NO FILTER")}}}, frame, 1);
  // The condition never holds, so the loop runs the full 0.3 s and gives a stray still time to
  // show up.
  fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(stopped->thumbnails().empty());
}

}  // namespace
}  // namespace mirvok
