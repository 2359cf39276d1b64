/*
 * Tests the edit state behind the video editor: its defaults, the values it hands to the effects,
 * its feedback text, applied presets and rows opened from the edit stack. The tests change a state
 * through its fields or through calls such as apply and openStackItem, then read back the live
 * value, the committed current… copy or the …StartValue copy. Steps that the state defers, such as
 * hiding a text or selecting a tool, take place on the main run loop, so those tests drain it with
 * runUntilIdle before they check. The feedback tests also replace the global clock, so that time
 * moves when they advance it.
 */
#include "render/video/VideoEditState.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

// Keeps each flag in call order, so a test can see repeats as well as the last value.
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
  // One flag per selectTab call and none from construction. Tools, effects and textures in a row
  // send false three times, so a repeated value is still passed on.
  EXPECT_EQ(thumbnails->flags, (std::vector<bool>{false, true, false, false, false, true}));
  // Changes are announced per call too, including the steps where the flag stays false.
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

TEST(VideoEditState, GlowSaturationFollowsTheLookAndTheSaturation) {
  // The look decides first: BW03 gives 0 even at saturation 1.4. For the other looks the result is
  // the smaller of the saturation and 1, so 1.4 becomes 1 and 0.6 stays 0.6.
  struct {
    const char* look;
    float saturation;
    float glow;
  } const cases[] = {{"BW03", 1.4f, 0}, {"FLM01", 1.4f, 1}, {"FLM01", 0.6f, 0.6f},
                     {"NO FILTER", 1, 1}};
  for (const auto& c : cases) {
    VideoEditState s;
    s.selectedFilterId = c.look;
    s.saturation = c.saturation;
    EXPECT_FLOAT_EQ(s.effectValues().glowSaturation, c.glow) << c.look << " " << c.saturation;
  }
  VideoEditState s;
  s.hslPurpleLightness = 80;
  s.archiveID = 2;
  s.distortionIntensity = 0.7f;
  s.frameID = 11;
  const auto v = s.effectValues();
  // Purple is band 6 counting from red at 0, and lightness is the third of its three values, so
  // this reads slot 20.
  EXPECT_FLOAT_EQ(v.hsl[6 * 3 + 2], 80);
  EXPECT_EQ(v.archiveID, 2);
  EXPECT_FLOAT_EQ(v.distortionIntensity, 0.7f);
  EXPECT_EQ(v.frameID, 11);
}


// Puts a manual clock in place before each test body and the system clock back after it.
// Clock::install replaces what the whole process uses, so without TearDown later tests would run
// on a clock that stands still.
class ManualClockTest : public ::testing::Test {
 protected:
  void SetUp() override { fnd::Clock::install(clock_); }
  void TearDown() override { fnd::Clock::install(fnd::Clock::system()); }
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
};

using VideoEditStateFeedback = ManualClockTest;

TEST_F(VideoEditStateFeedback, TheLastTextStaysForItsFullTime) {
  VideoEditState s;
  s.showFeedback("SAVED");
  clock_->advance(0.5);
  // Advancing the clock does not run due work by itself; the run loop has to be drained after each
  // advance.
  fnd::RunLoop::main().runUntilIdle();
  s.showFeedback("APPLIED");
  clock_->advance(1.0);  // 1.5 s after the first: its hide never runs
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(s.feedbackText(), "APPLIED");
  // Brings the second text to 1.11 s. It was still shown at 1.0 s, so the two checks place its
  // display time between these values.
  clock_->advance(0.11);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(s.feedbackText(), std::nullopt);
}

TEST_F(VideoEditStateFeedback, AHideAfterTheStateIsGoneDoesNothing) {
  {
    VideoEditState s;
    s.showFeedback("SAVED");
  }
  // The state has left its scope with a hide still pending, and 2 s is well past the time that
  // hide was due. There is no value to compare: the test passes if draining the loop does no harm.
  clock_->advance(2);
  fnd::RunLoop::main().runUntilIdle();
}

// Returns a preset with default parameters apart from what `change` sets. `change` is called
// without a check, so it must hold a callable: an empty std::function would throw, which is why a
// preset without changes passes an empty lambda.
LightweightPreset preset(std::string name, std::function<void(PresetParams&)> change) {
  LightweightPreset p;
  p.name = std::move(name);
  change(p.params);
  return p;
}

