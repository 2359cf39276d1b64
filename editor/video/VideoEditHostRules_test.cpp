/*
 * Checks the editor rules with tables of cases for the sizing, timing and status functions, and
 * with fully edited states for the removal functions. For the removals, a helper moves the
 * settings off their defaults, a snapshot of the effect values is taken, and the result is
 * compared with that snapshot after only the expected fields are put back. Comparing whole value
 * sets this way catches a setting that was reset by mistake as well as one that was missed.
 * Committed copies, the filter and the frame rate step get checks of their own.
 */
#include "editor/video/VideoEditHostRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/foundation/Container.h"
#include "platform/foundation/UserDefaults.h"
#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

namespace R = VideoEditHostRules;
using Thermal = fnd::ProcessInfo::ThermalState;
using Status = av::Player::TimeControlStatus;

// Covers each branch of the scale. The 390x300 area asks for 600 pixels of 1080, and the hot cases
// multiply that by 0.75 or 0.6. The 200x200 area asks for 400 of 2160, which is under both floors.
// The 360-pixel source is smaller than the 780 asked for, so it stays whole.
TEST(VideoEditHostRules, PreviewSizeFollowsTheAreaItsFloorsAndTheThermalState) {
  const struct {
    const char* name;
    double shortSide;
    cg::Size natural, area;
    Thermal thermal;
    std::optional<cg::Size> size;
  } cases[] = {
      {"1080p in 390x300", 1080, {1920, 1080}, {390, 300}, Thermal::nominal, cg::Size{1920 * 600.0 / 1080, 600}},
      {"fair is nominal", 1080, {1920, 1080}, {390, 300}, Thermal::fair, cg::Size{1920 * 600.0 / 1080, 600}},
      {"serious", 1080, {1920, 1080}, {390, 300}, Thermal::serious, cg::Size{1920 * 600.0 / 1080 * 0.75, 450}},
      {"critical", 1080, {1920, 1080}, {390, 300}, Thermal::critical, cg::Size{640, 360}},
      {"4K floors at 0.4", 2160, {3840, 2160}, {200, 200}, Thermal::nominal, cg::Size{1536, 864}},
      {"then 0.3 when hot", 2160, {3840, 2160}, {200, 200}, Thermal::critical, cg::Size{1152, 648}},
      {"small source stays whole", 360, {640, 360}, {390, 844}, Thermal::nominal, cg::Size{640, 360}},
      {"1-pixel source", 1, {1, 500}, {390, 844}, Thermal::nominal, std::nullopt},
      {"no track", 0, {0, 0}, {390, 844}, Thermal::nominal, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the failing case in the output, since all cases share the same assertions.
    SCOPED_TRACE(c.name);
    const auto size =
        R::previewRenderSize(c.shortSide, c.natural, c.area, R::thermalRenderFactor(c.thermal));
    // An ASSERT, not an EXPECT: if only one side has a size, the test stops before the
    // dereferences below.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    // Both sides are none here, so there is nothing further to compare.
    if (!size) continue;
    // A small tolerance is needed because the expected values multiply and divide in another order
    // than the code does.
    EXPECT_NEAR(size->width, c.size->width, 1e-6);
    EXPECT_NEAR(size->height, c.size->height, 1e-6);
  }
}

// Pins the threshold from both directions around an old short side of 50: 62.5 is exactly 25 % and
// stays, 63 and 37 are 26 % and rebuild, 40 is 20 % and stays. The same 40 rebuilds when forced,
// or when the old short side is 1.
TEST(VideoEditHostRules, ARenderSizeChangeRebuildsBeyondAQuarterOfTheShortSide) {
  const std::optional<cg::Size> none;
  const struct {
    std::optional<cg::Size> next, current;
    bool force, apply;
  } cases[] = {
      {none, none, false, false},       {none, none, true, true},
      {cg::Size{100, 50}, none, false, true}, {none, cg::Size{100, 50}, false, true},
      {cg::Size{100, 62.5}, cg::Size{100, 50}, false, false},  // exactly 25 %
      {cg::Size{100, 63}, cg::Size{100, 50}, false, true},
      {cg::Size{100, 37}, cg::Size{100, 50}, false, true},
      {cg::Size{100, 40}, cg::Size{100, 50}, false, false},
      {cg::Size{100, 40}, cg::Size{100, 50}, true, true},
      {cg::Size{100, 40}, cg::Size{100, 1}, false, true},  // degenerate old size
  };
  for (const auto& c : cases) {
    // The height is printed because it's the short side in every case of this table; -1 stands for
    // none.
    SCOPED_TRACE(testing::Message() << (c.next ? c.next->height : -1) << " from "
                                    << (c.current ? c.current->height : -1) << " force " << c.force);
    EXPECT_EQ(R::shouldApplyRenderSize(c.next, c.current, c.force), c.apply);
  }
}

// With a trim of 2 to 5, a target of 9 stops one frame early, at 5 - 1/30. Rates of 0 and 0.5 both
// count as 1 fps and give 4. Trims of 0 to 0 and 3 to 3 are empty, so the bounds become 0 and the
// duration, 8. The trim from 4.99 to 5 is shorter than its one-second frame and collapses to its
// start.
TEST(VideoEditHostRules, SeeksStayInTheTrimRangeUpToItsLastFrame) {
  const struct {
    double t, start, end, fps, duration, expected;
  } cases[] = {
      {9, 2, 5, 30, 10, 5 - 1.0 / 30}, {1, 2, 5, 30, 10, 2},  {3, 2, 5, 30, 10, 3},
      {9, 2, 5, 0, 10, 4},             {9, 2, 5, 0.5, 10, 4}, {12, 0, 0, 30, 8, 8},
      {-1, 3, 3, 30, 8, 0},            {4, 4.99, 5, 1, 10, 4.99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " in " << c.start << "…" << c.end << " @" << c.fps);
    // Allows for rounding in the last digits, which 5 - 1/30 can need.
    EXPECT_DOUBLE_EQ(R::seekTime(c.t, c.start, c.end, c.fps, c.duration), c.expected);
  }
}

// Covers playheads before, after and inside the trim, then the fallbacks. An end of 0 leaves the
// duration as the upper bound, so 9 is kept. A start of -1 is raised to 0. A start of 12 beyond a
// duration of 10 leaves a single allowed time, 12. NaN and a missing playhead both yield the
// start.
TEST(VideoEditHostRules, TheCropStillIsTakenInsideTheTrim) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double start, end, duration;
    std::optional<double> current;
    double expected;
  } cases[] = {
      {2, 5, 10, 1, 2},  {2, 5, 10, 7, 5},    {2, 5, 10, 3.5, 3.5}, {0, 0, 10, 9, 9},
      {-1, 5, 10, 3, 3}, {2, 5, 10, nan, 2},  {2, 5, 10, std::nullopt, 2},
      {12, 0, 10, 15, 12},
  };
  for (const auto& c : cases) {
    // The -1 is only for the trace text; the call below still receives the missing value.
    SCOPED_TRACE(testing::Message() << c.start << "…" << c.end << " at " << c.current.value_or(-1));
    EXPECT_DOUBLE_EQ(R::cropStillTime(c.start, c.end, c.duration, c.current), c.expected);
  }
}

