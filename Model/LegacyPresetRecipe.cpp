#include "Model/LegacyPresetRecipe.h"

namespace mirvok {
namespace {

using Setter = void (*)(PresetParams&);

LegacyPresetRecipe recipe(const char* name, const char* look, float intensity,
                          const char* thumbnail, Setter set) {
  LegacyPresetRecipe out;
  out.name = name;
  out.thumbnailName = thumbnail;
  // The initial values of an adjustment set where they differ from an edit's defaults.
  out.params.texturePaperIntensity = 1.0f;
  out.params.colorToneIntensity = 1.0f;
  out.params.selectedFilter = look;
  out.params.filterIntensity = intensity;
  set(out.params);
  return out;
}

}  // namespace

std::vector<LegacyPresetRecipe> LegacyPresetRecipe::firstGroup() {
  return {
      recipe("Original", "FLM01", 1.0f, "ORIGINAL-THUMB",
             [](PresetParams& p) {
               p.brightness = 0.2f;
               p.contrast = 0.995f;
               p.highlight = 0.95f;
               p.grainSize = 0;
               p.grainColor = 1;
               p.grainAmount = 0.8f;
             }),
      recipe("Mono", "BW03", 1.0f, "CLASSIC-THUMB",
             [](PresetParams& p) {
               p.sharpen = 0.15f;
               p.grainSize = 1;
               p.grainColor = 1;
               p.grainAmount = 0.5f;
             }),
      recipe("Fuji", "CFLM03", 0.75f, "FUJI-THUMB",
             [](PresetParams& p) {
               p.grainSize = 0;
               p.grainAmount = 1.0f;
               p.grainColor = 0;
               p.filmBlur = 1.5f;
             }),
      recipe("Kodak", "CFLM05", 1.0f, "KODAK-THUMB",
             [](PresetParams& p) {
               p.grainSize = 0;
               p.grainAmount = 0.9f;
               p.grainColor = 1;
               p.filmBlur = 0.5f;
               p.smearRadius = 15.0f;
               p.smearIntensity = 0.1f;
             }),
      recipe("Kodak Muted", "CFLM07", 1.0f, "KMUTED-THUMB",
             [](PresetParams& p) {
               p.vibrance = -0.8f;
               p.grainSize = 0;
               p.grainAmount = 1.0f;
               p.grainColor = 1;
               p.filmBlur = 0.5f;
             }),
      recipe("TMAX", "BW08", 1.0f, "TMAX-THUMB",
             [](PresetParams& p) {
               p.grainSize = 0;
               p.grainAmount = 1.0f;
               p.grainColor = 0;
               p.filmBlur = 0.5f;
             }),
  };
}

std::vector<LegacyPresetRecipe> LegacyPresetRecipe::secondGroup() {
  return {
      recipe("Glowen", "WRM04", 0.6f, "GLOWEN-THUMB",
             [](PresetParams& p) {
               p.brightness = -0.5f;
               p.smearRadius = 50.0f;
               p.smearIntensity = 0.25f;
             }),
      recipe("Faden", "BW01", 1.0f, "FADEN-THUMB",
             [](PresetParams& p) {
               p.brightness = -1.0f;
               p.contrast = 0.95f;
               p.smearRadius = 20.0f;
               p.smearIntensity = 0.3f;
               p.texturePaperID = 2;
               p.texturePaperIntensity = 1.0f;
             }),
      recipe("Analog", "FLM02", 1.0f, "ANALOG-THUMB",
             [](PresetParams& p) {
               p.brightness = 0.3f;
               p.grainSize = 0;
               p.grainAmount = 1.0f;
               p.grainColor = 0;
               p.filmBlur = 0.5f;
               p.focus = 0.5f;
             }),
      recipe("Push", "NO FILTER", 1.0f, "PUSH-THUMB",
             [](PresetParams& p) {
               p.contrast = 1.02f;
               p.highlight = 0.8f;
               p.vibrance = 0.2f;
             }),
  };
}

}  // namespace mirvok
