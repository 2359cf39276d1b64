/*
 * Checks the video editor's tool and texture lists, the test that tells a changed tool from a
 * neutral one, what a tap leaves in the edit state and screen state, and where a strip scrolls.
 * Most tests walk a table whose rows each prepare a new state, make one call and compare the
 * result. The fixture puts a badge registry over a temporary defaults file in place before each
 * test, because taps record seen badges through that registry, and installs one over the standard
 * defaults afterwards. The tests that tap several times in a row use the fixture's own state and
 * screen, so there the order of the taps matters.
 */
#include "editor/video/VideoToolLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "editor/photo/ToolBadges.h"
#include "editor/video/VideoEditorScreenState.h"
#include "editor/video/VideoPanelRules.h"
#include "platform/av/Asset.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/TestClips.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using S = VideoEditState;

// The id is what the tap and active functions match on, while the two names are display text and
// may differ from it: "Brightness" is shown as "Exposure" and "OOF" as "No-Focus".
struct Names {
  const char* id;
  const char* shortName;
  const char* longName;
};

// The size is asserted before the loop, so a list that is too short ends this helper instead of
// being indexed past its end. The assertion returns from the helper only, so the calling test
// still goes on to its next list.
void expectList(const VideoToolList& list, const std::vector<Names>& names) {
  ASSERT_EQ(list.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].id);
    EXPECT_EQ(list[i]->id, names[i].id);
    EXPECT_EQ(list[i]->shortName, names[i].shortName);
    EXPECT_EQ(list[i]->longName, names[i].longName);
    // Only the presence of an icon is checked, not which picture it is.
    EXPECT_TRUE(list[i]->icon);
  }
}

class VideoToolListsTest : public ::testing::Test {
 protected:
  // Runs before each test. The UUID in the folder name keeps test processes that run at the same
  // time from sharing one defaults file.
  void SetUp() override {
    test::loadBundleOnce();
    dir_ = std::filesystem::temp_directory_path() / ("badges-" + fnd::UUID().uuidString());
    std::filesystem::create_directories(dir_);
    defaults_ = std::make_shared<fnd::UserDefaults>(dir_ / "defaults.json");
    // Both badge tables are empty, so no tool has a badge unless a test installs its own registry.
    // The badge test does so over the same defaults_, which lets it read back what a tap stored.
    ToolBadgeRegistry::install(ToolBadgeRegistry({}, {}, defaults_));
  }
  // The registry is installed statically and outlives the fixture, so it has to be replaced here
  // or later tests would go on using this one's defaults. The folder is removed only after that.
  void TearDown() override {
    ToolBadgeRegistry::install(ToolBadgeRegistry({}, {}, fnd::UserDefaults::standard()));
    std::filesystem::remove_all(dir_);
  }
  // Builds a descriptor with nothing but an id. That is enough for the calls tested here, and it
  // also allows ids that are in no list, such as "Motion" or "Paper".
  LTool tool(const char* id) {
    LTool t;
    t.id = id;
    return t;
  }
  std::filesystem::path dir_;
  std::shared_ptr<fnd::UserDefaults> defaults_;
  // Shared by the taps within one test; the table tests declare local ones instead, so that no row
  // sees what an earlier row left.
  S state;
  VideoEditorScreenState screen;
};

