/*
 * Reads the user's appearance mode from the standard defaults and puts a mode on the open windows.
 * The two steps are separate: loading touches no window, and applying saves nothing.
 */
#include "ui/AppearanceMode.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

namespace mirvok {

std::optional<AppearanceMode> appearanceModeFromRawValue(int64_t rawValue) {
  for (AppearanceMode mode : kAllAppearanceModes)
    if (int64_t(mode) == rawValue) return mode;
  return std::nullopt;
}

AppearanceMode loadAppearanceMode() {
  auto defaults = fnd::UserDefaults::standard();
  if (!defaults->object("appearanceMode")) {
    int64_t migrated = 0;
    if (defaults->object("isDark")) {
      // An "isDark" of true becomes 2 and false becomes 1. Without that key 0 is saved, so later
      // loads skip this block either way.
      migrated = defaults->boolean("isDark") ? 2 : 1;
      defaults->removeObject("isDark");
    }
    defaults->set("appearanceMode", migrated);
  }
  switch (defaults->integer("appearanceMode")) {
    case 1: return AppearanceMode::light;
    case 2: return AppearanceMode::dark;
    // Other numbers, such as 7, read as automatic and are left in the defaults.
    default: return AppearanceMode::automatic;
  }
}

void applyAppearanceMode(AppearanceMode mode) {
  const ui::UserInterfaceStyle style = mode == AppearanceMode::light ? ui::UserInterfaceStyle::light
                                       : mode == AppearanceMode::dark
                                           ? ui::UserInterfaceStyle::dark
                                           : ui::UserInterfaceStyle::unspecified;
  for (const auto& scene : ui::Application::shared().connectedScenes())
    for (const auto& window : scene->windows()) window->setOverrideUserInterfaceStyle(style);
}

}  // namespace mirvok
