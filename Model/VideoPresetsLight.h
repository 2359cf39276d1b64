#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Model/PresetCollectionLight.h"

namespace mirvok {

class MirvokVideoPreset;

// Builds the video preset list: the saved sections (by the video presets store) and the
// built-in sections.
class VideoPresetsLight {
 public:
  // "MINIMAL", "FILMS", "DIGITAL", in this order.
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
      const std::function<std::vector<std::shared_ptr<MirvokVideoPreset>>()>& fetch);

  static std::vector<LightweightPreset> minimalPresets();
  static std::vector<LightweightPreset> filmPresets();
  static std::vector<LightweightPreset> digitalPresets();
};

}  // namespace mirvok
