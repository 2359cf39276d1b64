#pragma once

#include <vector>

#include "Model/TextLayerModel.h"

namespace mirvok {

class KivPreset;

// The store of saved photo edits.
class KivPresetCore {
 public:
  // The layer that a row's legacy single text stands for: none when the text, trimmed of white
  // space and line breaks, is empty; else one centred layer with the trimmed text.
  static std::vector<TextLayerModel> legacyTextLayers(const KivPreset& preset);
};

}  // namespace mirvok