// The waiting case sets both flags, a NaN time and no trim end, showing that an active status is
// decided before any of them is looked at. The paused cases then walk down the remaining checks. A
// pause at 4.9 with an end of 5 sits on the boundary and counts as the trim end's own.
TEST(VideoEditHostRules, TheStatusTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Status status;
    bool scrubbing, looping;
    double time, trimEnd;
    // The value expected for the flag; none means it is left as it was.
    std::optional<bool> playing;
  } cases[] = {
      {"playing", Status::playing, false, false, 1, 5, true},
      {"waiting", Status::waitingToPlayAtSpecifiedRate, true, true, nan, 0, true},
      {"paused while scrubbing", Status::paused, true, false, 1, 5, std::nullopt},
      {"paused while looping", Status::paused, false, true, 1, 5, std::nullopt},
      {"paused, no time", Status::paused, false, false, nan, 5, false},
      {"paused, no trim end", Status::paused, false, false, 4.98, 0, false},
      {"paused well before the end", Status::paused, false, false, 4.8, 5, false},
      {"paused at the end", Status::paused, false, false, 4.95, 5, std::nullopt},
      {"paused 0.1 s before", Status::paused, false, false, 4.9, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares optionals, so false and none are told apart.
    EXPECT_EQ(R::isPlayingAfterStatus(c.status, c.scrubbing, c.looping, c.time, c.trimEnd),
              c.playing);
  }
}

