#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace mirvok {

// The interface style the user chose; the raw values are what the settings store, and equal
// the window style values.
enum class AppearanceMode : int64_t { automatic = 0, light = 1, dark = 2 };

// Every mode, in order.
inline constexpr std::array<AppearanceMode, 3> kAllAppearanceModes{
    AppearanceMode::automatic, AppearanceMode::light, AppearanceMode::dark};

// The mode of a raw value; none for anything but 0, 1 and 2.
std::optional<AppearanceMode> appearanceModeFromRawValue(int64_t rawValue);

// The saved mode ("appearanceMode"); an older "isDark" is migrated once and removed.
AppearanceMode loadAppearanceMode();
// Sets the style override of every window of every connected scene. Main thread.
void applyAppearanceMode(AppearanceMode mode);

}  // namespace mirvok
