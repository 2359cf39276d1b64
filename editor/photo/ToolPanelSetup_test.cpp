/*
 * Checks the panel tables, the texts made from slider and texture values, and the rule for when a
 * tool counts as changed. Most tests walk a table of cases and fetch the tool by id, so a renamed
 * id fails here as well as a changed number. Unlike the snapping tests of ToolPanelRules, the
 * texts here are made from raw values, which shows the truncation on its own.
 */
#include "editor/photo/ToolPanelSetup.h"

#include <gtest/gtest.h>

#include "render/photo/GetLTool.h"

namespace mirvok::editor {
namespace {

// The cases sit on the edges of the rounding. Exposure rounds, so 0.05 gives "+0.1", while the
// other number texts truncate toward zero: −0.259 gives "-25" and 3599 K gives "3500". Saturation
// at 0.009 truncates to 0 before the offset and so reads "-100".
TEST(ToolPanelSetup, ValueTextsPerTool) {
  struct Case {
    const char* id;
    int slider;  // 0: one-slider panel; 1, 2: the two-slider panel's sliders
    float value;
    const char* text;
  } cases[] = {
      {"Brightness", 0, 0.26f, "+0.3"},   {"Brightness", 0, 0.04f, "0"},
      {"Brightness", 0, -0.04f, "0"},     {"Brightness", 0, -1.26f, "-1.3"},
      {"Brightness", 0, -1.0f, "-1.0"},   {"Brightness", 0, 2.0f, "+2.0"},
      {"Brightness", 0, 0.05f, "+0.1"},   {"Contrast", 0, 1.0f, "0"},
      {"Contrast", 0, 1.0374f, "+37"},    {"Contrast", 0, 0.95f, "-50"},
      {"Highlights", 0, 0.5f, "-50"},     {"Highlights", 0, 1.0f, "0"},
      {"Highlights", 0, 0.999f, "-1"},    {"Shadows", 0, 0.255f, "+25"},
      {"Shadows", 0, -0.259f, "-25"},     {"Saturation", 0, 1.5f, "+50"},
      {"Saturation", 0, 0.009f, "-100"},  {"vibrance", 0, 0.01f, "+1"},
      {"vibrance", 0, 0.009f, "0"},       {"Sharpen", 0, 0.5f, "+50"},
      {"filmBlur", 0, 0.55f, "+5"},       {"vignette", 0, 0.456f, "45%"},
      {"OOF", 0, 19.99f, "+199"},         {"Shoulder", 0, 0, "0"},
      {"Lo-res", 0, 12.7f, "12%"},        {"Skin tone", 0, 0.01f, ""},
      {"Temperature", 1, 6549, "6500"},   {"Temperature", 1, 3599, "3500"},
      {"Temperature", 2, 0, "0"},         {"Temperature", 2, 12.9f, "+12"},
      {"Temperature", 2, -3.5f, "-3"},    {"Motion", 1, 1.0f, ""},
      {"Motion", 2, 50.5f, "+50"},        {"Smear", 1, 10.9f, "10"},
      {"Smear", 2, 0.257f, "+25"},        {"Halation", 1, 25, "25"},
      {"Halation", 2, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.value));
    const SliderSetup* setup = nullptr;
    if (c.slider == 0) {
      // The lookup returns null for an unknown id, so it is asserted before its result is
      // dereferenced.
      ASSERT_TRUE(oneSliderTool(c.id));
      setup = &oneSliderTool(c.id)->slider;
    } else {
      ASSERT_TRUE(twoSliderTool(c.id));
      setup = c.slider == 1 ? &twoSliderTool(c.id)->first : &twoSliderTool(c.id)->second;
    }
    EXPECT_EQ(setup->valueText(c.value), c.text);
  }
}

// The range ends at 1, where 100 − 100 gives "0", the highest text. front() needs a text that is
// not empty, which the plain form gives for each finite value in this range.
TEST(ToolPanelSetup, HighlightsNeverShowAPlus) {
  const auto& slider = oneSliderTool("Highlights")->slider;
  for (float v = slider.minimum; v <= slider.maximum; v += 0.01f)
    EXPECT_NE(slider.valueText(v).front(), '+') << v;
}

// The floats are compared exactly, which works because table and test use the same literals and
// nothing is computed in between.
TEST(ToolPanelSetup, RangesLabelsAndTitleStyles) {
  struct Case {
    const char* id;
    float minimum, maximum;
    const char* label;
    bool underlined;
  } cases[] = {
      {"Brightness", -2, 2, "Amount", false},    {"Contrast", 0.9f, 1.1f, "Amount", false},
      {"Highlights", 0, 1, "Amount", false},     {"Skin tone", -0.015f, 0.015f, "Color", false},
      {"Shadows", -1, 1, "Amount", false},       {"Saturation", 0, 2, "Amount", false},
      {"vibrance", -1, 1, "Amount", false},      {"Sharpen", 0, 1, "Amount", false},
      {"filmBlur", 0, 10, "Amount", true},       {"vignette", 0, 1, "Visibility", true},
      {"OOF", 0, 20, "Amount", true},            {"Shoulder", 0, 1, "Amount", true},
      {"Lo-res", 0, 25, "Amount", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto* tool = oneSliderTool(c.id);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->slider.minimum, c.minimum);
    EXPECT_EQ(tool->slider.maximum, c.maximum);
    EXPECT_STREQ(tool->slider.label, c.label);
    EXPECT_EQ(tool->underlined, c.underlined);
    // A one-slider id has to be missing from the two-slider table, so the id alone decides which
    // panel a tool gets.
    EXPECT_FALSE(twoSliderTool(c.id));
  }
  const auto* temperature = twoSliderTool("Temperature");
  ASSERT_TRUE(temperature);
  EXPECT_EQ(temperature->first.minimum, 3500);
  EXPECT_EQ(temperature->first.maximum, 9500);
  EXPECT_EQ(temperature->second.minimum, -50);
  EXPECT_FALSE(temperature->underlined);
  EXPECT_FALSE(temperature->showsMask);
  const auto* motion = twoSliderTool("Motion");
  ASSERT_TRUE(motion);
  EXPECT_EQ(motion->first.maximum, 6.283185f);
  EXPECT_TRUE(motion->showsMask);
  // Ids are exact bytes.
  for (const char* id : {"brightness", "Vibrance", "HSL", "Lo-Res", "skin tone", "", "Adjust", "hazy"}) {
    // All three lookups compare case, so "Vibrance" misses the row spelled "vibrance".
    EXPECT_FALSE(oneSliderTool(id)) << id;
    EXPECT_FALSE(twoSliderTool(id)) << id;
    EXPECT_FALSE(textureKind(id)) << id;
  }
}

TEST(ToolPanelSetup, ChangeIndicatorFollowsTheWatchedValuesOnly) {
  const LAdjustments fresh;
  GetLTool catalogue;
  // Walks the whole tool catalogue with an untouched edit. A tool added there without watched
  // values returns an empty answer, which is not equal to false, and fails here until
  // toolIsChanged knows it.
  for (const auto& list : {catalogue.basics(), catalogue.effects(), catalogue.textures()})
    for (const auto& tool : list) {
      SCOPED_TRACE(*tool->id);
      const auto changed = toolIsChanged(*tool->id, fresh);
      // On an optional, EXPECT_FALSE tests that it is empty, not that it holds false. Adjust is
      // the one tool expected to have no answer.
      if (*tool->id == "Adjust")
        EXPECT_FALSE(changed);
      else
        EXPECT_EQ(changed, false);
    }
  // The cases that expect false mostly move a field that belongs to the tool but is not watched,
  // such as the paper intensity or the grain size. The last one returns to the default, which
  // counts as unchanged because only values are compared.
  struct Case {
    const char* name;
    void (*change)(LAdjustments&);
    const char* id;
    bool changed;
  } cases[] = {
      {"white balance", [](LAdjustments& a) { a.whiteBalance = 6000; }, "Temperature", true},
      {"tint", [](LAdjustments& a) { a.tint = 1; }, "Temperature", true},
      {"hsl magenta lightness", [](LAdjustments& a) { a.hslMagentaLightness = 99; }, "hsl", true},
      {"edge inset", [](LAdjustments& a) { a.textureEdgeInset = 0.1f; }, "Edge", true},
      {"paper variant", [](LAdjustments& a) { a.texturePaperID = 3; }, "Paper", true},
      {"colour tone", [](LAdjustments& a) { a.colorToneID = 2; }, "colortone", true},
      {"paper intensity", [](LAdjustments& a) { a.texturePaperIntensity = 0.5f; }, "Paper", false},
      {"grain size", [](LAdjustments& a) { a.grainSize = 2; }, "Grain", false},
      {"tone intensity", [](LAdjustments& a) { a.colorToneIntensity = 0.5f; }, "colortone", false},
      {"motion angle", [](LAdjustments& a) { a.motionAngle = 1; }, "Motion", false},
      {"moved and back", [](LAdjustments& a) { a.brightness = 0.5f; a.brightness = 0; },
       "Brightness", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LAdjustments edit;
    c.change(edit);
    // An empty optional equals neither true nor false, so a tool without an answer fails in either
    // case.
    EXPECT_EQ(toolIsChanged(c.id, edit), c.changed);
  }
}

// An inset of 0.09 gives trunc(0.9) = 0 and must show no minus. For the width, (430 − 40) / 4 is
// 97.5 points per variant, times 13.
TEST(ToolPanelSetup, TextureTexts) {
  const auto& paper = *textureKind("Paper");
  const auto& edge = *textureKind("Edge");
  EXPECT_FALSE(paper.isEdge());
  EXPECT_TRUE(edge.isEdge());
  EXPECT_EQ(textureAmountText(paper, 1.0f), "100%");
  EXPECT_EQ(textureAmountText(paper, 0.257f), "25%");
  EXPECT_EQ(textureAmountText(edge, 0), "0");
  EXPECT_EQ(textureAmountText(edge, 0.5f), "-5");
  EXPECT_EQ(textureAmountText(edge, 0.09f), "0");
  EXPECT_EQ(textureVariantTitle(0), "VARIANT: 1");
  EXPECT_EQ(textureVariantTitle(3), "VARIANT: 4");
  EXPECT_DOUBLE_EQ(textureControlWidth(430, 13), 1267.5);
  struct Case {
    const char* id;
    size_t variants;
  } kinds[] = {{"Paper", 13}, {"Light", 13}, {"Digital", 11}, {"Dust", 12}, {"Edge", 30}};
  // The list lengths are fixed here, so adding or removing a texture means changing this table
  // too; the length also sets the width of the variant control.
  for (const auto& k : kinds) EXPECT_EQ(textureKind(k.id)->list().size(), k.variants) << k.id;
}

}  // namespace
}  // namespace mirvok::editor