// The ratio of the longer sides is 960 / 3840. An empty size on either side gives 1, which covers
// both halves of the guard.
TEST(VideoEditHostRules, PresetThumbnailScale) {
  EXPECT_FLOAT_EQ(R::presetThumbnailRenderScale({960, 540}, {3840, 2160}), 0.25f);
  EXPECT_FLOAT_EQ(R::presetThumbnailRenderScale({960, 540}, {0, 0}), 1.0f);
  EXPECT_FLOAT_EQ(R::presetThumbnailRenderScale({0, 0}, {1920, 1080}), 1.0f);
}

// Exact comparison works because the function returns these same constants with no arithmetic.
TEST(VideoEditHostRules, ThermalFactors) {
  EXPECT_EQ(R::thermalRenderFactor(Thermal::nominal), 1.0);
  EXPECT_EQ(R::thermalRenderFactor(Thermal::fair), 1.0);
  EXPECT_EQ(R::thermalRenderFactor(Thermal::serious), 0.75);
  EXPECT_EQ(R::thermalRenderFactor(Thermal::critical), 0.6);
}

// Moves every edit value away from its default, committed copies too.
void editEverything(VideoEditState& s) {
  // The filter is set by hand because its members don't form the float or integer pairs the
  // helpers below take. For HSL, blue saturation and red hue stand in for the whole group; the two
  // have different defaults, 100 and 0.
  s.selectedFilterId = std::string("FLM01");
  s.filterIntensity = 0.5f;
  s.currentFilterIntensity = 0.5f;
  // Writes both halves of a setting, so a removal that restored only one of them would leave a
  // visible difference.
  auto set = [](sui::Published<float>& live, float& committed, float v) {
    live = v;
    committed = v;
  };
  // Same as above for the integer settings, whose references can't bind to the float version.
  auto seti = [](sui::Published<int64_t>& live, int64_t& committed, int64_t v) {
    live = v;
    committed = v;
  };
  set(s.brightness, s.currentBrightness, 0.4f);
  set(s.contrast, s.currentContrast, 1.3f);
  set(s.whiteBalance, s.currentWhiteBalance, 4000);
  set(s.tint, s.currentTint, 12);
  set(s.skinTone, s.currentSkinTone, 0.1f);
  set(s.shadow, s.currentShadow, 0.3f);
  set(s.highlight, s.currentHighlight, 0.6f);
  set(s.saturation, s.currentSaturation, 1.5f);
  set(s.vibrance, s.currentVibrance, 0.2f);
  set(s.sharpen, s.currentSharpen, 0.7f);
  set(s.hslBlueSaturation, s.currentHslBlueSaturation, 40);
  set(s.hslRedHue, s.currentHslRedHue, 12);
  set(s.grainAmount, s.currentGrainAmount, 0.5f);
  seti(s.grainSize, s.currentGrainSize, 2);
  seti(s.grainColor, s.currentGrainColor, 1);
  seti(s.colorToneID, s.currentColorToneID, 3);
  set(s.colorToneIntensity, s.currentColorToneIntensity, 0.3f);
  set(s.filmBlur, s.currentFilmBlur, 0.4f);
  set(s.focus, s.currentFocus, 0.2f);
  set(s.smearRadius, s.currentSmearRadius, 30);
  set(s.smearIntensity, s.currentSmearIntensity, 0.5f);
  set(s.loRes, s.currentLoRes, 3);
  set(s.chromatic, s.currentChromatic, 0.6f);
  // Moved off its default so the tests can show that removing the chromatic amount, or every edit,
  // leaves this value at 3.
  seti(s.chromaticID, s.currentChromaticID, 3);
  set(s.vignette, s.currentVignette, 0.5f);
  seti(s.frameID, s.currentFrameID, 7);
  set(s.edgeInset, s.currentEdgeInset, 0.4f);
  seti(s.archiveID, s.currentArchiveID, 2);
  set(s.archiveIntensity, s.currentArchiveIntensity, 0.9f);
  seti(s.distortionID, s.currentDistortionID, 4);
  set(s.distortionIntensity, s.currentDistortionIntensity, 0.1f);
  seti(s.displayID, s.currentDisplayID, 5);
  set(s.displayIntensity, s.currentDisplayIntensity, 0.8f);
  set(s.halationSpread, s.currentHalationSpread, 40);
  set(s.halationAmount, s.currentHalationAmount, 0.6f);
  set(s.shoulder, s.currentShoulder, 0.3f);
  set(s.exposurePulseIntensity, s.currentExposurePulseIntensity, 0.5f);
  set(s.frameRateStep, s.currentFrameRateStep, 2);
}