// The order is part of the expectation, since the names are compared index by index. Adding,
// moving or renaming a row in a list means changing the matching table here.
TEST_F(VideoToolListsTest, TheThreeListsInOrder) {
  expectList(videoBasicTools(), {{"Trim", "Trim", "Trim"},
                                 {"Crop", "Crop", "Crop"},
                                 {"Brightness", "Exposure", "Exposure"},
                                 {"Contrast", "Contrast", "Contrast"},
                                 {"Temperature", "White Balance", "White Balance"},
                                 {"Skin tone", "Skin Tone", "Skin Tone"},
                                 {"Shadows", "Shadows", "Shadows"},
                                 {"Highlights", "Highlights", "Highlights"},
                                 {"Saturation", "Saturation", "Saturation"},
                                 {"vibrance", "Vibrance", "Vibrance"},
                                 {"hsl", "HSL", "HSL"},
                                 {"Sharpen", "Sharpen", "Sharpen"}});
  expectList(videoEffectTools(), {{"Grain", "Grain", "Grain"},
                                  {"filmBlur", "Film Blur", "Film Blur"},
                                  {"OOF", "No-Focus", "No-Focus"},
                                  {"colortone", "Color Tone", "Color Tone"},
                                  {"vignette", "Vignette", "Vignette"},
                                  {"Smear", "Vintage Glow", "Vintage Glow"},
                                  {"Halation", "Halation", "Halation"},
                                  {"ExposurePulse", "Frame Pulse", "Frame Pulse"},
                                  {"Shoulder", "Shoulder", "Shoulder"},
                                  {"FrameRate", "Frame Rate", "Frame Rate"},
                                  {"Resolution", "Resolution", "Resolution"},
                                  {"cromatic", "Chromatic", "Chromatic"}});
  expectList(textureCategoryList(), {{"Edges", "Edges", "Edges"},
                                     {"Archive", "Archive", "Archive"},
                                     {"Distortion", "Distortion", "Distortion"},
                                     {"Display", "Display", "Display"}});
  // The resolution entry is one shared descriptor; the others are new on each call.
  EXPECT_EQ(videoEffectTools()[10], resolutionTool());
  // Shared pointers compare by address, so entries with equal contents still count as different.
  // Both temporary lists live until the comparison is done, so the second entry can't land on the
  // first one's freed address.
  EXPECT_NE(videoEffectTools()[0], videoEffectTools()[0]);
}

TEST_F(VideoToolListsTest, TheListFollowsTheTab) {
  // The first id is enough to tell the two lists apart, as the full contents are checked in the
  // test above.
  EXPECT_EQ(currentToolList(VideoEditTab::tools).front()->id, "Trim");
  EXPECT_EQ(currentToolList(VideoEditTab::effects).front()->id, "Grain");
  for (auto tab : {VideoEditTab::edits, VideoEditTab::filters, VideoEditTab::textures})
    EXPECT_TRUE(currentToolList(tab).empty());
}

// One row of the active test: a change that makes the tool active or, with `active` false, one
// that keeps it neutral.
struct ActiveCase {
  // Names a tool in one table and a texture category in the other, as both active tests share this
  // row type.
  const char* id;
  // Applied to a default-built state, so a row names only the fields that differ from it.
  std::function<void(S&)> change;
  bool active;
};