TEST(VideoEditStateApply, ValuesCommittedValuesAndTheRecordOfThePreset) {
  VideoEditState s;
  s.trimStart = 1.5;
  s.brightnessStartValue = 0.25f;
  s.selectTab(VideoEditTab::effects);
  s.apply(preset("Warm", [](PresetParams& p) {
    p.selectedFilter = "FLM02";
    p.filterIntensity = 0.7f;
    p.brightness = 0.3f;
    // Some parameter names differ from the state's: cromatic arrives in chromatic,
    // videoChromaticID in currentChromaticID and videoArchiveID in currentArchiveID.
    p.cromatic = 12;
    p.videoChromaticID = 2;
    p.hslGreenSaturation = 40;
    p.videoArchiveID = 6;
    p.frameRateStep = 2;
  }));
  EXPECT_EQ(s.selectedFilterId(), "FLM02");
  EXPECT_FLOAT_EQ(s.currentFilterIntensity(), 0.7f);
  EXPECT_FLOAT_EQ(s.brightness(), 0.3f);
  // Applying writes the committed copy along with the live value, unlike a plain assignment to the
  // field, which leaves the committed one alone.
  EXPECT_FLOAT_EQ(s.currentBrightness, 0.3f);
  EXPECT_FLOAT_EQ(s.chromatic(), 12);
  EXPECT_EQ(s.currentChromaticID, 2);
  EXPECT_FLOAT_EQ(s.hslGreenSaturation(), 40);
  EXPECT_FLOAT_EQ(s.currentHslGreenSaturation, 40);
  EXPECT_EQ(s.currentArchiveID, 6);
  EXPECT_FLOAT_EQ(s.currentFrameRateStep, 2);
  EXPECT_EQ(s.lastAppliedPresetName(), "Warm");
  EXPECT_EQ(s.lastAppliedPresetKey(), "builtin:Warm");
  // Trim, start values and the tab stay.
  EXPECT_DOUBLE_EQ(s.trimStart(), 1.5);
  EXPECT_FLOAT_EQ(s.brightnessStartValue, 0.25f);
  EXPECT_EQ(s.activeTab(), VideoEditTab::effects);
  s.apply(preset("Cold", [](PresetParams&) {}));
  // The token counts applied presets: Warm made it 1 and Cold made it 2.
  EXPECT_EQ(s.presetApplyToken(), 2);
  EXPECT_EQ(s.lastAppliedPresetName(), "Cold");
}

