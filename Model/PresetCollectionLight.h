#pragma once

#include <string>
#include <vector>

#include "Model/LightweightPreset.h"

namespace mirvok {

// One titled section of a preset list.
struct PresetCollectionLight {
  std::string section;
  std::vector<LightweightPreset> items;
};

}  // namespace mirvok