TEST_F(VideoToolListsTest, TheActiveTestOfEveryTool) {
  // The rows pin the neutral points and tolerances. A trim start of 0.04 is still neutral and 0.06
  // is not; with a duration of 10, an end of 9.96 is neutral and 9.9 is active. Contrast,
  // highlights and saturation rest at 1, HSL saturation at 100 and HSL hue at 0. Secondary
  // settings don't count alone: grain size, smear radius, halation spread, the chromatic ID and
  // the colour tone intensity leave their tools neutral.
  const ActiveCase cases[] = {
      {"Trim", [](S& s) { s.trimStart = 0.04; s.videoDurationSeconds = 10; s.trimEnd = 10; }, false},
      {"Trim", [](S& s) { s.trimStart = 0.06; }, true},
      {"Trim", [](S& s) { s.videoDurationSeconds = 10; s.trimEnd = 9.9; }, true},
      {"Trim", [](S& s) { s.videoDurationSeconds = 10; s.trimEnd = 9.96; }, false},
      {"Trim", [](S& s) { s.trimEnd = -1; }, false},  // no duration yet
      {"Crop", [](S& s) { s.cropperState = CropperState{}; }, true},
      {"Crop", [](S&) {}, false},
      {"Brightness", [](S& s) { s.brightness = 0.1f; }, true},
      {"Brightness", [](S& s) { s.brightness = 0; }, false},
      {"Contrast", [](S& s) { s.contrast = 1.0f; }, false},
      {"Contrast", [](S& s) { s.contrast = 1.01f; }, true},
      {"Temperature", [](S& s) { s.tint = 5; }, true},
      {"Temperature", [](S& s) { s.whiteBalance = 6400; s.tint = 0; }, true},
      {"Temperature", [](S&) {}, false},
      {"Skin tone", [](S& s) { s.skinTone = 0.001f; }, true},
      {"Shadows", [](S& s) { s.shadow = -0.2f; }, true},
      {"Highlights", [](S& s) { s.highlight = 1.0f; }, false},
      {"Highlights", [](S& s) { s.highlight = 0.9f; }, true},
      {"Saturation", [](S& s) { s.saturation = 1.0f; }, false},
      {"Saturation", [](S& s) { s.saturation = 0.5f; }, true},
      {"vibrance", [](S& s) { s.vibrance = 0.3f; }, true},
      {"hsl", [](S&) {}, false},
      {"hsl", [](S& s) { s.hslMagentaLightness = 101; }, true},
      {"hsl", [](S& s) { s.hslRedHue = -0.1f; }, true},
      {"hsl", [](S& s) { s.hslAquaSaturation = 100; }, false},
      {"Sharpen", [](S& s) { s.sharpen = 0.2f; }, true},
      {"Grain", [](S& s) { s.grainAmount = 0.2f; }, true},
      {"Grain", [](S& s) { s.grainSize = 2; s.grainColor = 2; }, false},
      {"filmBlur", [](S& s) { s.filmBlur = 1; }, true},
      {"OOF", [](S& s) { s.focus = 1; }, true},
      {"colortone", [](S& s) { s.colorToneID = 2; }, true},
      {"colortone", [](S& s) { s.colorToneIntensity = 0.2f; }, false},
      {"vignette", [](S& s) { s.vignette = 0.5f; }, true},
      {"Smear", [](S& s) { s.smearIntensity = 0.5f; }, true},
      {"Smear", [](S& s) { s.smearRadius = 50; }, false},
      {"Halation", [](S& s) { s.halationAmount = 0.5f; }, true},
      {"Halation", [](S& s) { s.halationSpread = 50; }, false},
      {"ExposurePulse", [](S& s) { s.exposurePulseIntensity = 0.5f; }, true},
      {"Shoulder", [](S& s) { s.shoulder = 0.5f; }, true},
      {"FrameRate", [](S& s) { s.frameRateStep = 2; }, true},
      {"Resolution", [](S& s) { s.loRes = 3; }, true},
      {"cromatic", [](S& s) { s.chromatic = 3; }, true},
      {"cromatic", [](S& s) { s.chromaticID = 3; }, false},
      {"brightness", [](S& s) { s.brightness = 1; }, false},  // ids match exactly
      {"Lo-res", [](S& s) { s.loRes = 3; }, false},
  };
  for (const ActiveCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Built anew for each row, otherwise a change from an earlier row could make a neutral one
    // look active.
    S s;
    c.change(s);
    EXPECT_EQ(isVideoToolActive(s, tool(c.id)), c.active);
  }
  S changed;
  // Brightness is changed first so that the false result comes from the absent id and not from a
  // state that has nothing active in it.
  changed.brightness = 1;
  EXPECT_FALSE(isVideoToolActive(changed, LTool{}));  // no id
}

// A tool that counted as active here would show as changed before the user touched it. Duration
// and trim end are both set to 10 because Trim compares the two: the untouched trim covers the
// whole clip.
TEST_F(VideoToolListsTest, EveryListedToolIsNeutralOnAFreshState) {
  S fresh;
  fresh.videoDurationSeconds = 10;
  fresh.trimEnd = 10;
  for (const auto& list : {videoBasicTools(), videoEffectTools()})
    for (const auto& t : list) EXPECT_FALSE(isVideoToolActive(fresh, *t)) << *t->id;
}

TEST_F(VideoToolListsTest, TheActiveTestOfEveryTextureCategory) {
  // The chosen id decides, not the strength: archiveID 1 is active even at intensity 0, while
  // displayID 0 stays neutral at intensity 0.9. "Paper" stays inactive with frameID 2, the very
  // change that makes "Edges" active.
  const ActiveCase cases[] = {
      {"Edges", [](S& s) { s.frameID = 2; }, true},
      {"Edges", [](S& s) { s.edgeInset = 0.2f; }, false},
      {"Archive", [](S& s) { s.archiveID = 1; s.archiveIntensity = 0; }, true},
      {"Distortion", [](S& s) { s.distortionID = 5; }, true},
      {"Display", [](S& s) { s.displayID = 0; s.displayIntensity = 0.9f; }, false},
      {"Display", [](S& s) { s.displayID = 3; }, true},
      {"Paper", [](S& s) { s.frameID = 2; }, false},
  };
  for (const ActiveCase& c : cases) {
    SCOPED_TRACE(c.id);
    S s;
    c.change(s);
    EXPECT_EQ(isTextureCategoryActive(s, tool(c.id)), c.active);
  }
  EXPECT_FALSE(isTextureCategoryActive(S(), LTool{}));
}

