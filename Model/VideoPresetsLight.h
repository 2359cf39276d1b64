#pragma once

#include <vector>

#include "Model/PresetCollectionLight.h"

namespace mirvok {

// Builds the video preset list: the saved sections (by the video presets store) and the
// built-in sections.
class VideoPresetsLight {
 public:
  // "MINIMAL", "FILMS", "DIGITAL", in this order.
  static std::vector<PresetCollectionLight> builtInSections();

  static std::vector<LightweightPreset> minimalPresets();
  static std::vector<LightweightPreset> filmPresets();
  static std::vector<LightweightPreset> digitalPresets();
};

}  // namespace mirvok
