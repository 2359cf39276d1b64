#include "explore/VideoEditsHost.h"

#include <gtest/gtest.h>

#include "catalog/EditsThumbnailCache.h"
#include "catalog/testdata/CatalogFixture.h"
#include "explore/EditsTabView.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/RunLoop.h"
#include "platform/swiftui/SwiftUI.h"
#include "platform/uikit/Driver.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

class VideoEditsHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto e = testing::catalogEdit("v1", EditMedia::video, "gra=0.4&bri=0.1");
    e.name = "Night";
    fixture.load({e}, {testing::tabCuration("vt", {"v1"}, EditMedia::video)});
    host = VideoEditsHost::make(state, {fixture.catalog, &fixture.recents});
  }

  testing::CatalogFixture fixture;
  std::shared_ptr<VideoEditState> state = std::make_shared<VideoEditState>();
  std::shared_ptr<VideoEditsHost> host;
};

TEST_F(VideoEditsHostTest, AppliesCatalogEditsToTheStateAndResetsThem) {
  const auto edit = fixture.catalog->edits().at("v1");
  const auto preset = host->preset(edit);
  EXPECT_EQ(preset.stableKey(), "catalog:v1");
  host->apply(preset);
  EXPECT_FLOAT_EQ(state->grainAmount(), preset.params.grainAmount);
  EXPECT_GT(state->grainAmount(), 0);
  EXPECT_EQ(host->lastAppliedPresetKey(), std::optional<std::string>("catalog:v1"));
  EXPECT_EQ(host->appliedCatalogEditName(), std::optional<std::string>("Night"));
  EXPECT_TRUE(host->currentPreset());

  host->resetAppliedEdit();
  EXPECT_FALSE(host->lastAppliedPresetKey());
  EXPECT_FLOAT_EQ(state->grainAmount(), 0);
}

TEST_F(VideoEditsHostTest, PausesOnlyWhatPlays) {
  EXPECT_FALSE(host->pausePlayback());
  state->isPlaying = true;
  EXPECT_TRUE(host->pausePlayback());
  EXPECT_FALSE(state->isPlaying());
  host->resumePlayback();
  EXPECT_TRUE(state->isPlaying());
}

TEST_F(VideoEditsHostTest, ThumbnailsRenderOnTheFirstFrameOnly) {
  EXPECT_FALSE(host->thumbnailRenderer());
  EXPECT_FALSE(host->sourceSize());
  const int64_t before = host->sourceVersion();
  host->sourceFrameChanged(ci::Image::constantColor(ci::Color(0.5, 0.4, 0.3, 1)).cropped(
      cg::Rect(0, 0, 16, 20)));
  EXPECT_GT(host->sourceVersion(), before);
  EXPECT_EQ(host->sourceSize(), (cg::Size{16, 20}));
  const auto render = host->thumbnailRenderer();
  ASSERT_TRUE(render);
  EXPECT_TRUE(render(host->preset(fixture.catalog->edits().at("v1")), cg::Size{8, 10}));
}

TEST_F(VideoEditsHostTest, TheVideoEditorsTabIsTheFullTabOverTheVideoHost) {
  auto root = sui::HostingController::make(host->editsTab());
  ui::Driver d(root);
  d.runUntilIdle();
  EXPECT_TRUE(d.find("editsTab.chip.tab|vt"));
  EXPECT_TRUE(d.find("explore.entry"));
  host->setEditsTabVisible(true);  // the editor shows its EDITS tab
  EXPECT_TRUE(host->EditsHost::isEditsTabVisible());
  d.runUntilIdle();
  d.advance(2.5);
  EXPECT_TRUE(d.findByLabel("EXPLORE ALL 1 VIDEO EDITS"));
}

}  // namespace
}  // namespace mirvok
