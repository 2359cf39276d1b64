#pragma once

#include <cstdint>

namespace mirvok {

// The interface style the user chose; the raw values are what the settings store.
enum class AppearanceMode : int64_t { automatic = 0, light = 1, dark = 2 };

// The saved mode ("appearanceMode"); an older "isDark" is migrated once and removed.
AppearanceMode loadAppearanceMode();
// Sets the style override of every window of every connected scene. Main thread.
void applyAppearanceMode(AppearanceMode mode);

}  // namespace mirvok
