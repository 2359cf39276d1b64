/*
 * Checks the rules behind the video editor's panels on plain VideoEditState values, without
 * showing a view. Value texts, the slider table, snapping, haptics and heights are checked mostly
 * through tables of cases, one row per input. The close and done tests share a path: a fresh state
 * is opened with open(), changed with edit(), recorded with snapshot() and compared after the
 * action. Tools of the slider slot and HSL go through member pointers instead, because their
 * values depend on the active tool id. The haptics log outlives a single test, so each test that
 * reads it clears it first.
 */
#include "editor/video/VideoPanelRules.h"

#include <gtest/gtest.h>

#include "platform/uikit/Haptics.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using S = VideoEditState;

struct TextCase {
  const char* name;
  // A plain function pointer taking one float, so a text function with more parameters needs a
  // wrapper to fit the table.
  std::string (*text)(float);
  float value;
  const char* expected;
};

// The offset is the neutral value in points: 100 for values resting at 1, so 0.4 gives 40 - 100 =
// -60, and 0 for values resting at 0, so 0.25 gives +25.
std::string highlightsText(float x) { return signedPointsText(x, 100); }
std::string shadowsText(float x) { return signedPointsText(x, 0); }

TEST(VideoPanelTexts, EveryValueText) {
  // The rows sit on rounding edges. Exposure 1.25 is an exact tie that printf's "%.1f" would
  // normally turn into 1.2, yet 1.3 is expected. 0.005f lies just below 0.005, so percent reaches
  // 1% only if the product with 100 is rounded to float; kept in double it stays under 0.5.
  // Kelvin, tint, whole and offset cut instead of rounding, and offset cuts before it subtracts:
  // 99.5 becomes 99, then 99 - 100 = -1.
  const TextCase cases[] = {
      {"exposure", exposureText, 0, "0"},
      {"exposure", exposureText, 0.5f, "+0.5"},
      {"exposure", exposureText, 2, "+2.0"},
      {"exposure", exposureText, -0.3f, "-0.3"},
      {"exposure", exposureText, -2, "-2.0"},
      {"exposure", exposureText, 0.04f, "0"},
      {"exposure", exposureText, 0.05f, "+0.1"},
      {"exposure", exposureText, 1.25f, "+1.3"},
      {"contrast", contrastText, 1.0f, "0"},
      {"contrast", contrastText, 1.05f, "+50"},
      {"contrast", contrastText, 0.95f, "-50"},
      {"contrast", contrastText, 1.1f, "+100"},
      {"contrast", contrastText, 0.9f, "-100"},
      {"points/100", highlightsText, 1.0f, "0"},
      {"points/100", highlightsText, 0.4f, "-60"},
      {"points/100", highlightsText, 1.5f, "+50"},
      {"points/100", highlightsText, 0, "-100"},
      {"points/0", shadowsText, 0.25f, "+25"},
      {"points/0", shadowsText, -0.004f, "0"},
      {"points/0", shadowsText, -1, "-100"},
      {"tenths", signedTenthsText, 0, "0"},
      {"tenths", signedTenthsText, 2.5f, "+25"},
      {"tenths", signedTenthsText, 20, "+200"},
      {"resolution", resolutionText, 0, "OFF"},
      {"resolution", resolutionText, 1, "1080p"},
      {"resolution", resolutionText, 2, "720p"},
      {"resolution", resolutionText, 3, "576p"},
      {"resolution", resolutionText, 4, "480p"},
      {"resolution", resolutionText, 5, "360p"},
      {"resolution", resolutionText, 6, "240p"},
      {"resolution", resolutionText, 2.5f, "576p"},
      {"resolution", resolutionText, 7, "OFF"},
      {"percent", percentText, 0.5f, "50%"},
      {"percent", percentText, 0.005f, "1%"},
      {"percent", percentText, 0.004f, "0%"},
      {"percent", percentText, 0.555f, "56%"},
      {"percent", percentText, 1, "100%"},
      {"frame rate", frameRateText, 0, "OFF"},
      {"frame rate", frameRateText, 1, "24"},
      {"frame rate", frameRateText, 2, "18"},
      {"frame rate", frameRateText, 3, "16"},
      {"frame rate", frameRateText, 4, "12"},
      {"frame rate", frameRateText, 5, "8"},
      {"kelvin", kelvinText, 6549, "6500"},
      {"kelvin", kelvinText, 6500, "6500"},
      {"kelvin", kelvinText, 3599, "3500"},
      {"tint", tintText, 12, "+12"},
      {"tint", tintText, -7, "-7"},
      {"tint", tintText, -7.9f, "-7"},
      {"tint", tintText, 0.9f, "0"},
      {"whole", wholeNumberText, 25, "25"},
      {"whole", wholeNumberText, 25.9f, "25"},
      {"empty", emptyText, 0.01f, ""},
      {"chromatic", chromaticAmountText, 0, "0"},
      {"chromatic", chromaticAmountText, 0.4f, "0"},
      {"chromatic", chromaticAmountText, 0.5f, "+1"},
      {"chromatic", chromaticAmountText, 37, "+37"},
      {"chromatic", chromaticAmountText, 100, "+100"},
      {"hue", hueText, 0.05f, "+1"},
      {"hue", hueText, -0.05f, "-1"},
      {"hue", hueText, 0.04f, "0"},
      {"hue", hueText, 7, "+70"},
      {"hue", hueText, -7, "-70"},
      {"offset", offsetText, 100.9f, "0"},
      {"offset", offsetText, 101, "+1"},
      {"offset", offsetText, 99.5f, "-1"},
      {"offset", offsetText, 0, "-100"},
      {"offset", offsetText, 70, "-30"},
      {"offset", offsetText, 130, "+30"},
  };
  for (const TextCase& c : cases) {
    // The expectation below is one line shared by all rows, so the trace is what tells which row
    // failed.
    SCOPED_TRACE(testing::Message() << c.name << " " << c.value);
    EXPECT_EQ(c.text(c.value), c.expected);
  }
}