// One opener: the state before the tap, and what the tap must leave.
struct OpenCase {
  const char* id;
  // Runs before the tap, on a state that no other row has touched.
  std::function<void(S&)> before;
  // Takes the state as const, so a check can read what the tap left but not alter it.
  std::function<void(const S&)> expect;
};

// Start values are copies of the current settings taken at the tap. Some tools also correct a
// setting before the copy is made, which the chromatic and colour tone rows cover.
TEST_F(VideoToolListsTest, EachToolStoresItsStartValuesAndOpensItsPanel) {
  // Makes a check that the slider panel is open for the given id. The returned closure keeps only
  // the pointer, which is fine for the string literals passed here because they last for the whole
  // run.
  const auto slider = [](const char* id) {
    return [id](const S& s) { EXPECT_EQ(s.activeSliderToolId(), std::optional<std::string>(id)); };
  };
  const OpenCase cases[] = {
      {"Trim", [](S& s) { s.videoDurationSeconds = 8; s.trimStart = 1; s.trimEnd = 6; },
       [](const S& s) {
         EXPECT_EQ(s.trimStartStartValue, 1);
         EXPECT_EQ(s.trimEndStartValue, 6);
         EXPECT_TRUE(s.isTrimOverlayVisible());
       }},
      {"Trim", [](S& s) { s.trimStart = 1; },
       [](const S& s) {
         // There is no duration in this row, so the tap stores nothing: the start value stays 0
         // although trimStart is 1, and the panel stays closed. The loop below still expects Trim
         // to be selected.
         EXPECT_EQ(s.trimStartStartValue, 0);
         EXPECT_FALSE(s.isTrimOverlayVisible());
       }},
      {"Grain", [](S& s) { s.grainAmount = 0.3f; s.grainSize = 2; s.grainColor = 1; },
       [](const S& s) {
         EXPECT_FLOAT_EQ(s.grainAmountStartValue, 0.3f);
         EXPECT_EQ(s.grainSizeStartValue, 2);
         EXPECT_EQ(s.grainColorStartValue, 1);
         EXPECT_TRUE(s.isGrainOverlayVisible());
       }},
      {"cromatic", [](S& s) { s.chromatic = 0; s.chromaticID = 3; s.currentChromaticID = 3; },
       [](const S& s) {
         // With an amount of 0 the effect is off, so the tap puts the old choice of 3 back to 1.
         // This happens before the start values are stored, hence the stored id is 1 and not 3.
         EXPECT_EQ(s.chromaticID(), 1);
         EXPECT_EQ(s.currentChromaticID, 1);
         EXPECT_EQ(s.chromaticIDStartValue, 1);
         EXPECT_TRUE(s.isChromaticOverlayVisible());
       }},
      {"cromatic", [](S& s) { s.chromatic = 20; s.chromaticID = 3; },
       [](const S& s) {
         // An amount of 20 means the effect is in use, so the chosen id 3 survives the tap and is
         // stored as it is.
         EXPECT_EQ(s.chromaticID(), 3);
         EXPECT_FLOAT_EQ(s.chromaticStartValue, 20);
         EXPECT_EQ(s.chromaticIDStartValue, 3);
       }},
      {"colortone", [](S& s) { s.colorToneID = 0; s.colorToneIntensity = 0.2f; },
       [](const S& s) {
         // With no tone chosen (ID 0) the tap raises the intensity from 0.2 to 1, and the stored
         // start value is the raised one.
         EXPECT_FLOAT_EQ(s.colorToneIntensity(), 1.0f);
         EXPECT_FLOAT_EQ(s.colorToneIntensityStartValue, 1.0f);
         EXPECT_EQ(s.colorToneIDStartValue, 0);
         EXPECT_EQ(s.activeSliderToolId(), std::optional<std::string>("colortone"));
       }},
      {"colortone", [](S& s) { s.colorToneID = 2; s.colorToneIntensity = 0.2f; },
       [](const S& s) {
         // With tone 2 chosen the intensity is the user's own setting, so 0.2 is kept and stored.
         EXPECT_FLOAT_EQ(s.colorToneIntensity(), 0.2f);
         EXPECT_FLOAT_EQ(s.colorToneIntensityStartValue, 0.2f);
         EXPECT_EQ(s.colorToneIDStartValue, 2);
       }},
      {"Temperature", [](S& s) { s.whiteBalance = 5000; s.tint = 3; },
       [&](const S& s) {
         EXPECT_FLOAT_EQ(s.whiteBalanceStartValue, 5000);
         EXPECT_FLOAT_EQ(s.tintStartValue, 3);
         slider("Temperature")(s);
       }},
      {"Smear", [](S& s) { s.smearRadius = 40; s.smearIntensity = 0.5f; },
       [&](const S& s) {
         EXPECT_FLOAT_EQ(s.smearRadiusStartValue, 40);
         EXPECT_FLOAT_EQ(s.smearIntensityStartValue, 0.5f);
         slider("Smear")(s);
       }},
      {"Halation", [](S& s) { s.halationSpread = 40; s.halationAmount = 0.5f; },
       [&](const S& s) {
         EXPECT_FLOAT_EQ(s.halationSpreadStartValue, 40);
         EXPECT_FLOAT_EQ(s.halationAmountStartValue, 0.5f);
         slider("Halation")(s);
       }},
      {"hsl", [](S& s) { s.hslRedHue = 2; s.hslMagentaLightness = 120; },
       [&](const S& s) {
         // The first and the last of these HSL fields stand for the whole set; the ones between
         // them are not checked here.
         EXPECT_FLOAT_EQ(s.hslRedHueStartValue, 2);
         EXPECT_FLOAT_EQ(s.hslMagentaLightnessStartValue, 120);
         slider("hsl")(s);
       }},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.id);
    S s;
    VideoEditorScreenState sc;
    c.before(s);
    selectVideoTool(s, sc, tool(c.id));
    // Checked for every row, including the Trim row whose panel doesn't open: selecting a tool
    // doesn't depend on its panel.
    EXPECT_EQ(s.selectedToolId(), std::optional<std::string>(c.id));
    c.expect(s);
  }
}

