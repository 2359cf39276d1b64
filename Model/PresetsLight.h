#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Model/PresetCollectionLight.h"

namespace mirvok {

class KivPreset;

// Builds the photo preset list: the saved sections (by the presets store) and the built-in
// sections. Every call builds the values anew, text layers with new identifiers and dates.
class PresetsLight {
 public:
  // "Essentials", "Films", "Expressive", "Digital", "Print", in this order.
  static std::vector<PresetCollectionLight> builtInSections();
  // The whole list: "Link Edits" and "My Edits" (each only when it has presets), then the
  // built-in sections.
  static std::vector<PresetCollectionLight> collections();
  // `shown` with its saved sections brought up to date; every other section keeps its place.
  static std::vector<PresetCollectionLight> refreshSavedSections(
      std::vector<PresetCollectionLight> shown);
  // The rows that `fetch` returns, in its order, as light presets named by presetName ("Edit"
  // when missing), with their object IDs and no catalog identifier.
  static std::vector<LightweightPreset> savedPresets(
      const std::function<std::vector<std::shared_ptr<KivPreset>>()>& fetch);

  static std::vector<LightweightPreset> essentialPresets();
  static std::vector<LightweightPreset> filmPresets();
  static std::vector<LightweightPreset> expressivePresets();
  static std::vector<LightweightPreset> digitalPresets();
  static std::vector<LightweightPreset> printPresets();
};

}  // namespace mirvok