TEST(VideoPanelTexts, ValuesThePanelsNeverSeeReadAsZero) {
  // Converting NaN, infinity or a float beyond the integer's range to an integer is undefined in
  // C++, so the text functions have to catch these before the conversion. 1e30 is finite but far
  // above the int64_t maximum, which is why a check for finite values alone is not enough.
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), 1e30f}) {
    EXPECT_EQ(tintText(bad), "0");
    EXPECT_EQ(percentText(bad), "0%");
    EXPECT_EQ(resolutionText(bad), "OFF");
  }
}

// One row of the slider slot's table.
struct PanelCase {
  const char* id;
  VideoToolPanelKind kind;
  const char* title;
  const char* label;
  // These four belong to the panel's first slider; the second sliders of the two-slider panels are
  // covered in SecondSlidersAndTracks.
  float minimum, maximum, defaultValue, step;
  // Empty when the panel has no details slug.
  std::optional<std::string> slug;
};

TEST(VideoToolPanelTable, EachToolIdChoosesItsPanel) {
  using K = VideoToolPanelKind;
  const PanelCase cases[] = {
      {"Brightness", K::oneSlider, "Exposure", "AMOUNT", -2, 2, 0, 0.1f, {}},
      {"Contrast", K::oneSlider, "Contrast", "AMOUNT", 0.9f, 1.1f, 1, 0.001f, {}},
      {"Highlights", K::oneSlider, "Highlights", "AMOUNT", 0, 1, 1, 0.01f, {}},
      {"Shadows", K::oneSlider, "Shadows", "AMOUNT", -1, 1, 0, 0.01f, {}},
      {"Saturation", K::oneSlider, "Saturation", "AMOUNT", 0, 2, 1, 0.01f, {}},
      {"vibrance", K::oneSlider, "Vibrance", "AMOUNT", -1, 1, 0, 0.01f, {}},
      {"Sharpen", K::oneSlider, "Sharpen", "AMOUNT", 0, 1, 0, 0.01f, {}},
      {"Skin tone", K::oneSlider, "Skin Tone", "COLOR", -0.015f, 0.015f, 0, 0.001f, {}},
      {"filmBlur", K::oneSlider, "Film Blur", "AMOUNT", 0, 10, 0, 0.1f, "filmBlur"},
      {"OOF", K::oneSlider, "No-Focus", "AMOUNT", 0, 20, 0, 0.1f, "OOF"},
      {"Resolution", K::oneSlider, "Resolution", "RESOLUTION", 0, 6, 0, 1, {}},
      {"vignette", K::oneSlider, "Vignette", "VISIBILITY", 0, 1, 0, 0.01f, "vignette"},
      {"FrameRate", K::oneSlider, "Frame Rate", "FPS", 0, 5, 0, 1, {}},
      {"Temperature", K::twoSliders, "White Balance", "KELVIN", 3500, 9500, 6500, 100, {}},
      {"Smear", K::twoSliders, "Vintage Glow", "AREA", 0, 100, 10, 1, "Smear"},
      {"Halation", K::twoSliders, "Halation", "SPREAD", 0, 100, 25, 1, "Halation"},
      {"ExposurePulse", K::oneSlider, "Frame Pulse", "INTENSITY", 0, 1, 0, 0.01f, {}},
      {"Shoulder", K::oneSlider, "Shoulder", "AMOUNT", 0, 1, 0, 0.01f, "Shoulder"},
  };
  // An untouched state supplies the expected defaults, so changing a default in VideoEditState
  // without changing the table, or the other way round, fails here.
  const S fresh;
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.id);
    const auto panel = videoToolPanelDescription(c.id);
    // Has to be an assertion that stops the test, since the lines below dereference the optional.
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->kind, c.kind);
    EXPECT_EQ(panel->title, c.title);
    EXPECT_EQ(panel->detailsSlug, c.slug);
    // The count is settled before sliders[0] is read; going on with an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(panel->sliders.size(), c.kind == K::twoSliders ? 2u : 1u);
    const ToolSliderConfig& config = panel->sliders[0].config;
    EXPECT_EQ(config.label, c.label);
    EXPECT_FLOAT_EQ(config.minimum, c.minimum);
    EXPECT_FLOAT_EQ(config.maximum, c.maximum);
    EXPECT_FLOAT_EQ(config.defaultValue, c.defaultValue);
    EXPECT_FLOAT_EQ(config.step, c.step);
    for (const VideoToolSlider& s : panel->sliders) {
      // Each default is the edit value's own default.
      EXPECT_EQ(s.config.defaultValue, (fresh.*s.value)());
      // An empty std::function throws std::bad_function_call when it is called, so every slider
      // needs a format, even one whose text is always empty.
      EXPECT_TRUE(s.config.format);
    }
  }
  // HSL brings no sliders of its own; its 24 values are reached through videoHSLFields().
  EXPECT_EQ(videoToolPanelDescription("hsl")->kind, K::hsl);
  EXPECT_TRUE(videoToolPanelDescription("hsl")->sliders.empty());
  EXPECT_EQ(videoToolPanelDescription("colortone")->kind, K::colorTone);
  EXPECT_EQ(videoToolPanelDescription("colortone")->detailsSlug, "colortone");
  // Near misses must find nothing: "brightness" differs from its id only in case, "Vibrance" and
  // "Skin Tone" are titles whose ids are "vibrance" and "Skin tone", and Trim and Grain are panels
  // opened by their own flags.
  for (const char* other : {"brightness", "Vibrance", "Skin Tone", "Trim", "Grain", ""})
    EXPECT_FALSE(videoToolPanelDescription(other)) << other;
}

