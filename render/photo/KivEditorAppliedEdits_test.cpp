/*
 * Checks the rows of applied edits: their texts, titles, tools and order. A table of small
 * changes, each made to a fresh editor, pins the exact text of one row at a time. Separate tests
 * cover the look's title, including an identifier the catalogue does not know, and the text layer
 * row together with the order of several rows. The expected numbers depend on 32-bit float
 * products and truncation, so a change to double arithmetic or to rounding can break them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

// A plain white picture is enough, because these tests read edit values and render nothing
// themselves.
std::shared_ptr<KivEditor> editor() {
  return KivEditor::make(solidImage(ui::Color(1, 1, 1, 1), {8, 6}, 1), {8, 6});
}

// Guards the comparison with the defaults: a check against a literal that differs from the default
// value would add a row here.
TEST(AppliedEdits, DefaultEditGivesNoRows) { EXPECT_TRUE(editor()->appliedEdits().empty()); }

TEST(AppliedEdits, ValueTextsIn32BitArithmetic) {
  // Each case changes an editor through `set` and names the one row it expects. `name` is used for
  // the failure trace alone; a null `title` skips the title and tool checks, which the look case
  // needs because its row has no tool.
  const struct {
    const char* name;
    std::function<void(KivEditor&, LAdjustments&)> set;
    const char* title;
    const char* amount;
  } cases[] = {
      {"look",
       [](KivEditor& e, LAdjustments&) { e.selectedFilter = "BR01", e.filterIntensity = 0.755f; },
       nullptr, "Intensity: 75%"},
      {"brightness up", [](KivEditor&, LAdjustments& a) { a.brightness = 0.25f; }, "Exposure",
       "Amount: +0.3"},
      {"brightness negative zero", [](KivEditor&, LAdjustments& a) { a.brightness = -0.04f; },
       "Exposure", "Amount: -0.0"},
      {"brightness one", [](KivEditor&, LAdjustments& a) { a.brightness = 1.0f; }, "Exposure",
       "Amount: +1.0"},
      {"brightness down", [](KivEditor&, LAdjustments& a) { a.brightness = -1.23f; }, "Exposure",
       "Amount: -1.2"},
      {"contrast up", [](KivEditor&, LAdjustments& a) { a.contrast = 1.1f; }, "Contrast",
       "Amount: +100"},
      {"contrast down", [](KivEditor&, LAdjustments& a) { a.contrast = 0.95f; }, "Contrast",
       "Amount: -50"},
      {"white balance", [](KivEditor&, LAdjustments& a) { a.whiteBalance = 5250; }, "White Balance",
       "Kelvin: 5200, Tint: 0"},
      {"tint only", [](KivEditor&, LAdjustments& a) { a.tint = 12.7f; }, "White Balance",
       "Kelvin: 6500, Tint: +12"},
      {"skin tone", [](KivEditor&, LAdjustments& a) { a.skinTone = 0.0005f; }, "Skin Tone",
       "More red"},
      {"skin tone yellow", [](KivEditor&, LAdjustments& a) { a.skinTone = 0.5f; }, "Skin Tone",
       "More yellow"},
      {"shadows", [](KivEditor&, LAdjustments& a) { a.shadow = -0.25f; }, "Shadows", "Amount: -25"},
      {"highlights", [](KivEditor&, LAdjustments& a) { a.highlight = 0.8f; }, "Highlights",
       "Amount: -20"},
      {"highlights up", [](KivEditor&, LAdjustments& a) { a.highlight = 1.3f; }, "Highlights",
       "Amount: 30"},
      {"saturation", [](KivEditor&, LAdjustments& a) { a.saturation = 1.5f; }, "Saturation",
       "Amount: +50"},
      {"vibrance", [](KivEditor&, LAdjustments& a) { a.vibrance = 0.999f; }, "Vibrance",
       "Amount: +99"},
      {"hsl", [](KivEditor&, LAdjustments& a) { a.hslAquaLightness = 90; }, "HSL",
       "Adjusted colors"},
      {"sharpen", [](KivEditor&, LAdjustments& a) { a.sharpen = 0.4f; }, "Sharpen", "Amount: +40"},
      {"grain",
       [](KivEditor&, LAdjustments& a) { a.grainAmount = 0.5f, a.grainColor = 0, a.grainSize = 1; },
       "Grain", "Visibility: 50%, MODERN, M"},
      {"grain vintage",
       [](KivEditor&, LAdjustments& a) { a.grainAmount = 0.3f, a.grainColor = 1, a.grainSize = 0; },
       "Grain", "Visibility: 30%, VINTAGE, XS"},
      {"colour tone",
       [](KivEditor&, LAdjustments& a) { a.colorToneID = 2, a.colorToneIntensity = 0.6f; },
       "Color Tone", "Visibility: 60%, Blue"},
      {"film blur", [](KivEditor&, LAdjustments& a) { a.filmBlur = 0.35f; }, "Film Blur",
       "Amount: +3"},
      {"vignette", [](KivEditor&, LAdjustments& a) { a.vignette = 0.42f; }, "Vignette",
       "Visibility: 42%"},
      {"motion", [](KivEditor&, LAdjustments& a) { a.motionRadius = 12.9f; }, "Motion Blur",
       "Amount: +12"},
      {"focus", [](KivEditor&, LAdjustments& a) { a.focus = 0.05f; }, "No-Focus", "Amount: 0"},
      {"smear", [](KivEditor&, LAdjustments& a) { a.smearIntensity = 0.5f; }, "Vintage Glow",
       "Amount: +50, Area: 10"},
      {"halation", [](KivEditor&, LAdjustments& a) { a.halationAmount = 0.2f; }, "Halation",
       "Amount: +20, Spread: 25"},
      {"shoulder", [](KivEditor&, LAdjustments& a) { a.shoulder = 0.1f; }, "Shoulder",
       "Amount: +10"},
      {"low res", [](KivEditor&, LAdjustments& a) { a.loRes = 40; }, "Low-Res", "Amount: 40%"},
      {"chromatic", [](KivEditor&, LAdjustments& a) { a.cromatic = 5, a.chromaticID = 1; },
       "Chromatic", "Amount: +5, PRISM"},
      {"chromatic rb", [](KivEditor&, LAdjustments& a) { a.cromatic = 5, a.chromaticID = 3; },
       "Chromatic", "Amount: +5, R/B"},
      {"edge inset only", [](KivEditor&, LAdjustments& a) { a.textureEdgeInset = 0.3f; },
       "Edge Texture", "Inset: -3, NONE"},  // identifier 0 is the "NONE" row
      {"edge", [](KivEditor&, LAdjustments& a) { a.textureEdgeID = 28; }, "Edge Texture",
       "Inset: 0, Proof I"},
      {"edge not in list", [](KivEditor&, LAdjustments& a) { a.textureEdgeID = 21; },
       "Edge Texture", "Inset: 0, "},
      {"paper",
       [](KivEditor&, LAdjustments& a) { a.texturePaperID = 10, a.texturePaperIntensity = 0.5f; },
       "Paper Texture", "Visibility: 50%, Scan II"},
      {"dust", [](KivEditor&, LAdjustments& a) { a.textureDustID = 11; }, "Archive Texture",
       "Visibility: 100%, Dust III"},
      {"light", [](KivEditor&, LAdjustments& a) { a.textureLightID = 11; }, "Light Texture",
       "Visibility: 100%, Lumen II"},
      {"digital", [](KivEditor&, LAdjustments& a) { a.textureDigitalID = 1; }, "Digital Texture",
       "Visibility: 100%, Moir\xC3\xA9"},
  };
  // A failed ASSERT leaves the whole test, so the cases after it do not run; a failed EXPECT lets
  // the loop go on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case keeps earlier changes from adding rows to later ones.
    auto e = editor();
    // The setter receives the editor as well as its adjustments because the look and its intensity
    // live on the editor itself.
    c.set(*e, *e->adjustments);
    const auto rows = e->appliedEdits();
    // Exactly one row is required, so a change that also triggers a neighbouring check fails here,
    // and the reads of rows[0] below stay in range.
    ASSERT_EQ(rows.size(), 1u);
    if (c.title) {
      EXPECT_EQ(rows[0].edits, c.title);
      ASSERT_TRUE(rows[0].tool);
    }
    EXPECT_EQ(rows[0].amount, c.amount);
  }
}

// The identifier and the short name differ for this look, MW01 against MDY01, so the test can tell
// which of the two became the title.
TEST(AppliedEdits, LookRowUsesTheCatalogueShortName) {
  auto e = editor();
  e->selectedFilter = "MW01";
  const auto rows = e->appliedEdits();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].edits, "Filter: MDY01");
  EXPECT_FALSE(rows[0].tool);
  // An identifier that matches nothing in the catalogue stays as the title.
  e->selectedFilter = "UNKNOWN7";
  EXPECT_EQ(e->appliedEdits()[0].edits, "Filter: UNKNOWN7");
}

// Goes through the three forms of the text layer amount, then checks that row order comes from the
// code and not from the order in which values were set.
TEST(AppliedEdits, TextLayerRowAndOrder) {
  auto e = editor();
  TextLayerModel one;
  // Whitespace on both sides and a newline show that both ends are trimmed.
  one.text = "  Hello \n";
  e->textLayers = {one};
  EXPECT_EQ(e->appliedEdits().back().amount, "Hello");
  // A layer holding nothing but whitespace trims to an empty string, which brings up the count
  // text.
  e->textLayers[0].text = " \n ";
  EXPECT_EQ(e->appliedEdits().back().amount, "1 text layer");
  e->textLayers = {one, one, one};
  // Grain is set before contrast and light before paper, the reverse of the order expected below.
  e->adjustments->grainAmount = 0.1f;
  e->adjustments->contrast = 1.2f;
  e->adjustments->textureLightID = 1;
  e->adjustments->texturePaperID = 1;
  const auto rows = e->appliedEdits();
  std::vector<std::string> titles;
  for (const auto& r : rows) titles.push_back(r.edits);
  // Comparing the whole title list checks order and count together, so a stray or missing row
  // fails as well.
  EXPECT_EQ(titles, (std::vector<std::string>{"Contrast", "Grain", "Paper Texture", "Light Texture",
                                              "Text Layers"}));
  EXPECT_EQ(rows.back().amount, "3 text layers");
  EXPECT_FALSE(rows.back().tool);
  // Ties the first row to its real tool, beyond the matching title.
  EXPECT_EQ(*rows[0].tool->id, "Contrast");
}

}  // namespace
}  // namespace mirvok
