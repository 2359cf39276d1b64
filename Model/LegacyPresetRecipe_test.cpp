#include "Model/LegacyPresetRecipe.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

TEST(LegacyPresetRecipe, Groups) {
  const auto first = LegacyPresetRecipe::firstGroup();
  const auto second = LegacyPresetRecipe::secondGroup();
  const std::pair<const char*, const char*> firstNames[] = {
      {"Original", "ORIGINAL-THUMB"}, {"Mono", "CLASSIC-THUMB"},       {"Fuji", "FUJI-THUMB"},
      {"Kodak", "KODAK-THUMB"},       {"Kodak Muted", "KMUTED-THUMB"}, {"TMAX", "TMAX-THUMB"}};
  const std::pair<const char*, const char*> secondNames[] = {{"Glowen", "GLOWEN-THUMB"},
                                                             {"Faden", "FADEN-THUMB"},
                                                             {"Analog", "ANALOG-THUMB"},
                                                             {"Push", "PUSH-THUMB"}};
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 4u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, firstNames[i].first);
    EXPECT_EQ(first[i].thumbnailName, firstNames[i].second);
  }
  for (size_t i = 0; i < second.size(); ++i) {
    EXPECT_EQ(second[i].name, secondNames[i].first);
    EXPECT_EQ(second[i].thumbnailName, secondNames[i].second);
  }
}

TEST(LegacyPresetRecipe, ValuesOverAFreshAdjustmentSet) {
  const auto first = LegacyPresetRecipe::firstGroup();
  const auto second = LegacyPresetRecipe::secondGroup();
  for (const auto* group : {&first, &second})
    for (const auto& r : *group) {
      SCOPED_TRACE(r.name);
      EXPECT_EQ(r.params.colorToneIntensity, 1.0f);
      EXPECT_EQ(r.params.texturePaperIntensity, 1.0f);
      EXPECT_TRUE(r.params.textLayers.empty());
    }
  // Glowen: look, intensity and three values; everything else as a fresh adjustment set.
  PresetParams glowen;
  glowen.texturePaperIntensity = glowen.colorToneIntensity = 1.0f;
  glowen.selectedFilter = "WRM04";
  glowen.filterIntensity = 0.6f;
  glowen.brightness = -0.5f;
  glowen.smearRadius = 50;
  glowen.smearIntensity = 0.25f;
  EXPECT_TRUE(second[0].params.isEquivalent(glowen));
  EXPECT_EQ(second[1].params.texturePaperID, 2);
  EXPECT_EQ(second[3].params.selectedFilter, "NO FILTER");
  EXPECT_EQ(first[1].params.grainSize, 1);
  EXPECT_EQ(first[4].params.vibrance, -0.8f);
  EXPECT_EQ(first[2].params.filterIntensity, 0.75f);
}

}  // namespace
}  // namespace mirvok