// One loop can serve all these tools because the panel description names the fields through member
// pointers. It also ties the two sides together: the start field that the description gives must
// be the one the tap fills.
TEST_F(VideoToolListsTest, EachSingleSliderToolStoresItsOneStartValue) {
  for (const char* id : {"Brightness", "Contrast", "Highlights", "Shadows", "Saturation",
                         "vibrance", "Sharpen", "Skin tone", "filmBlur", "OOF", "ExposurePulse",
                         "Shoulder", "Resolution", "vignette", "FrameRate"}) {
    SCOPED_TRACE(id);
    S s;
    VideoEditorScreenState sc;
    // Copied by value, so v doesn't depend on how long the returned description lives. An id
    // without a description or slider would fail on this line.
    const VideoToolSlider v = videoToolPanelDescription(id)->sliders.at(0);
    // Reads as s.*(v.value): the state field that this slider edits. The slider's own maximum is
    // used because the tools have different scales and no single number would suit them all.
    s.*v.value = v.config.maximum;
    selectVideoTool(s, sc, tool(id));
    EXPECT_FLOAT_EQ(s.*v.start, v.config.maximum);
    EXPECT_EQ(s.activeSliderToolId(), std::optional<std::string>(id));
    EXPECT_FALSE(s.isGrainOverlayVisible() || s.isTrimOverlayVisible());
  }
}

TEST_F(VideoToolListsTest, AnUnknownToolIsOnlySelected) {
  selectVideoTool(state, screen, tool("Motion"));
  EXPECT_EQ(state.selectedToolId(), std::optional<std::string>("Motion"));
  EXPECT_FALSE(isAnyPanelVisible(state));
  // A descriptor without an id can't be selected, so the tap leaves the earlier selection,
  // "Motion", in place instead of clearing it.
  selectVideoTool(state, screen, LTool{});
  EXPECT_EQ(state.selectedToolId(), std::optional<std::string>("Motion"));
}

