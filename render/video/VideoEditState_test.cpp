#include "render/video/VideoEditState.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

class RecordingThumbnails final : public VideoFilterThumbnailsOnScreen {
 public:
  void setOnScreen(bool v) override { flags.push_back(v); }
  std::vector<bool> flags;
};

TEST(VideoEditState, Defaults) {
  const VideoEditState s;
  EXPECT_EQ(s.activeTab(), VideoEditTab::filters);
  EXPECT_EQ(s.selectedToolId(), "Grain");
  EXPECT_EQ(s.selectedFilterId(), "NO FILTER");
  EXPECT_EQ(s.chromaticID(), 1);
  EXPECT_EQ(s.currentChromaticID, 1);
  EXPECT_EQ(s.chromaticIDStartValue, 1);
  EXPECT_EQ(s.grainSize(), 1);
  EXPECT_FLOAT_EQ(s.colorToneIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(s.archiveIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(s.distortionIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(s.displayIntensity(), 0.5f);
  EXPECT_FLOAT_EQ(s.whiteBalance(), 6500);
  EXPECT_FLOAT_EQ(s.currentWhiteBalance, 6500);
  EXPECT_FLOAT_EQ(s.smearRadius(), 10);
  EXPECT_FLOAT_EQ(s.halationSpread(), 25);
  EXPECT_FLOAT_EQ(s.hslMagentaSaturation(), 100);
  EXPECT_FLOAT_EQ(s.hslAquaLightnessStartValue, 100);
  EXPECT_FLOAT_EQ(s.currentHslRedHue, 0);
  EXPECT_DOUBLE_EQ(s.videoFrameRate(), 30);
  // The effects read neutral values from a new state.
  EXPECT_EQ(s.effectValues(), VideoEffectValues{});
}

TEST(VideoEditState, TabSwitchKeepsTheThumbnailsOnScreenFlag) {
  auto thumbnails = std::make_shared<RecordingThumbnails>();
  VideoEditState s(thumbnails);
  int changes = 0;
  auto sub = s.objectWillChange().publisher().sink([&](sui::Void) { ++changes; });
  for (auto tab : {VideoEditTab::edits, VideoEditTab::filters, VideoEditTab::tools,
                   VideoEditTab::effects, VideoEditTab::textures, VideoEditTab::filters})
    s.selectTab(tab);
  EXPECT_EQ(thumbnails->flags, (std::vector<bool>{false, true, false, false, false, true}));
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(s.activeTab(), VideoEditTab::filters);
}

TEST(VideoEditState, EffectValuesFollowTheLiveValues) {
  VideoEditState s;
  s.brightness = 0.4f;
  s.grainSize = 2;
  s.colorToneID = 3;
  s.whiteBalance = 5000;
  const auto v = s.effectValues();
  EXPECT_FLOAT_EQ(v.brightness, 0.4f);
  EXPECT_EQ(v.grainSize, 2);
  EXPECT_EQ(v.colorToneID, 3);
  EXPECT_FLOAT_EQ(v.whiteBalance, 5000);
  EXPECT_FLOAT_EQ(s.currentBrightness, 0);  // committed values are the panels' to copy
}

}  // namespace
}  // namespace mirvok
