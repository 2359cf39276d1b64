#pragma once

#include <string>
#include <vector>

#include "Model/PresetParams.h"

namespace mirvok {

// One prepared editor of the legacy preset catalogue: the name, the bundle thumbnail picture
// and the edit the editor holds once prepared. `params` is a fresh adjustment set's values with
// the listed look, intensity and adjustments, so its paper-texture and colour-tone strengths are
// 1.0 (an adjustment set's initial values) unless a recipe sets them.
struct LegacyPresetRecipe {
  std::string name;
  std::string thumbnailName;
  PresetParams params;

  // "Original", "Mono", "Fuji", "Kodak", "Kodak Muted", "TMAX".
  static std::vector<LegacyPresetRecipe> firstGroup();
  // "Glowen", "Faden", "Analog", "Push".
  static std::vector<LegacyPresetRecipe> secondGroup();
};

}  // namespace mirvok
