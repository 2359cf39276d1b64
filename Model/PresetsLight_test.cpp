/*
 * Checks the built-in presets by section, order and sampled values, and then as a whole in two
 * ways. Two separate builds must agree in every value while their text layers get different
 * identifiers, and each preset must survive being written to a link query and read back, apart
 * from the fields the query does not carry. The helpers same and parametersOf support these
 * comparisons. Many checks pick presets by index, so they depend on the order fixed by the first
 * test.
 */
#include "Model/PresetsLight.h"

#include <gtest/gtest.h>

#include "platform/foundation/URLComponents.h"

namespace mirvok {
namespace {

// Puts a bare query behind a dummy address so that the URL parser can split and decode it. Items
// without a value are dropped, a repeated name keeps its first value, and a query that does not
// parse gives an empty map.
std::map<std::string, std::string> parametersOf(const std::string& query) {
  std::map<std::string, std::string> out;
  auto components = fnd::URLComponents::fromString("https://placeholder.invalid/?" + query);
  if (!components) return out;
  // value_or returns a vector by value, which the loop keeps alive until it ends. A URL without
  // query items simply gives no passes.
  for (const auto& item : components->queryItems().value_or(std::vector<fnd::URLQueryItem>{}))
    if (item.value) out.emplace(item.name, *item.value);
  return out;
}

// Equal in every field: the equivalence covers the photo fields, the link query the video ones.
bool same(const PresetParams& a, const PresetParams& b) {
  // Both sides use the same name "n", so the queries can differ only through the parameters. The
  // query is compared as text, without the tolerance of isEquivalent.
  return a.isEquivalent(b) && a.linkQuery("n") == b.linkQuery("n");
}

std::vector<std::string> names(const std::vector<LightweightPreset>& presets) {
  std::vector<std::string> out;
  for (const auto& p : presets) out.push_back(p.name);
  return out;
}

TEST(PresetsLight, SectionsAndOrder) {
  const auto sections = PresetsLight::builtInSections();
  // This must stop the test on failure, because the loop below indexes expected by the number of
  // sections.
  ASSERT_EQ(sections.size(), 5u);
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"Essentials", {"Original", "Mono", "Fuji", "Kodak", "SOFT", "Mood", "Moss"}},
      {"Films",
       {"ESPIA", "800Z", "400S", "Instant I", "Instant II", "Instant III", "Charcoal", "Coldak",
        "Analog", "TMAX"}},
      {"Expressive", {"Messy", "Clay", "WTF", "LUCID"}},
      {"Digital", {"2000s", "Digicam", "REC", "DISPLAY", "OUTPUT"}},
      {"Print", {"Issue", "MISPRINT", "Press I", "Press II", "Gloss", "Cover"}},
  };
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(sections[i].section, expected[i].first);
    EXPECT_EQ(names(sections[i].items), expected[i].second);
    for (const auto& preset : sections[i].items) {
      // The name is the source of the key only when both identifiers are missing, which the checks
      // below confirm separately.
      EXPECT_EQ(preset.stableKey(), "builtin:" + preset.name);
      EXPECT_FALSE(preset.thumbnail);
      EXPECT_FALSE(preset.objectID);
      EXPECT_FALSE(preset.catalogID);
    }
  }
  EXPECT_EQ(names(PresetsLight::essentialPresets()), expected[0].second);
  EXPECT_EQ(names(PresetsLight::printPresets()), expected[4].second);
}

TEST(PresetsLight, MoodAndOriginal) {
  const auto essentials = PresetsLight::essentialPresets();
  // Starts from the defaults, so the comparison also proves that Mood changes nothing beyond these
  // three fields.
  PresetParams mood;
  mood.selectedFilter = "MW03";
  mood.skinTone = 0.005f;
  mood.vibrance = -0.3f;
  EXPECT_TRUE(same(essentials[5].params, mood));

  const PresetParams& original = essentials[0].params;
  EXPECT_FALSE(original.isEquivalent(PresetParams()));
  EXPECT_EQ(original.selectedFilter, "FLM01");
  EXPECT_EQ(original.brightness, 0.2f);
  EXPECT_EQ(original.contrast, 0.995f);
  EXPECT_EQ(original.grainAmount, 0.8f);
  EXPECT_EQ(original.grainColor, 1);
  EXPECT_EQ(original.grainSize, 0);
  EXPECT_EQ(original.highlight, 0.95f);
  EXPECT_EQ(essentials[2].params.filterIntensity, 0.75f);
}

TEST(PresetsLight, SampleValues) {
  const auto films = PresetsLight::filmPresets();
  // Presets are picked by position: 2 is 400S and 4 is Instant II, then 2 is WTF among the
  // expressive ones and 4 is Gloss among the print ones.
  const PresetParams& s400 = films[2].params;
  EXPECT_EQ(s400.textureEdgeRotation, 1);
  EXPECT_EQ(s400.texturePaperIntensity, 0.9f);
  EXPECT_EQ(s400.colorToneID, 4);
  const PresetParams& instant2 = films[4].params;
  EXPECT_EQ(instant2.whiteBalance, 6200.0f);
  EXPECT_EQ(instant2.tint, 2.0f);
  const auto expressive = PresetsLight::expressivePresets();
  EXPECT_EQ(expressive[2].params.motionRadius, 75.0f);
  EXPECT_EQ(expressive[2].params.motionAngle, 1.0f);
  EXPECT_EQ(PresetsLight::printPresets()[4].params.saturation, 0.0f);
}

