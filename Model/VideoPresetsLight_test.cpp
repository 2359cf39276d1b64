/*
 * Pins down the built-in video presets: section order, preset names, a few sample values and the
 * link query text. The sections come from VideoPresetsLight, and the last test turns each preset
 * into a query with linkQuery, splits that into parameters with the two helpers and reads it back
 * through fromLinkParameters. The tests share no state, and the ones that read presets by position
 * rely on the order that the first test fixes.
 */
#include "Model/VideoPresetsLight.h"

#include <gtest/gtest.h>

#include "platform/foundation/URLComponents.h"

namespace mirvok {
namespace {

// Puts the query behind a dummy base URL so that URLComponents does the splitting. A failed parse
// and a missing query both give an empty list.
std::vector<fnd::URLQueryItem> itemsOf(const std::string& query) {
  auto components = fnd::URLComponents::fromString("https://placeholder.invalid/?" + query);
  return components ? components->queryItems().value_or(std::vector<fnd::URLQueryItem>{})
                    : std::vector<fnd::URLQueryItem>{};
}

// Items without a value are dropped, and emplace keeps the first of two items with the same name.
std::map<std::string, std::string> parametersOf(const std::string& query) {
  std::map<std::string, std::string> out;
  for (const auto& item : itemsOf(query))
    if (item.value) out.emplace(item.name, *item.value);
  return out;
}

// Both queries use the same name "n", so a difference in the text can come only from the
// parameters.
bool same(const PresetParams& a, const PresetParams& b) {
  return a.isEquivalent(b) && a.linkQuery("n") == b.linkQuery("n");
}

TEST(VideoPresetsLight, SectionsAndOrder) {
  const auto sections = VideoPresetsLight::builtInSections();
  // ASSERT stops the test here on a wrong count, since the loop below indexes expected[] with the
  // same i.
  ASSERT_EQ(sections.size(), 3u);
  const std::pair<const char*, std::vector<std::string>> expected[] = {
      {"MINIMAL", {"AVELON", "SOLVAR", "CALDERON", "SILVER 100", "HALIDE", "MONIAR 50", "WARMEX"}},
      {"FILMS", {"CHROME 8", "MONO 8", "LUMINEX", "TONAR 100", "CHROMA", "OPALE"}},
      {"DIGITAL", {"DV100", "DV200", "SONIX", "DVX", "MINI-8"}},
  };
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(sections[i].section, expected[i].first);
    std::vector<std::string> names;
    for (const auto& p : sections[i].items) {
      names.push_back(p.name);
      // The key is built from the name, as in "builtin:AVELON", so renaming a preset changes its
      // key too.
      EXPECT_EQ(p.stableKey(), "builtin:" + p.name);
      // Video presets carry no photo-only values.
      const PresetParams defaults;
      EXPECT_TRUE(p.params.textLayers.empty());
      EXPECT_EQ(p.params.motionRadius, 0);
      EXPECT_EQ(p.params.straighten, 0);
      // One sum covers five IDs: it is 0 when all are 0, provided none is negative.
      EXPECT_EQ(p.params.textureDigitalID + p.params.textureDustID + p.params.textureEdgeID +
                    p.params.textureLightID + p.params.texturePaperID,
                0);
      EXPECT_EQ(p.params.texturePaperIntensity, defaults.texturePaperIntensity);
    }
    EXPECT_EQ(names, expected[i].second);
  }
}

TEST(VideoPresetsLight, SampleValues) {
  const auto digital = VideoPresetsLight::digitalPresets();
  // The reference points into the local vector, which therefore has to outlive it.
  const PresetParams& dv100 = digital[0].params;
  EXPECT_EQ(dv100.videoArchiveID, 4);
  EXPECT_EQ(dv100.videoArchiveIntensity, 0.5f);
  EXPECT_EQ(dv100.videoDisplayID, 4);
  EXPECT_EQ(dv100.videoDisplayIntensity, 0.5f);
  EXPECT_EQ(dv100.videoChromaticID, 2);

  const auto films = VideoPresetsLight::filmPresets();
  const PresetParams& chroma = films[4].params;
  EXPECT_EQ(chroma.videoFrameID, 9);
  EXPECT_EQ(chroma.videoEdgeInset, 0.0f);
  EXPECT_EQ(chroma.hslGreenSaturation, 150.0f);
  EXPECT_EQ(chroma.selectedFilter, "NOE01");

  const auto minimal = VideoPresetsLight::minimalPresets();
  const PresetParams& warmex = minimal[6].params;
  EXPECT_EQ(warmex.hslBlueHue, -3.0f);
  EXPECT_EQ(warmex.hslOrangeSaturation, 110.0f);
}

TEST(VideoPresetsLight, ExactQueryOfOnePreset) {
  const auto minimal = VideoPresetsLight::minimalPresets();
  const PresetParams& avelon = minimal[0].params;
  EXPECT_EQ(avelon.linkQuery("AVELON"),
            "fid=FLM02&fi=1.0&co=1.01&sh=0.2&gra=0.5&sho=0.5&mt=v&prn=AVELON");
  // The 40 characters run up to and including the "&" after sw=0.3, so later parameters are left
  // open.
  EXPECT_EQ(VideoPresetsLight::digitalPresets()[4].params.linkQuery("MINI-8").substr(0, 40),
            "fid=CFLM05&fi=1.0&br=0.2&co=0.95&sw=0.3&");
}

TEST(VideoPresetsLight, LinkRoundTripIsEquivalentAndCarriesOnlyChanges) {
  const PresetParams defaults;
  for (const auto& section : VideoPresetsLight::builtInSections()) {
    for (const auto& preset : section.items) {
      SCOPED_TRACE(preset.name);
      const std::string query = preset.params.linkQuery(preset.name);
      const PresetParams back = PresetParams::fromLinkParameters(parametersOf(query));
      EXPECT_TRUE(back.isEquivalent(preset.params));
      EXPECT_TRUE(same(back, preset.params));
      for (const auto& item : itemsOf(query)) {
        if (item.name == "fid" || item.name == "fi" || item.name == "mt" || item.name == "prn")
          continue;
        // The value alone moves the field off its default.
        const PresetParams one = PresetParams::fromLinkParameters({{item.name, *item.value}});
        EXPECT_NE(one.linkQuery("n"), defaults.linkQuery("n")) << item.name;
      }
      // The text after the last "=" is the name as the query spells it, so this checks that mt and
      // prn close the query in that order, as in "&mt=v&prn=AVELON".
      EXPECT_TRUE(query.ends_with("&mt=v&prn=" + std::string(query.substr(query.rfind('=') + 1))));
    }
  }
}

}  // namespace
}  // namespace mirvok
