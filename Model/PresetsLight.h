#pragma once

#include <vector>

#include "Model/PresetCollectionLight.h"

namespace mirvok {

// Builds the photo preset list: the saved sections (by the presets store) and the built-in
// sections. Every call builds the values anew, text layers with new identifiers and dates.
class PresetsLight {
 public:
  // "Essentials", "Films", "Expressive", "Digital", "Print", in this order.
  static std::vector<PresetCollectionLight> builtInSections();

  static std::vector<LightweightPreset> essentialPresets();
  static std::vector<LightweightPreset> filmPresets();
  static std::vector<LightweightPreset> expressivePresets();
  static std::vector<LightweightPreset> digitalPresets();
  static std::vector<LightweightPreset> printPresets();
};

}  // namespace mirvok