TEST(VideoToolPanelTable, SecondSlidersAndTracks) {
  // Comes before the descriptions are built, because the tracks use colours looked up by name and
  // the result for "ColorAccent" is dereferenced below.
  test::loadBundleOnce();
  const auto wb = videoToolPanelDescription("Temperature");
  const ToolSliderConfig& tint = wb->sliders[1].config;
  EXPECT_EQ(tint.label, "TINT");
  EXPECT_FLOAT_EQ(tint.minimum, -50);
  EXPECT_FLOAT_EQ(tint.maximum, 50);
  EXPECT_FLOAT_EQ(tint.step, 1);
  ASSERT_TRUE(wb->sliders[0].config.gradientColors);
  EXPECT_EQ(wb->sliders[0].config.gradientColors->min, systemColor("systemBlue"));
  EXPECT_EQ(wb->sliders[0].config.gradientColors->mid, fixedColor::darkGray);
  ASSERT_TRUE(tint.gradientColors);
  EXPECT_EQ(tint.gradientColors->max, *ui::Color::named("ColorAccent"));
  // Calling the formats through the config shows that each slider got the right one: kelvin cuts
  // to whole hundreds, tint adds a sign.
  EXPECT_EQ(wb->sliders[0].config.format(6549), "6500");
  EXPECT_EQ(tint.format(12), "+12");

  const auto smear = videoToolPanelDescription("Smear");
  EXPECT_EQ(smear->sliders[1].config.label, "AMOUNT");
  // This amount is shown in hundredths, so 0.25 reads +25, unlike the area slider beside it, which
  // runs from 0 to 100.
  EXPECT_EQ(smear->sliders[1].config.format(0.25f), "+25");
  EXPECT_EQ(videoToolPanelDescription("Halation")->sliders[1].config.label, "AMOUNT");

  const auto skin = videoToolPanelDescription("Skin tone");
  EXPECT_TRUE(skin->sliders[0].config.valueIndicator);
  // Skin tone is the one-slider panel checked for both extras, a gradient track and a picture for
  // the value; Brightness stands for the panels with neither.
  EXPECT_EQ(skin->sliders[0].config.gradientColors->mid, systemColor("systemOrange"));
  EXPECT_FALSE(videoToolPanelDescription("Brightness")->sliders[0].config.gradientColors);
  EXPECT_FALSE(videoToolPanelDescription("Brightness")->sliders[0].config.valueIndicator);
}