// The effect values of `s` with one field put back to the default by `reset`.
VideoEffectValues withDefault(const VideoEffectValues& v,
                              const std::function<void(VideoEffectValues&)>& reset) {
  // Works on a copy, so the caller's snapshot stays as it was taken.
  auto copy = v;
  reset(copy);
  return copy;
}

// Each row starts from an edited state, removes one label, and expects the old effect values with
// just that row's fields at their defaults. Saturation also expects glowSaturation at 1, since
// that effect value follows the same setting. The Filter and Frame Rate rows expect no change in
// the effect values, so the separate checks below cover them. The spelled-out labels also pin the
// shortName texts the table is built from.
TEST(VideoEditHostRules, EachStackRowResetsItsSettingsAndNothingElse) {
  using V = VideoEffectValues;
  // Source of the defaults. The reset lambdas capture it by reference, so it has to outlive the
  // loop.
  const V d;
  const struct {
    const char* label;
    std::function<void(V&)> reset;  // what the row puts back, as effect values
    // Looks at the committed copies, or at members that the effect values don't show.
    std::function<bool(const VideoEditState&)> committed;
  } rows[] = {
      {"Filter 40", [](V&) {}, [](const VideoEditState& s) { return s.currentFilterIntensity() == 1.0f; }},
      {"Exposure", [&](V& v) { v.brightness = d.brightness; }, [](const VideoEditState& s) { return s.currentBrightness == 0; }},
      {"Contrast", [&](V& v) { v.contrast = d.contrast; }, [](const VideoEditState& s) { return s.currentContrast == 1; }},
      {"White Balance", [&](V& v) { v.whiteBalance = d.whiteBalance, v.tint = d.tint; }, [](const VideoEditState& s) { return s.currentWhiteBalance == 6500 && s.currentTint == 0; }},
      {"Skin Tone", [&](V& v) { v.skinTone = d.skinTone; }, [](const VideoEditState& s) { return s.currentSkinTone == 0; }},
      {"Shadows", [&](V& v) { v.shadow = d.shadow; }, [](const VideoEditState& s) { return s.currentShadow == 0; }},
      {"Highlights", [&](V& v) { v.highlight = d.highlight; }, [](const VideoEditState& s) { return s.currentHighlight == 1; }},
      {"Saturation", [&](V& v) { v.saturation = d.saturation, v.glowSaturation = 1; }, [](const VideoEditState& s) { return s.currentSaturation == 1; }},
      {"Vibrance", [&](V& v) { v.vibrance = d.vibrance; }, [](const VideoEditState& s) { return s.currentVibrance == 0; }},
      {"Sharpen", [&](V& v) { v.sharpen = d.sharpen; }, [](const VideoEditState& s) { return s.currentSharpen == 0; }},
      {"HSL", [&](V& v) { v.hsl = d.hsl; }, [](const VideoEditState& s) { return s.currentHslBlueSaturation == 100 && s.currentHslRedHue == 0; }},
      {"Grain", [&](V& v) { v.grainAmount = d.grainAmount, v.grainSize = d.grainSize, v.grainColor = d.grainColor; }, [](const VideoEditState& s) { return s.currentGrainSize == 1; }},
      {"Color Tone", [&](V& v) { v.colorToneID = 0, v.colorToneIntensity = 1; }, [](const VideoEditState& s) { return s.currentColorToneID == 0 && s.currentColorToneIntensity == 1; }},
      {"Film Blur", [&](V& v) { v.filmBlur = d.filmBlur; }, [](const VideoEditState& s) { return s.currentFilmBlur == 0; }},
      {"No-Focus", [&](V& v) { v.focus = d.focus; }, [](const VideoEditState& s) { return s.currentFocus == 0; }},
      {"Vintage Glow", [&](V& v) { v.smearRadius = d.smearRadius, v.smearIntensity = d.smearIntensity; }, [](const VideoEditState& s) { return s.currentSmearRadius == 10; }},
      {"Resolution", [&](V& v) { v.loRes = d.loRes; }, [](const VideoEditState& s) { return s.currentLoRes == 0; }},
      {"Chromatic", [&](V& v) { v.chromatic = d.chromatic; }, [](const VideoEditState& s) { return s.currentChromatic == 0 && s.chromaticID() == 3; }},
      {"Vignette", [&](V& v) { v.vignette = d.vignette; }, [](const VideoEditState& s) { return s.currentVignette == 0; }},
      {"Edges", [&](V& v) { v.frameID = d.frameID, v.edgeInset = d.edgeInset; }, [](const VideoEditState& s) { return s.currentFrameID == 0 && s.currentEdgeInset == 1; }},
      {"Archive Texture", [&](V& v) { v.archiveID = d.archiveID, v.archiveIntensity = d.archiveIntensity; }, [](const VideoEditState& s) { return s.currentArchiveID == 0; }},
      {"Distortion Texture", [&](V& v) { v.distortionID = d.distortionID, v.distortionIntensity = d.distortionIntensity; }, [](const VideoEditState& s) { return s.currentDistortionID == 0; }},
      {"Display Texture", [&](V& v) { v.displayID = d.displayID, v.displayIntensity = d.displayIntensity; }, [](const VideoEditState& s) { return s.currentDisplayID == 0; }},
      {"Halation", [&](V& v) { v.halationSpread = d.halationSpread, v.halationAmount = d.halationAmount; }, [](const VideoEditState& s) { return s.currentHalationSpread == 25; }},
      {"Shoulder", [&](V& v) { v.shoulder = d.shoulder; }, [](const VideoEditState& s) { return s.currentShoulder == 0; }},
      {"Frame Pulse", [&](V& v) { v.exposurePulse = d.exposurePulse; }, [](const VideoEditState& s) { return s.currentExposurePulseIntensity == 0; }},
      {"Frame Rate", [](V&) {}, [](const VideoEditState& s) { return s.frameRateStep() == 0 && s.currentFrameRateStep == 0; }},
  };
  // One row for the filter prefix plus the 26 table rows. A new table row needs a case here and a
  // higher count.
  EXPECT_EQ(std::size(rows), 27u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // A new state per row keeps one removal from hiding the effect of the next.
    VideoEditState s;
    editEverything(s);
    // Taken after the edits and before the removal; it's the baseline for the comparison.
    const VideoEffectValues before = s.effectValues();
    // Only the label matters to removeStackRow; the other fields are filler.
    EXPECT_TRUE(R::removeStackRow(s, {row.label, "", nullptr, nullptr}));
    // Equality over the whole value set is what proves the "nothing else" part of the test.
    EXPECT_EQ(s.effectValues(), withDefault(before, row.reset));
    EXPECT_TRUE(row.committed(s));
    // The filter and its intensity may change only for the Filter row; every other row must leave
    // them at the edited values.
    const bool isLook = std::string(row.label).starts_with("Filter");
    EXPECT_EQ(s.selectedFilterId(), isLook ? "NO FILTER" : "FLM01");
    EXPECT_EQ(s.filterIntensity(), isLook ? 1.0f : 0.5f);
    // The step is checked apart from the effect values: it stays at 2 for each row but its own,
    // whose predicate expects 0.
    if (std::string(row.label) != "Frame Rate") {
      EXPECT_EQ(s.frameRateStep(), 2.0f);
    }
  }
}

