/*
 * Proposes a numbered name for a saved edit and recognises when the typed text amounts to it:
 * counter 4 gives "MIRVOK#5", matched exactly.
 */
#include "editor/photo/presets/PresetNaming.h"

namespace mirvok {

std::string defaultPresetName(int64_t counter) { return "MIRVOK#" + std::to_string(counter + 1); }

PresetName chosenPresetName(const std::string& typed, int64_t counter) {
  const std::string fallback = defaultPresetName(counter);
  const bool blank = typed.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
  if (blank || typed == fallback) return {fallback, true};
  return {typed, false};
}

}  // namespace mirvok