TEST(VideoToolPanelTable, SnappingOfTheConfiguredSteps) {
  struct Case {
    // The expected value is the nearest multiple of the step, with halves going up in these rows:
    // 6450 / 100 = 64.5 becomes 65, so 6500, while 6449 gives 6400. For -0.0074 the quotient is
    // -7.4, which becomes -7 and so -0.007.
    float value, step, expected;
  } cases[] = {
      {0.437f, 0.1f, 0.4f},  {6449, 100, 6400},    {6450, 100, 6500},  {36.5f, 1, 37},
      {36.49f, 1, 36},       {1.0504f, 0.001f, 1.05f}, {0.555f, 0.01f, 0.56f}, {-0.0074f, 0.001f, -0.007f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " step " << c.step);
    // Multiples of 0.1 or 0.001 have no exact binary form, so the comparison allows a few units in
    // the last place.
    EXPECT_FLOAT_EQ(snappedSliderValue(c.value, c.step), c.expected);
  }
}

TEST(VideoPanelHaptics, OnlyArrivingOnTheDefaultPlaysOneImpact) {
  struct Case {
    float before, now;
    // In row order: arriving on the default plays, resting on it does not, moving elsewhere does
    // not, and jumping across it from -0.1 to 0.1 does not either, because only the end point of a
    // move counts.
    size_t impacts;
  } cases[] = {{0.2f, 0, 1}, {0, 0, 0}, {0.2f, 0.1f, 0}, {-0.1f, 0.1f, 0}};
  for (const Case& c : cases) {
    ui::haptics::log().clear();
    sliderMoved(c.before, c.now, 0);
    EXPECT_EQ(ui::haptics::log().size(), c.impacts) << c.before << " → " << c.now;
  }
  // The last row expects no impact and leaves the log empty, so front() below is sure to be the
  // entry of the next call. A row with an impact added at the end of the table would stop the test
  // here.
  ASSERT_TRUE(ui::haptics::log().empty());
  sliderMoved(0.2f, 0, 0);
  EXPECT_EQ(ui::haptics::log().front(), "impact medium 1");
}