// The token counts requests for the cropper, so an unchanged number means that a tap asked for
// nothing. The taps build on each other: the duration set in the second step still holds in the
// later ones.
TEST_F(VideoToolListsTest, CropAsksForTheCropperOnlyWithADurationAndAKnownSize) {
  // No duration yet: selected, nothing asked.
  screen.sourceDisplaySize = cg::Size{1920, 1080};
  selectVideoTool(state, screen, tool("Crop"));
  EXPECT_EQ(state.selectedToolId(), std::optional<std::string>("Crop"));
  EXPECT_EQ(screen.presentCropperToken(), 0);

  // A duration but no size anywhere: still nothing (the cropper needs the picture's size).
  state.videoDurationSeconds = 4;
  screen.sourceDisplaySize = cg::Size{};
  selectVideoTool(state, screen, tool("Crop"));
  EXPECT_EQ(screen.presentCropperToken(), 0);
  // This screen has no player set, so there is nowhere to take a size from and the tap leaves it
  // at zero.
  EXPECT_EQ(screen.sourceDisplaySize().width, 0);

  // A size of 1 by 1 is not zero, yet it counts as unknown too, so a plain check for an empty size
  // would not be enough.
  screen.sourceDisplaySize = cg::Size{1, 1};
  selectVideoTool(state, screen, tool("Crop"));
  EXPECT_EQ(screen.presentCropperToken(), 0);

  screen.sourceDisplaySize = cg::Size{1920, 1080};
  // Crop is already selected by the earlier taps, and still this one raises the token from 0 to 1:
  // tapping a selected tool again runs the whole check again.
  selectVideoTool(state, screen, tool("Crop"));
  EXPECT_EQ(screen.presentCropperToken(), 1);
}

// The screen's size is left unset on purpose: the tap has to read it from the player's item, store
// it on the screen and then ask for the cropper, all in one call.
TEST_F(VideoToolListsTest, CropTakesTheSizeFromThePlayersItem) {
  av::test::TempDir dir;
  const std::string path = dir.file("clip.mp4");
  av::test::ClipOptions options;
  options.frames = 3;
  // Asserted rather than expected, because without a finished clip the rest of the test has
  // nothing to read.
  ASSERT_EQ(av::test::writeClip(path, options), av::AssetWriter::Status::completed);
  screen.player = av::Player::make(av::PlayerItem::make(av::Asset::make(fnd::URL::fileURL(path))));
  // Set by hand since only a positive duration is required; it need not match the length of the
  // three frames.
  state.videoDurationSeconds = 0.1;
  selectVideoTool(state, screen, tool("Crop"));
  EXPECT_EQ(screen.sourceDisplaySize().width, options.width);
  EXPECT_EQ(screen.sourceDisplaySize().height, options.height);
  EXPECT_EQ(screen.presentCropperToken(), 1);
}

