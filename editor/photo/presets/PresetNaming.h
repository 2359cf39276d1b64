#pragma once

#include <cstdint>
#include <string>

namespace mirvok {

// How many edits were saved under a proposed default name; absent reads 0.
inline constexpr const char* kPresetCounterKey = "presetCounter";

// The name proposed for the next saved edit: "MIRVOK#" and the counter plus one.
std::string defaultPresetName(int64_t counter);

struct PresetName {
  std::string name;
  bool isDefault = false;  // saving it advances the counter
};
// The name an edit is saved under: the proposed default for a blank field or the default
// itself, else the text as typed.
PresetName chosenPresetName(const std::string& typed, int64_t counter);

}  // namespace mirvok