TEST(VideoEditStateApply, ValuesAreHeldToWhatALinkMaySet) {
  // loRes is rounded and then held to 0…6: 2.5 becomes 3, 6.7 rounds to 7 and is held to 6, and
  // -0.4 ends at 0. Values that are not finite do not go to the nearest limit: an infinite focus
  // gives 0, while a finite radius of 1e9 is held to 100.
  struct {
    const char* name;
    std::function<void(PresetParams&)> change;
    std::function<float(const VideoEditState&)> read;
    float expected;
  } const cases[] = {
      {"loRes 2.5", [](auto& p) { p.loRes = 2.5f; }, [](auto& s) { return s.loRes(); }, 3},
      {"loRes 6.7", [](auto& p) { p.loRes = 6.7f; }, [](auto& s) { return s.loRes(); }, 6},
      {"loRes -0.4", [](auto& p) { p.loRes = -0.4f; }, [](auto& s) { return s.loRes(); }, 0},
      {"loRes 2.4", [](auto& p) { p.loRes = 2.4f; }, [](auto& s) { return s.loRes(); }, 2},
      {"NaN brightness", [](auto& p) { p.brightness = NAN; }, [](auto& s) { return s.brightness(); }, 0},
      {"infinite blur", [](auto& p) { p.focus = INFINITY; }, [](auto& s) { return s.focus(); }, 0},
      {"huge glow radius", [](auto& p) { p.smearRadius = 1e9f; }, [](auto& s) { return s.smearRadius(); }, 100},
      {"huge spread", [](auto& p) { p.halationSpread = 5000; }, [](auto& s) { return s.halationSpread(); }, 100},
      {"NaN loRes", [](auto& p) { p.loRes = NAN; }, [](auto& s) { return s.loRes(); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoEditState s;
    s.apply(preset("p", c.change));
    EXPECT_FLOAT_EQ(c.read(s), c.expected);
  }
}

// Tells apart a row without a tool (hasTool false) and a row whose tool has no id (nullopt).
// openStackItem treats them differently for some titles: "Filter FLM01" opens without a tool but
// is refused with a tool that lacks an id.
StackEdits row(std::string title, std::optional<std::string> toolID, bool hasTool = true) {
  StackEdits e;
  e.edits = std::move(title);
  if (hasTool) {
    e.tool = std::make_shared<LTool>();
    e.tool->id = std::move(toolID);
  }
  return e;
}

TEST(VideoEditStateStack, RowsOpenTheirToolOneTurnLater) {
  // A tool id picks the target when there is one; otherwise the row's title does, as for Halation
  // and Shoulder. Texture rows select a category and leave the tool at its default, Grain. The
  // Grain row selects its tool but opens no slider.
  struct {
    StackEdits item;
    VideoEditTab tab;
    std::optional<std::string> tool, slider, category;
  } const cases[] = {
      {row("Brightness", "Brightness"), VideoEditTab::tools, "Brightness", "Brightness", {}},
      {row("Grain", "Grain"), VideoEditTab::effects, "Grain", std::nullopt, {}},
      {row("Halation", std::nullopt), VideoEditTab::effects, "Halation", "Halation", {}},
      {row("Shoulder", {}, false), VideoEditTab::effects, "Shoulder", "Shoulder", {}},
      {row("Archive Texture", {}, false), VideoEditTab::textures, "Grain", std::nullopt, "Archive"},
      {row("Edges", "Edge"), VideoEditTab::textures, "Grain", std::nullopt, "Edges"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.edits);
    VideoEditState s;
    s.brightness = 0.4f;
    ASSERT_TRUE(s.openStackItem(c.item));
    // The tab changes inside the call, while the tool, slider and category wait for the run loop.
    EXPECT_EQ(s.activeTab(), c.tab);
    EXPECT_EQ(s.selectedToolId(), "Grain");  // not yet
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(s.selectedToolId(), c.tool);
    EXPECT_EQ(s.activeSliderToolId(), c.slider);
    EXPECT_EQ(s.selectedTextureCategoryId(), c.category);
  }
}

TEST(VideoEditStateStack, StartValuesExtraStepsAndRefusals) {
  VideoEditState s;
  s.brightness = 0.4f;
  ASSERT_TRUE(s.openStackItem(row("Brightness", "Brightness")));
  // The start value is copied from the live one during the call, before the run loop turns.
  EXPECT_FLOAT_EQ(s.brightnessStartValue, 0.4f);

  s.colorToneIntensity = 0.3f;
  ASSERT_TRUE(s.openStackItem(row("Colour tone", "colortone")));
  EXPECT_FLOAT_EQ(s.colorToneIntensityStartValue, 1.0f);  // no tone chosen: starts at 1
  s.colorToneID = 2;
  // Set again so that the check does not depend on what the previous open did to the live
  // intensity.
  s.colorToneIntensity = 0.3f;
  ASSERT_TRUE(s.openStackItem(row("Colour tone", "colortone")));
  EXPECT_FLOAT_EQ(s.colorToneIntensityStartValue, 0.3f);

  s.chromaticID = 3;
  // Opening this row puts the style back to 1 in the live, committed and start copies, so the 3
  // set above is dropped.
  ASSERT_TRUE(s.openStackItem(row("Chromatic", "cromatic")));
  EXPECT_EQ(s.chromaticID(), 1);
  EXPECT_EQ(s.currentChromaticID, 1);
  EXPECT_EQ(s.chromaticIDStartValue, 1);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(s.isChromaticOverlayVisible());

  s.hslBlueHue = 3;
  ASSERT_TRUE(s.openStackItem(row("HSL", "hsl")));
  EXPECT_FLOAT_EQ(s.hslBlueHueStartValue, 3);

  // The trim row waits for the source's duration.
  EXPECT_FALSE(s.openStackItem(row("Trim", {}, false)));
  s.videoDurationSeconds = 12;
  s.trimEnd = 8;
  EXPECT_TRUE(s.openStackItem(row("Trim", {}, false)));
  EXPECT_DOUBLE_EQ(s.trimEndStartValue, 8);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(s.isTrimOverlayVisible());

  // A refused row must leave the tab as it was, besides returning false.
  const auto tab = s.activeTab();
  EXPECT_FALSE(s.openStackItem(row("Unknown", "nosuchtool")));
  EXPECT_FALSE(s.openStackItem(row("Nothing", {}, false)));
  EXPECT_FALSE(s.openStackItem(row("Filter FLM01", std::nullopt)));  // a tool without an id
  EXPECT_EQ(s.activeTab(), tab);
}

TEST(VideoEditStateStack, TheLookRowCentresTheLookStripOnce) {
  VideoEditState s;
  // Filters is the default tab, so the test leaves it first to make the switch back visible.
  s.selectTab(VideoEditTab::tools);
  int posts = 0;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      "videoEditCenterSelectedFilter", nullptr, nullptr, [&](const fnd::Notification&) { ++posts; });
  EXPECT_TRUE(s.openStackItem(row("Filter FLM01", {}, false)));
  EXPECT_EQ(s.activeTab(), VideoEditTab::filters);
  EXPECT_EQ(posts, 0);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(posts, 1);
  // The observer holds a reference to the local `posts`, and the default centre outlives this
  // test, so it must be removed before the function returns.
  fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(VideoEditStateStack, AQueuedStepAfterTheStateIsGoneDoesNothing) {
  {
    VideoEditState s;
    EXPECT_TRUE(s.openStackItem(row("Brightness", "Brightness")));
  }
  fnd::RunLoop::main().runUntilIdle();
}

}  // namespace
}  // namespace mirvok