TEST_F(VideoToolListsTest, EachTextureCategoryStoresItsStartValuesAndOpensItsPicker) {
  // Each known category has two values to store, a choice and an amount, such as frameID 3 and
  // edgeInset 0.4 for "Edges". "Paper" has no picker, so its row expects no open panel, yet the
  // selection check in the loop holds for it as well.
  struct Case {
    const char* id;
    std::function<void(S&)> before;
    std::function<void(const S&)> expect;
  } cases[] = {
      {"Edges", [](S& s) { s.frameID = 3; s.edgeInset = 0.4f; },
       [](const S& s) {
         EXPECT_EQ(s.frameIDStartValue, 3);
         EXPECT_FLOAT_EQ(s.edgeInsetStartValue, 0.4f);
         EXPECT_TRUE(s.isEdgesOverlayVisible());
       }},
      {"Archive", [](S& s) { s.archiveID = 2; s.archiveIntensity = 0.6f; },
       [](const S& s) {
         EXPECT_EQ(s.archiveIDStartValue, 2);
         EXPECT_FLOAT_EQ(s.archiveIntensityStartValue, 0.6f);
         EXPECT_TRUE(s.isArchiveOverlayVisible());
       }},
      {"Distortion", [](S& s) { s.distortionID = 2; s.distortionIntensity = 0.6f; },
       [](const S& s) {
         EXPECT_EQ(s.distortionIDStartValue, 2);
         EXPECT_FLOAT_EQ(s.distortionIntensityStartValue, 0.6f);
         EXPECT_TRUE(s.isDistortionOverlayVisible());
       }},
      {"Display", [](S& s) { s.displayID = 2; s.displayIntensity = 0.6f; },
       [](const S& s) {
         EXPECT_EQ(s.displayIDStartValue, 2);
         EXPECT_FLOAT_EQ(s.displayIntensityStartValue, 0.6f);
         EXPECT_TRUE(s.isDisplayOverlayVisible());
       }},
      {"Paper", [](S&) {}, [](const S& s) { EXPECT_FALSE(isAnyPanelVisible(s)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    S s;
    VideoEditorScreenState sc;
    c.before(s);
    selectTextureCategory(s, sc, tool(c.id));
    EXPECT_EQ(s.selectedTextureCategoryId(), std::optional<std::string>(c.id));
    c.expect(s);
  }
}

TEST_F(VideoToolListsTest, ABadgeShowsUntilItsToolIsFirstTapped) {
  // Grain is in both tables with different versions and kinds. The video lookup has to use the
  // second one, which is why the updated badge is expected and not the new one.
  ToolBadgeRegistry::install(ToolBadgeRegistry(
      {{"Grain", {"1", ToolBadge::newTool}}},
      {{"Grain", {"3", ToolBadge::updated}}, {"Archive", {"2", ToolBadge::newTool}}}, defaults_));
  EXPECT_EQ(videoToolBadgeImageName("Grain"), "icon-updated-badge");
  EXPECT_EQ(videoToolBadgeImageName("Archive"), "icon-new-badge");
  EXPECT_EQ(videoToolBadgeImageName("Contrast"), std::nullopt);
  EXPECT_EQ(videoToolBadgeImageName(std::nullopt), std::nullopt);

  selectVideoTool(state, screen, tool("Grain"));
  EXPECT_EQ(screen.newToolBadgeToken(), 1);
  EXPECT_EQ(videoToolBadgeImageName("Grain"), std::nullopt);
  // The stored text joins the "video" prefix, the id and the version from the second table, 3, so
  // a seen mark belongs to one version of one tool.
  EXPECT_EQ(defaults_->stringArray(ToolBadgeRegistry::kSeenKey),
            std::vector<std::string>{"video:Grain@3"});
  // The badge is already marked as seen, so this tap changes no badge and the token has to stay at
  // 1.
  selectVideoTool(state, screen, tool("Grain"));
  EXPECT_EQ(screen.newToolBadgeToken(), 1);  // seen already
  // Texture categories share the registry and the token with the tools, so the first tap on one
  // moves the token from 1 to 2.
  selectTextureCategory(state, screen, tool("Archive"));
  EXPECT_EQ(screen.newToolBadgeToken(), 2);
  EXPECT_EQ(videoToolBadgeImageName("Archive"), std::nullopt);
}

// A tab change ignores both the active flag and the id, as the inactive textures row shows by
// still scrolling to "Edges". The other events need an active strip and, for selection and focus,
// an id in that strip's own list: "Smear" is an effect, so the tools strip doesn't move.
TEST_F(VideoToolListsTest, WhereTheStripsScroll) {
  // Kept in locals because the rows below hold pointers to these lists.
  const VideoToolList tools = videoBasicTools(), effects = videoEffectTools();
  const VideoToolList textures = textureCategoryList();
  using E = StripEvent;
  struct Case {
    const char* name;
    E event;
    bool active;
    // Null stands for a tab without a list; the loop passes an empty list in its place.
    const VideoToolList* list;
    std::optional<std::string> id;
    // Compared field by field through the defaulted ==, so the animation lengths have to match
    // exactly: 0.25 for a second tap on the tab, 0.3 for a focus request and none for the rest.
    std::optional<StripScroll> expected;
  } cases[] = {
      {"to TOOLS", E::tabChanged, true, &tools, {}, StripScroll{"Trim", true, {}}},
      {"to EFFECTS", E::tabChanged, true, &effects, {}, StripScroll{"Grain", true, {}}},
      {"textures on any tab", E::tabChanged, false, &textures, {}, StripScroll{"Edges", true, {}}},
      {"a tab without a list", E::tabChanged, false, nullptr, {}, std::nullopt},
      {"reselect", E::tabReselected, true, &tools, {}, StripScroll{"Trim", false, 0.25}},
      {"reselect elsewhere", E::tabReselected, false, &textures, {}, std::nullopt},
      {"selection", E::selectionChanged, true, &effects, "Smear", StripScroll{"Smear", false, {}}},
      {"selection of the other list", E::selectionChanged, true, &tools, "Smear", std::nullopt},
      {"no selection", E::selectionChanged, true, &tools, std::nullopt, std::nullopt},
      {"selection hidden", E::selectionChanged, false, &effects, "Smear", std::nullopt},
      {"focus", E::focusRequested, true, &effects, "Grain", StripScroll{"Grain", false, 0.3}},
      {"focus of an effect on textures", E::focusRequested, true, &textures, "Grain", std::nullopt},
      {"focus hidden", E::focusRequested, false, &effects, "Grain", std::nullopt},
  };
  const VideoToolList none;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stripScroll(c.event, c.active, c.list ? *c.list : none, c.id), c.expected);
  }
}

}  // namespace
}  // namespace mirvok
