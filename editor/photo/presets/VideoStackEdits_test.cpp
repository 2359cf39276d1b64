#include "editor/photo/presets/VideoStackEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/video/VideoEditState.h"

namespace mirvok {
namespace {

struct Row {
  std::string label, amount;
  std::string toolID;  // empty: no tool
};

std::vector<Row> rowsOf(const VideoEditState& s,
                        const std::vector<LFilterCollection>& collections = {}) {
  std::vector<Row> out;
  for (const auto& r : makeVideoStackEdits(s, collections))
    out.push_back({r.edits, r.amount, r.tool && r.tool->id ? *r.tool->id : ""});
  return out;
}

void expectRows(const std::vector<Row>& got, const std::vector<Row>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].label, want[i].label);
    EXPECT_EQ(got[i].amount, want[i].amount);
    EXPECT_EQ(got[i].toolID, want[i].toolID);
  }
}

TEST(VideoStackEdits, AFreshStateHasNoRows) {
  const VideoEditState s;
  EXPECT_TRUE(makeVideoStackEdits(s, {}).empty());
}

// Each case changes a fresh state and lists every row it then shows.
TEST(VideoStackEdits, RowsFollowTheChangedSettings) {
  struct Case {
    const char* name;
    std::function<void(VideoEditState&)> change;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"look only",
       [](auto& s) { s.selectedFilterId = "ZZ99", s.filterIntensity = 0.555f; },
       {{"Filter: ZZ99", "Intensity: 55%", ""}}},
      {"brightness up",
       [](auto& s) { s.brightness = 0.26f; },
       {{"Exposure", "Amount: +0.3", "Brightness"}}},
      {"brightness down",
       [](auto& s) { s.brightness = -0.2f; },
       {{"Exposure", "Amount: -0.2", "Brightness"}}},
      {"brightness near zero",
       [](auto& s) { s.brightness = 0.01f; },
       {{"Exposure", "Amount: 0.0", "Brightness"}}},
      {"contrast up",
       [](auto& s) { s.contrast = 1.05f; },
       {{"Contrast", "Amount: +50", "Contrast"}}},
      {"contrast down",
       [](auto& s) { s.contrast = 0.95f; },
       {{"Contrast", "Amount: -50", "Contrast"}}},
      {"contrast truncated",
       [](auto& s) { s.contrast = 0.9995f; },
       {{"Contrast", "Amount: -1", "Contrast"}}},
      {"contrast barely",
       [](auto& s) { s.contrast = 1.0004f; },
       {{"Contrast", "Amount: 0", "Contrast"}}},
      {"tint only",
       [](auto& s) { s.tint = 12.7f; },
       {{"White Balance", "Kelvin: 6500, Tint: +12", "Temperature"}}},
      {"kelvin",
       [](auto& s) {
         s.whiteBalance = 5480;
         s.tint = -3;
       },
       {{"White Balance", "Kelvin: 5400, Tint: -3", "Temperature"}}},
      {"skin negative",
       [](auto& s) { s.skinTone = -0.0001f; },
       {{"Skin Tone", "More red", "Skin tone"}}},
      {"skin small positive",
       [](auto& s) { s.skinTone = 0.0005f; },
       {{"Skin Tone", "More yellow", "Skin tone"}}},
      {"shadow", [](auto& s) { s.shadow = 0.3f; }, {{"Shadows", "Amount: +30", "Shadows"}}},
      {"highlight up",
       [](auto& s) { s.highlight = 1.2f; },
       {{"Highlights", "Amount: 20", "Highlights"}}},
      {"highlight down",
       [](auto& s) { s.highlight = 0.7f; },
       {{"Highlights", "Amount: -30", "Highlights"}}},
      {"saturation",
       [](auto& s) { s.saturation = 1.5f; },
       {{"Saturation", "Amount: +50", "Saturation"}}},
      {"vibrance", [](auto& s) { s.vibrance = -0.25f; }, {{"Vibrance", "Amount: -25", "vibrance"}}},
      {"one hsl lightness",
       [](auto& s) { s.hslMagentaLightness = 99; },
       {{"HSL", "Adjusted colors", "hsl"}}},
      {"sharpen", [](auto& s) { s.sharpen = 0.4f; }, {{"Sharpen", "Amount: +40", "Sharpen"}}},
      {"grain size and colour alone",
       [](auto& s) {
         s.grainSize = 2;
         s.grainColor = 1;
       },
       {}},
      {"grain",
       [](auto& s) {
         s.grainAmount = 0.5f;
         s.grainSize = 0;
         s.grainColor = 2;
       },
       {{"Grain", "Visibility: 50%, COLOR, XS", "Grain"}}},
      {"grain defaults",
       [](auto& s) {
         s.grainAmount = 0.3f;
         s.grainColor = 7;
       },
       {{"Grain", "Visibility: 30%, MODERN, M", "Grain"}}},
      {"film blur", [](auto& s) { s.filmBlur = 0.55f; }, {{"Film Blur", "Amount: +5", "filmBlur"}}},
      {"focus", [](auto& s) { s.focus = 1.0f; }, {{"No-Focus", "Amount: +10", "OOF"}}},
      {"colour tone",
       [](auto& s) {
         s.colorToneID = 3;
         s.colorToneIntensity = 0.6f;
       },
       {{"Color Tone", "Visibility: 60%, Brown", "colortone"}}},
      {"colour tone unknown",
       [](auto& s) { s.colorToneID = 5; },
       {{"Color Tone", "Visibility: 100%, ", "colortone"}}},
      {"colour tone intensity alone", [](auto& s) { s.colorToneIntensity = 0.2f; }, {}},
      {"vignette rounded",
       [](auto& s) { s.vignette = 0.126f; },
       {{"Vignette", "Visibility: 13%", "vignette"}}},
      {"smear",
       [](auto& s) {
         s.smearIntensity = 0.2f;
         s.smearRadius = 12.9f;
       },
       {{"Vintage Glow", "Amount: +20, Area: 12", "Smear"}}},
      {"halation",
       [](auto& s) { s.halationAmount = 0.4f; },
       {{"Halation", "Amount: +40, Spread: 25", ""}}},
      {"pulse",
       [](auto& s) { s.exposurePulseIntensity = 0.75f; },
       {{"Frame Pulse", "Intensity: 75%", ""}}},
      {"shoulder", [](auto& s) { s.shoulder = -0.1f; }, {{"Shoulder", "Amount: -10", ""}}},
      {"frame rate half step", [](auto& s) { s.frameRateStep = 0.5f; }, {}},
      {"frame rate", [](auto& s) { s.frameRateStep = 3; }, {{"Frame Rate", "16 fps", ""}}},
      {"frame rate past the table",
       [](auto& s) { s.frameRateStep = 7; },
       {{"Frame Rate", "OFF", ""}}},
      {"resolution rounding to zero", [](auto& s) { s.loRes = 0.4f; }, {}},
      {"resolution", [](auto& s) { s.loRes = 1.6f; }, {{"Resolution", "720p", "Resolution"}}},
      {"resolution past the table",
       [](auto& s) { s.loRes = 9; },
       {{"Resolution", "OFF", "Resolution"}}},
      {"chromatic",
       [](auto& s) {
         s.chromatic = 3.7f;
         s.chromaticID = 3;
       },
       {{"Chromatic", "Amount: +3, R/B", "cromatic"}}},
      {"chromatic kind alone", [](auto& s) { s.chromaticID = 2; }, {}},
      {"edge inset",
       [](auto& s) {
         s.frameID = 8;
         s.edgeInset = 0.25f;
       },
       {{"Edge Texture", "Inset: 25%, Rounded I", "Edge"}}},
      {"edge intensity",
       [](auto& s) { s.frameID = 7; },
       {{"Edge Texture", "Intensity: 100%, Broadcast", "Edge"}}},
      {"edge unknown overlay",
       [](auto& s) { s.frameID = 99; },
       {{"Edge Texture", "Inset: 100%, \u2014", "Edge"}}},
      {"archive",
       [](auto& s) { s.archiveID = 1; },
       {{"Archive Texture", "Visibility: 50%, Dust", ""}}},
      {"distortion",
       [](auto& s) {
         s.distortionID = 4;
         s.distortionIntensity = 0.3f;
       },
       {{"Distortion Texture", "Visibility: 30%, Film Weave", ""}}},
      {"display",
       [](auto& s) { s.displayID = 5; },
       {{"Display Texture", "Visibility: 50%, Softness", ""}}},
      {"overlay amount alone", [](auto& s) { s.archiveIntensity = 0.9f; }, {}},
      {"not a number",
       [](auto& s) { s.shadow = std::nanf(""); },
       {{"Shadows", "Amount: 0", "Shadows"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VideoEditState s;
    c.change(s);
    expectRows(rowsOf(s), c.rows);
  }
}

TEST(VideoStackEdits, EveryRowInTheSheetOrder) {
  VideoEditState s;
  s.selectedFilterId = "A1";
  s.brightness = 0.1f, s.contrast = 1.1f, s.tint = 1, s.skinTone = 1, s.shadow = 0.1f;
  s.highlight = 1.1f, s.saturation = 1.1f, s.vibrance = 0.1f, s.hslRedHue = 5, s.sharpen = 0.1f;
  s.grainAmount = 0.1f, s.filmBlur = 0.5f, s.focus = 0.5f, s.colorToneID = 1, s.vignette = 0.1f;
  s.smearIntensity = 0.1f, s.halationAmount = 0.1f, s.exposurePulseIntensity = 0.1f;
  s.shoulder = 0.1f, s.frameRateStep = 1, s.loRes = 1, s.chromatic = 1, s.frameID = 1;
  s.archiveID = 5, s.distortionID = 3, s.displayID = 4;
  std::vector<std::string> labels;
  for (const auto& r : rowsOf(s)) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Filter: A1",      "Exposure",
                                              "Contrast",        "White Balance",
                                              "Skin Tone",       "Shadows",
                                              "Highlights",      "Saturation",
                                              "Vibrance",        "HSL",
                                              "Sharpen",         "Grain",
                                              "Film Blur",       "No-Focus",
                                              "Color Tone",      "Vignette",
                                              "Vintage Glow",    "Halation",
                                              "Frame Pulse",     "Shoulder",
                                              "Frame Rate",      "Resolution",
                                              "Chromatic",       "Edge Texture",
                                              "Archive Texture", "Distortion Texture",
                                              "Display Texture"}));
}