TEST(VideoPanelHaptics, ResetPlaysOnlyWhenAway) {
  float value = 3;
  // The binding reads and writes the local through references, so `value` has to outlive it.
  sui::Binding<float> binding([&] { return value; }, [&](float v) { value = v; });
  ui::haptics::log().clear();
  resetSlider(binding, 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(ui::haptics::log().size(), 1u);
  // The log is not cleared between the two resets: the first moves 3 to 1 and plays, the second
  // finds 1 already there, and the count stays at 1.
  resetSlider(binding, 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(ui::haptics::log().size(), 1u);
}

// Moves every value the panel edits away from where it opened.
void edit(S& s, VideoPanel panel) {
  // The numbers only have to differ from the defaults, since the done test needs a committed value
  // to change. Chromatic must also stay above 0, because done treats strength 0 as a special case.
  switch (panel) {
    case VideoPanel::intensity: s.filterIntensity = 0.3f; break;
    case VideoPanel::grain:
      s.grainAmount = 0.7f;
      s.grainSize = 2;
      s.grainColor = 1;
      break;
    case VideoPanel::chromatic:
      s.chromatic = 40;
      s.chromaticID = 3;
      break;
    case VideoPanel::trim:
      s.trimStart = 1;
      s.trimEnd = 2;
      break;
    case VideoPanel::edges:
      s.edgeInset = 0.2f;
      s.frameID = 3;
      break;
    case VideoPanel::archive:
      s.archiveIntensity = 0.8f;
      s.archiveID = 4;
      break;
    case VideoPanel::distortion:
      s.distortionIntensity = 0.8f;
      s.distortionID = 4;
      break;
    case VideoPanel::display:
      s.displayIntensity = 0.8f;
      s.displayID = 4;
      break;
    // The slider slot edits whatever values its tool id selects, so there is no fixed set to
    // change here; separate tests cover it.
    case VideoPanel::slider: break;
  }
}

// Sets only the visibility flag and captures no start values, so a test that closes the panel
// relies on the start fields it set itself or on their defaults.
void open(S& s, VideoPanel panel) {
  switch (panel) {
    case VideoPanel::intensity: s.isIntensityViewVisible = true; break;
    case VideoPanel::grain: s.isGrainOverlayVisible = true; break;
    case VideoPanel::chromatic: s.isChromaticOverlayVisible = true; break;
    case VideoPanel::trim: s.isTrimOverlayVisible = true; break;
    case VideoPanel::edges: s.isEdgesOverlayVisible = true; break;
    case VideoPanel::archive: s.isArchiveOverlayVisible = true; break;
    case VideoPanel::distortion: s.isDistortionOverlayVisible = true; break;
    case VideoPanel::display: s.isDisplayOverlayVisible = true; break;
    // This panel has no flag; it counts as open while activeSliderToolId holds a value.
    case VideoPanel::slider: break;
  }
}

// The live values and the committed ones a panel touches, as one comparable record.
struct Snapshot {
  // Each list is compared only with the same list of another snapshot, so the order is free but
  // has to stay fixed. Everything is held as double, which represents the float values exactly.
  std::vector<double> live, committed;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const S& s) {
  // The integer values need an explicit double(...), because brace initialisation rejects a
  // narrowing conversion from a non-constant integer; float to double is not narrowing and needs
  // none.
  return {{s.filterIntensity(), s.grainAmount(), double(s.grainSize()), double(s.grainColor()),
           s.chromatic(), double(s.chromaticID()), s.trimStart(), s.trimEnd(), s.edgeInset(),
           double(s.frameID()), s.archiveIntensity(), double(s.archiveID()),
           s.distortionIntensity(), double(s.distortionID()), s.displayIntensity(),
           double(s.displayID())},
          {s.currentFilterIntensity(), s.currentGrainAmount, double(s.currentGrainSize),
           double(s.currentGrainColor), s.currentChromatic, double(s.currentChromaticID),
           s.currentTrimStart, s.currentTrimEnd, s.currentEdgeInset, double(s.currentFrameID),
           s.currentArchiveIntensity, double(s.currentArchiveID), s.currentDistortionIntensity,
           double(s.currentDistortionID), s.currentDisplayIntensity,
           double(s.currentDisplayID)}};
}

// Every panel except the slider slot. A new panel with a flag of its own belongs here as well as
// in open(), edit() and snapshot(), or the loops below will not exercise it.
const VideoPanel kFlagPanels[] = {VideoPanel::intensity, VideoPanel::grain, VideoPanel::chromatic,
                                  VideoPanel::trim,      VideoPanel::edges, VideoPanel::archive,
                                  VideoPanel::distortion, VideoPanel::display};

TEST(VideoPanelActions, CloseRestoresTheStartValuesOfEveryFlagPanel) {
  for (VideoPanel panel : kFlagPanels) {
    SCOPED_TRACE(int(panel));
    S s;
    // Start values as an opener stores them: the values of the moment it opened.
    s.chromatic = 5;
    s.chromaticStartValue = 5;
    // The live id keeps its default, so this start value has to equal that default for the
    // snapshots to match. The other panels likewise depend on start defaults that agree with the
    // live defaults.
    s.chromaticIDStartValue = 1;
    open(s, panel);
    const Snapshot before = snapshot(s);
    edit(s, panel);
    closeVideoPanel(s, panel);
    // Compares all values, not just those of the closed panel, so closing must neither commit
    // anything nor write into another panel's fields.
    EXPECT_EQ(snapshot(s), before);
    EXPECT_FALSE(isVideoPanelOpen(s, panel));
  }
}

TEST(VideoPanelActions, DoneCommitsTheLiveValuesOfEveryFlagPanel) {
  for (VideoPanel panel : kFlagPanels) {
    SCOPED_TRACE(int(panel));
    S s;
    open(s, panel);
    edit(s, panel);
    const Snapshot edited = snapshot(s);
    finishVideoPanel(s, panel);
    const Snapshot after = snapshot(s);
    // Done leaves the live values as the user set them. Chromatic passes because edit() uses
    // strength 40; at 0 its id would be changed.
    EXPECT_EQ(after.live, edited.live);
    // Asks that at least one committed value moved; which value goes where is checked by the tests
    // of single panels.
    EXPECT_NE(after.committed, edited.committed);
    EXPECT_FALSE(isVideoPanelOpen(s, panel));
  }
}

TEST(VideoPanelActions, ChromaticDoneAtZeroPicksTheFirstStyle) {
  S s;
  s.isChromaticOverlayVisible = true;
  s.chromatic = 0;
  s.chromaticID = 3;
  finishVideoPanel(s, VideoPanel::chromatic);
  // With strength 0 the chosen style 3 is replaced by 1, both live and committed, so the two
  // cannot disagree afterwards.
  EXPECT_EQ(s.chromaticID(), 1);
  EXPECT_EQ(s.currentChromaticID, 1);
  EXPECT_FLOAT_EQ(s.currentChromatic, 0);
}

TEST(VideoPanelActions, TexturesCommitIdZeroWithTheStrengthAsItIs) {
  S s;
  s.isArchiveOverlayVisible = true;
  s.archiveID = 0;
  s.archiveIntensity = 0.8f;
  finishVideoPanel(s, VideoPanel::archive);
  // Id 0 gets no special treatment here: the strength 0.8 stays live and is committed, unlike
  // colour tone, where done with id 0 raises the intensity to 1.
  EXPECT_EQ(s.currentArchiveID, 0);
  EXPECT_FLOAT_EQ(s.currentArchiveIntensity, 0.8f);
  EXPECT_FLOAT_EQ(s.archiveIntensity(), 0.8f);
}

TEST(VideoPanelActions, EverySliderToolRevertsAndCommitsItsOwnValues) {
  for (const char* id : {"Brightness", "Contrast", "Highlights", "Shadows", "Saturation",
                         "vibrance", "Sharpen", "Skin tone", "filmBlur", "OOF", "Resolution",
                         "vignette", "FrameRate", "Temperature", "Smear", "Halation",
                         "ExposurePulse", "Shoulder"}) {
    SCOPED_TRACE(id);
    const auto panel = *videoToolPanelDescription(id);
    // Each tool runs twice on a fresh state, first closing and then finishing, so the second run
    // cannot profit from what the first one left.
    for (bool keep : {false, true}) {
      S s;
      // Plays the opener's part by storing the live value as the start value, which is what
      // closing goes back to.
      for (const VideoToolSlider& v : panel.sliders) s.*v.start = (s.*v.value)();
      // Must be set before the action, because close and done find the values to restore or commit
      // through this id.
      s.activeSliderToolId = std::string(id);
      std::vector<float> starts, currents;
      for (const VideoToolSlider& v : panel.sliders) {
        s.*v.value = v.config.maximum;
        starts.push_back(s.*v.start);
        // Recorded before the action, so the checks below can show that closing leaves the
        // committed value alone.
        currents.push_back(s.*v.current);
      }
      keep ? finishVideoPanel(s, VideoPanel::slider) : closeVideoPanel(s, VideoPanel::slider);
      EXPECT_FALSE(s.activeSliderToolId());
      for (size_t i = 0; i < panel.sliders.size(); ++i) {
        const VideoToolSlider& v = panel.sliders[i];
        EXPECT_FLOAT_EQ((s.*v.value)(), keep ? v.config.maximum : starts[i]);
        EXPECT_FLOAT_EQ(s.*v.current, keep ? v.config.maximum : currents[i]);
        EXPECT_FLOAT_EQ(s.*v.start, starts[i]);  // never touched
      }
    }
  }
}

TEST(VideoPanelActions, ColourToneDoneWithoutToneStoresFullIntensity) {
  S s;
  s.activeSliderToolId = std::string("colortone");
  s.colorToneIDStartValue = 2;
  s.colorToneIntensityStartValue = 0.4f;
  s.colorToneID = 0;
  s.colorToneIntensity = 0.3f;
  finishVideoPanel(s, VideoPanel::slider);
  EXPECT_EQ(s.currentColorToneID, 0);
  // Id 0 means no tone is applied, so the 0.3 on the slider is not kept: both the live and the
  // committed intensity become 1.
  EXPECT_FLOAT_EQ(s.colorToneIntensity(), 1.0f);
  EXPECT_FLOAT_EQ(s.currentColorToneIntensity, 1.0f);

  // Done cleared the tool id, so the panel has to be opened again. The start values 2 and 0.4 from
  // the top still stand, and closing brings them back.
  s.activeSliderToolId = std::string("colortone");
  s.colorToneID = 3;
  s.colorToneIntensity = 0.3f;
  closeVideoPanel(s, VideoPanel::slider);
  EXPECT_EQ(s.colorToneID(), 2);
  EXPECT_FLOAT_EQ(s.colorToneIntensity(), 0.4f);
  EXPECT_FALSE(s.activeSliderToolId());
}

TEST(VideoPanelActions, HSLRevertsAndCommitsAll24Values) {
  // Every slot gets its own number: base 10 fills 10 to 33, with band 7, component 2 at 10 + 21 +
  // 2. Two swapped bands or components would therefore show up.
  const auto setAll = [](S& s, float base) {
    for (int64_t band = 0; band < kHSLBandCount; ++band)
      for (int c = 0; c < 3; ++c) setHSLValue(s, band, c, base + float(band * 3 + c));
  };
  const auto expectAll = [](const S& s, float base, const char* what) {
    for (int64_t band = 0; band < kHSLBandCount; ++band)
      for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(hslValue(s, band, c), base + float(band * 3 + c)) << what << band << c;
  };
  S s;
  s.hslSelectedColorIndex = 5;
  // Captured from an untouched state, so the first close has to land on the neutral values.
  s.captureHSLStartValues();
  s.activeSliderToolId = std::string("hsl");
  setAll(s, 10);
  closeVideoPanel(s, VideoPanel::slider);
  // Reads through the field table rather than hslValue(), so this check does not depend on the
  // band and component lookup.
  for (const VideoHSLField& f : videoHSLFields()) EXPECT_EQ((s.*f.live)(), f.neutral);

  s.activeSliderToolId = std::string("hsl");
  setAll(s, 20);
  finishVideoPanel(s, VideoPanel::slider);
  expectAll(s, 20, "kept ");
  for (const VideoHSLField& f : videoHSLFields()) EXPECT_EQ(s.*f.current, (s.*f.live)());

  // The next opening starts from the kept values.
  s.captureHSLStartValues();
  s.activeSliderToolId = std::string("hsl");
  setAll(s, 30);
  closeVideoPanel(s, VideoPanel::slider);
  expectAll(s, 20, "restored ");
  // The selected band is not one of the edited values, so it has to survive two closes and one
  // done.
  EXPECT_EQ(s.hslSelectedColorIndex(), 5);
}

TEST(VideoPanelHSL, ValuesOutsideTheEightBandsReadZeroAndIgnoreWrites) {
  S s;
  // The first and last valid bands are read as well, to catch a bounds check that is too tight;
  // saturation and lightness rest at 100.
  EXPECT_FLOAT_EQ(hslValue(s, 0, 1), 100);
  EXPECT_FLOAT_EQ(hslValue(s, 7, 2), 100);
  // With three values a band, band 8 would start at index 24, just past the last of the 24 fields,
  // and band -1 at index -3.
  for (int64_t band : {-1, 8, 100}) {
    EXPECT_FLOAT_EQ(hslValue(s, band, 0), 0);
    setHSLValue(s, band, 0, 3);
  }
  // Shows that the ignored writes did not land in a neighbouring band either.
  for (const VideoHSLField& f : videoHSLFields()) EXPECT_EQ((s.*f.live)(), f.neutral);
  // Bands count from 0, so index 2 is the third one, yellow.
  setHSLValue(s, 2, 0, 4);
  EXPECT_FLOAT_EQ(s.hslYellowHue(), 4);
}

TEST(VideoPanelHeights, BottomAreaAndPanelHeights) {
  struct Case {
    const char* name;
    std::function<void(S&)> setUp;
    // `panel` is the animation key, which is 0 when no panel changes the height; `bottom` is the
    // real height, which then falls back to page plus tab bar, 120 + 60 = 180. HSL wins over an
    // open grain panel, so that row expects 320 and not 220.
    double panel, bottom;
  } cases[] = {
      {"nothing", [](S&) {}, 0, 180},
      {"hsl over a tall flag", [](S& s) {
         s.activeSliderToolId = std::string("hsl");
         s.isGrainOverlayVisible = true;
       }, 320, 320},
      {"white balance", [](S& s) { s.activeSliderToolId = std::string("Temperature"); }, 220, 220},
      {"colour tone", [](S& s) { s.activeSliderToolId = std::string("colortone"); }, 220, 220},
      {"one slider", [](S& s) { s.activeSliderToolId = std::string("Brightness"); }, 0, 180},
      {"intensity", [](S& s) { s.isIntensityViewVisible = true; }, 0, 180},
      {"trim", [](S& s) { s.isTrimOverlayVisible = true; }, 0, 180},
      {"grain", [](S& s) { s.isGrainOverlayVisible = true; }, 220, 220},
      {"chromatic", [](S& s) { s.isChromaticOverlayVisible = true; }, 220, 220},
      {"display", [](S& s) { s.isDisplayOverlayVisible = true; }, 220, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S s;
    c.setUp(s);
    EXPECT_EQ(videoPanelHeight(s), c.panel);
    EXPECT_EQ(videoBottomAreaHeight(s, 120), c.bottom);
  }
  S none;
  EXPECT_FALSE(isAnyPanelVisible(none));
  for (VideoPanel p : kFlagPanels) {
    S s;
    open(s, p);
    EXPECT_TRUE(isAnyPanelVisible(s)) << int(p);
  }
  // Any id counts as a visible panel, even one that the slider table has no entry for.
  none.activeSliderToolId = std::string("anything");
  EXPECT_TRUE(isAnyPanelVisible(none));
}

TEST(VideoPanelHeights, TabPageHeights) {
  struct Case {
    bool newTab;
    VideoEditTab tab;
    // Only the edits tab with the new layout depends on the inset, and not in proportion to it: 0
    // gives 180, 2 gives 176 and 34 gives 174. The other rows stay at 120 whatever the inset.
    double inset, page;
  } cases[] = {
      {true, VideoEditTab::edits, 34, 174},  {true, VideoEditTab::edits, 0, 180},
      {true, VideoEditTab::edits, 2, 176},   {true, VideoEditTab::filters, 34, 120},
      {false, VideoEditTab::edits, 34, 120}, {true, VideoEditTab::textures, 0, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.tab) << " " << c.inset);
    const double page = videoTabPageHeight(c.newTab, c.tab, c.inset);
    EXPECT_EQ(page, c.page);
    // With no panel open the bottom area is the page plus the 60 of the tab bar, so a page of 174
    // gives 234.
    EXPECT_EQ(videoBottomAreaHeight(VideoEditState(), page), c.page + 60);
  }
}

}  // namespace
}  // namespace mirvok