// A label that matches neither the filter prefix nor a table row must return false and leave the
// effect values and the chosen filter as they were.
TEST(VideoEditHostRules, AnUnknownRowChangesNothing) {
  VideoEditState s;
  editEverything(s);
  const auto before = s.effectValues();
  EXPECT_FALSE(R::removeStackRow(s, {"Motion", "", nullptr, nullptr}));
  EXPECT_FALSE(R::removeStackRow(s, {"", "", nullptr, nullptr}));
  EXPECT_EQ(s.effectValues(), before);
  EXPECT_EQ(s.selectedFilterId(), "FLM01");
}

// Edits everything, adds a trim, a crop and an applied preset, then removes the edits. The effect
// values must equal a fresh state's, the preset must be gone, and the trim, crop and chromatic
// type must survive.
TEST(VideoEditHostRules, RemovingAllEditsEqualsAFreshStateButKeepsTrimCropAndChromaticType) {
  VideoEditState s;
  editEverything(s);
  s.trimStart = 1.5;
  s.trimEnd = 4.0;
  CropperState crop;
  crop.cropBoxFrame = {0, 0, 50, 50};
  s.cropperState = crop;
  s.lastAppliedPresetName = std::string("MIRVOK#3");
  s.lastAppliedPresetKey = std::string("key");
  // Read before the removal, so the check at the end doesn't depend on where the token starts.
  const int64_t token = s.presetApplyToken();
  R::removeAllEdits(s);

  VideoEditState fresh;
  // removeAllEdits keeps the chromatic type that editEverything set to 3, so the expected state
  // has to carry the same value.
  fresh.chromaticID = 3;
  EXPECT_EQ(s.effectValues(), fresh.effectValues());
  EXPECT_EQ(s.selectedFilterId(), "NO FILTER");
  EXPECT_EQ(s.filterIntensity(), 1.0f);
  EXPECT_EQ(s.frameRateStep(), 0.0f);
  // Samples of the committed copies. Several defaults aren't zero, such as 6500, 100 and 0.5, so a
  // removal that merely zeroed the settings would fail here.
  EXPECT_EQ(s.currentBrightness, 0.0f);
  EXPECT_EQ(s.currentWhiteBalance, 6500.0f);
  EXPECT_EQ(s.currentHslBlueSaturation, 100.0f);
  EXPECT_EQ(s.currentDisplayIntensity, 0.5f);
  EXPECT_EQ(s.currentFrameRateStep, 0.0f);
  EXPECT_EQ(s.chromaticID(), 3);
  EXPECT_EQ(s.trimStart(), 1.5);
  EXPECT_EQ(s.trimEnd(), 4.0);
  // Only the presence of the crop is checked, not its frame.
  EXPECT_TRUE(s.cropperState().has_value());
  EXPECT_FALSE(s.lastAppliedPresetName().has_value());
  EXPECT_FALSE(s.lastAppliedPresetKey().has_value());
  // One removal moves the token by exactly one.
  EXPECT_EQ(s.presetApplyToken(), token + 1);
}

TEST(VideoEditHostRules, TheNextPresetNameCountsOnFromTheStoredCounter) {
  // Declared first so that it lives through both reads and the write between them.
  fnd::TemporaryContainer container;
  // The counter reads as 0 at this point, and the name adds 1.
  EXPECT_EQ(R::nextPresetName(), "MIRVOK#1");
  // Stores 41 directly, so the next name shows that the counter is read again at each call and not
  // remembered.
  fnd::UserDefaults::standard()->set("presetCounter", int64_t(41));
  EXPECT_EQ(R::nextPresetName(), "MIRVOK#42");
}

}  // namespace
}  // namespace mirvok