TEST(VideoStackEdits, TheLookIsNamedByTheLastMatchingEntry) {
  auto look = [](const char* id, const char* name) {
    return std::make_shared<MirvokFilter>(std::string(id), std::string(name), std::nullopt,
                                          std::nullopt);
  };
  const std::vector<LFilterCollection> sections = {
      {"", {look("NO FILTER", "None")}},
      {"Favorites", {look("BR01", "Old name")}},
      {"Films", {look("BR02", "Other"), look("BR01", "Bright")}},
  };
  VideoEditState s;
  s.selectedFilterId = "BR01";
  expectRows(rowsOf(s, sections), {{"Filter: Bright", "Intensity: 100%", ""}});
  s.selectedFilterId = "XX";
  expectRows(rowsOf(s, sections), {{"Filter: XX", "Intensity: 100%", ""}});
}

TEST(VideoStackEdits, RowsCarryIcons) {
  VideoEditState s;
  s.halationAmount = 0.2f;
  s.archiveID = 1;
  s.loRes = 2;
  for (const auto& row : makeVideoStackEdits(s, {})) {
    SCOPED_TRACE(row.edits);
    EXPECT_TRUE(row.icon);  // a missing asset falls back to an empty picture, never none
  }
}

}  // namespace
}  // namespace mirvok