TEST(PresetsLight, TextLayers) {
  std::map<std::string, const LightweightPreset*> byName;
  // The map holds pointers into this vector, so it has to stay alive and unchanged while byName is
  // in use. Names must be unique across sections, since a repeated one would replace the earlier
  // entry.
  const auto sections = PresetsLight::builtInSections();
  for (const auto& s : sections)
    for (const auto& p : s.items) byName[p.name] = &p;

  const auto& espia = byName.at("ESPIA")->params.textLayers;
  ASSERT_EQ(espia.size(), 1u);
  EXPECT_EQ(espia[0].text, "'99 1 01");
  EXPECT_EQ(espia[0].styleId, "analog");
  EXPECT_EQ(espia[0].colorHex, "#DD1000FF");
  EXPECT_EQ(espia[0].colorPreset, 3);
  EXPECT_EQ(espia[0].positionPreset, -1);
  EXPECT_TRUE(espia[0].hasCustomPosition());
  EXPECT_EQ(espia[0].sizePreset, 1);
  // The preset passes floats that are widened to double. Comparing with the plain double 4.712389
  // would fail, so the expected value takes the same route.
  EXPECT_EQ(espia[0].rotation, static_cast<double>(4.712389f));
  EXPECT_EQ(espia[0].centerX, static_cast<double>(0.11757877f));
  EXPECT_EQ(espia[0].centerY, static_cast<double>(0.8138629f));
  EXPECT_EQ(espia[0].scale, 1.0);
  EXPECT_EQ(espia[0].zIndex, 0);
  EXPECT_EQ(espia[0].alignment, 1);

  const auto& rec = byName.at("REC")->params.textLayers;
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0].text, "REC");
  EXPECT_EQ(rec[0].styleId, "digital");
  EXPECT_EQ(rec[0].positionPreset, 2);
  EXPECT_EQ(rec[0].sizePreset, 2);
  // at(0) throws when the layer is missing, where plain indexing would be undefined.
  EXPECT_EQ(byName.at("Instant III")->params.textLayers.at(0).text, "[ADD TEXT HERE]");
  EXPECT_EQ(byName.at("Instant I")->params.textLayers.at(0).colorPreset, 2);

  size_t withLayers = 0;
  // Each true adds 1. The five are ESPIA, the three Instant presets and REC.
  for (const auto& [name, preset] : byName) withLayers += !preset->params.textLayers.empty();
  EXPECT_EQ(withLayers, 5u);
}

TEST(PresetsLight, EveryCallBuildsEqualValuesWithNewLayerIdentity) {
  const auto a = PresetsLight::builtInSections(), b = PresetsLight::builtInSections();
  for (size_t s = 0; s < a.size(); ++s) {
    for (size_t i = 0; i < a[s].items.size(); ++i) {
      SCOPED_TRACE(a[s].items[i].name);
      const PresetParams &x = a[s].items[i].params, &y = b[s].items[i].params;
      EXPECT_TRUE(same(x, y));
      for (size_t l = 0; l < x.textLayers.size(); ++l) {
        // same ignores identifiers and placement, so the new identity and the unchanged rotation
        // and centre need checks of their own.
        EXPECT_NE(x.textLayers[l].id, y.textLayers[l].id);
        EXPECT_EQ(x.textLayers[l].rotation, y.textLayers[l].rotation);
        EXPECT_EQ(x.textLayers[l].centerX, y.textLayers[l].centerX);
      }
    }
  }
}

TEST(PresetsLight, LinkRoundTripKeepsEveryKeyedValue) {
  // The video query carries no text layers, textures, motion or straighten: the rest survives.
  for (const auto& section : PresetsLight::builtInSections()) {
    for (const auto& preset : section.items) {
      SCOPED_TRACE(preset.name);
      const PresetParams back =
          PresetParams::fromLinkParameters(parametersOf(preset.params.linkQuery(preset.name)));
      // The expected value is the preset with each field the query leaves out put back to its
      // default. A field added to the query later must be removed from these resets.
      PresetParams expected = preset.params;
      const PresetParams defaults;
      expected.textLayers.clear();
      expected.motionAngle = defaults.motionAngle;
      expected.motionRadius = defaults.motionRadius;
      expected.straighten = defaults.straighten;
      expected.textureDigitalID = expected.textureDustID = expected.textureEdgeID =
          expected.textureLightID = expected.texturePaperID = 0;
      expected.textureDigitalIntensity = expected.textureDustIntensity =
          expected.textureLightIntensity = 1.0f;
      // Paper goes back to 0 and not to 1 like the three intensities above, because its default
      // differs.
      expected.texturePaperIntensity = expected.textureEdgeInset = 0;
      expected.textureEdgeRotation = expected.textureDustRotation =
          expected.textureDigitalRotation = expected.textureLightRotation =
              expected.texturePaperRotation = 0;
      EXPECT_TRUE(same(back, expected));
      // Names with spaces, such as "Instant I", show that the name is encoded and decoded without
      // change under the key "prn".
      EXPECT_EQ(parametersOf(preset.params.linkQuery(preset.name)).at("prn"), preset.name);
    }
  }
}

}  // namespace
}  // namespace mirvok
