/*
 * Pins down three behaviours: the default values of PresetParams, what isEquivalent treats as the
 * same edit, and which source stableKey takes its key from. The equivalence tests copy a base
 * value, change the copy and compare it with the base, so an outcome can be traced to one change.
 * Small numeric differences, video effect fields and the placement of text layers are expected to
 * be ignored, while look, textures and text content count.
 */
#include "Model/PresetParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Model/LightweightPreset.h"
#include "platform/coredata/EntityDescription.h"

namespace mirvok {
namespace {

// The built-in presets set just the fields that differ from these defaults. Changing a default
// therefore changes each preset that leaves that field alone.
TEST(PresetParams, Defaults) {
  const PresetParams p;
  EXPECT_EQ(p.selectedFilter, "NO FILTER");
  EXPECT_EQ(p.filterIntensity, 1.0f);
  EXPECT_TRUE(p.textLayers.empty());
  EXPECT_EQ(p.contrast, 1.0f);
  EXPECT_EQ(p.grainSize, 1);
  EXPECT_EQ(p.smearRadius, 10.0f);
  EXPECT_EQ(p.halationSpread, 25.0f);
  EXPECT_EQ(p.whiteBalance, 6500.0f);
  EXPECT_EQ(p.videoChromaticID, 1);
  EXPECT_EQ(p.videoArchiveIntensity, 0.5f);
  EXPECT_EQ(p.videoEdgeInset, 1.0f);
  EXPECT_EQ(p.textureDigitalIntensity, 1.0f);
  EXPECT_EQ(p.texturePaperIntensity, 0.0f);  // unlike the other textures
  EXPECT_EQ(p.colorToneIntensity, 0.0f);
  EXPECT_EQ(p.hslMagentaHue, 0.0f);
  EXPECT_EQ(p.hslRedLightness, 100.0f);
  EXPECT_EQ(p.hslBlueSaturation, 100.0f);
}

// Sets just the text, so two layers made here differ in content by their text alone.
TextLayerModel layer(std::string text) {
  TextLayerModel l;
  l.text = std::move(text);
  return l;
}

TEST(PresetParams, Equivalence) {
  using Change = std::function<void(PresetParams&)>;
  // The number cases bracket the tolerance: from a base of 0.5, 0.501 still matches and 0.5011
  // does not. It is absolute, not scaled to the field: 6500.01 against 6500 is a tiny relative
  // change but must count. NaN must count as different too, and as comparisons with NaN are false,
  // a test of the form "difference > tolerance" would wrongly let it pass.
  const struct {
    const char* name;
    Change change;
    bool equivalent;
  } cases[] = {
      {"unchanged", [](PresetParams&) {}, true},
      {"intensity 0.501", [](PresetParams& p) { p.filterIntensity = 0.501f; }, true},
      {"intensity 0.5011", [](PresetParams& p) { p.filterIntensity = 0.5011f; }, false},
      {"look", [](PresetParams& p) { p.selectedFilter = "BW01"; }, false},
      {"look case", [](PresetParams& p) { p.selectedFilter = "no filter"; }, false},
      {"brightness within", [](PresetParams& p) { p.brightness = 0.0009f; }, true},
      {"brightness beyond", [](PresetParams& p) { p.brightness = 0.0011f; }, false},
      {"white balance", [](PresetParams& p) { p.whiteBalance = 6500.01f; }, false},
      {"hsl", [](PresetParams& p) { p.hslMagentaSaturation = 99.0f; }, false},
      {"straighten", [](PresetParams& p) { p.straighten = 0.1f; }, false},
      {"paper intensity", [](PresetParams& p) { p.texturePaperIntensity = 0.5f; }, false},
      {"chromatic variant", [](PresetParams& p) { p.videoChromaticID = 2; }, false},
      {"grain size", [](PresetParams& p) { p.grainSize = 2; }, false},
      {"paper rotation", [](PresetParams& p) { p.texturePaperRotation = 1; }, false},
      {"colour tone", [](PresetParams& p) { p.colorToneID = 3; }, false},
      {"nan", [](PresetParams& p) { p.contrast = NAN; }, false},
      {"video effects only",
       [](PresetParams& p) {
         // Ten video fields change at once, so the case fails if even one of them enters the
         // comparison. videoChromaticID is not among them, because its own case expects it to
         // count.
         p.frameRateStep = 2;
         p.exposurePulseIntensity = 0.5f;
         p.videoArchiveID = 3;
         p.videoArchiveIntensity = 0.1f;
         p.videoDistortionID = 4;
         p.videoDistortionIntensity = 1;
         p.videoDisplayID = 5;
         p.videoDisplayIntensity = 0.2f;
         p.videoFrameID = 9;
         p.videoEdgeInset = 0;
       },
       true},
      {"one layer more", [](PresetParams& p) { p.textLayers.push_back(layer("a")); }, false},
  };
  const PresetParams base = [] {
    PresetParams p;
    p.filterIntensity = 0.5f;
    return p;
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PresetParams other = base;
    c.change(other);
    // Comparing in both directions also requires isEquivalent to be symmetric.
    EXPECT_EQ(base.isEquivalent(other), c.equivalent);
    EXPECT_EQ(other.isEquivalent(base), c.equivalent);
  }
}

TEST(PresetParams, TextLayerEquivalence) {
  PresetParams a;
  a.textLayers = {layer("one"), layer("two")};
  PresetParams moved = a;
  for (auto& l : moved.textLayers) {
    // Identity, rotation, scale, centre, stacking and alignment all change here, yet the layers
    // must still match: content is compared, not placement.
    l.id = fnd::UUID();
    l.rotation = 1.2;
    l.scale = 3;
    l.centerX = 0.1;
    l.centerY = 0.9;
    l.zIndex = 7;
    l.alignment = 2;
  }
  EXPECT_TRUE(a.isEquivalent(moved));

  PresetParams reordered = a;
  // The same two layers in swapped order must differ, so layers are matched by index and not as a
  // set.
  std::swap(reordered.textLayers[0], reordered.textLayers[1]);
  EXPECT_FALSE(a.isEquivalent(reordered));

  using Change = std::function<void(TextLayerModel&)>;
  for (const Change& change : std::initializer_list<Change>{
           [](TextLayerModel& l) { l.text += " "; },
           [](TextLayerModel& l) { l.styleId = "analog"; },
           [](TextLayerModel& l) { l.colorHex = "#ffffffff"; },
           [](TextLayerModel& l) { l.positionPreset = -1; },
           [](TextLayerModel& l) { l.sizePreset = 2; },
           [](TextLayerModel& l) { l.colorPreset = 3; },
       }) {
    // Changing the second layer catches a comparison that stops after the first.
    PresetParams b = a;
    change(b.textLayers[1]);
    EXPECT_FALSE(a.isEquivalent(b));
  }
}

// The object ID wins over the catalog identifier, which wins over the name. The name is the last
// resort, so presets with neither identifier share a key if they share a name.
TEST(LightweightPreset, StableKey) {
  const cd::EntityDescription entity("KivPreset");
  // The store part "4C1A", the entity name and row 12 reappear in the expected key as
  // "4C1A/KivPreset/p12".
  const auto row = cd::ManagedObjectID::makePermanent(entity, "4C1A", 12);
  const struct {
    const char* name;
    std::optional<cd::ManagedObjectID> objectID;
    std::optional<std::string> catalogID;
    const char* key;
  } cases[] = {
      {"Mood", std::nullopt, std::nullopt, "builtin:Mood"},
      {"Mood", std::nullopt, "abc123", "catalog:abc123"},
      {"Mood", row, "abc123", "x-coredata://4C1A/KivPreset/p12"},
      {"Mood", row, std::nullopt, "x-coredata://4C1A/KivPreset/p12"},
      {"", std::nullopt, std::nullopt, "builtin:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    LightweightPreset preset{c.name, nullptr, PresetParams(), c.objectID, c.catalogID};
    EXPECT_EQ(preset.stableKey(), c.key);
  }
}

}  // namespace
}  // namespace mirvok
