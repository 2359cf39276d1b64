#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/swiftui/AnyView.h"
#include "settings/PhotosAccessModel.h"
#include "ui/AppearanceMode.h"

namespace sui {
class Context;
}

namespace mirvok {

// The settings content's measured height; the largest reported wins.
struct SettingsContentHeightKey {
  using Value = double;
  static double defaultValue() { return 0; }
  static void reduce(double& value, double next) { value = std::max(value, next); }
};

// The appearance control's segments, in the order of the modes' raw values.
std::string appearanceTitle(AppearanceMode mode);
// The stored "appearanceMode" as a segment: 2 dark, 1 light, anything else automatic.
int64_t appearanceSegment(int64_t storedMode);
// The mode of a segment (automatic outside 0…2).
AppearanceMode appearanceModeAt(int64_t segment);

// The "Photos access" row's subtitle and its colour asset.
struct PhotosAccessSubtitle {
  const char* text;
  const char* color;
};
PhotosAccessSubtitle photosAccessSubtitle(PhotosAccessModel::Access access);

// The settings sheet: appearance, notifications, the export and import switches, photo access
// and, behind the "manageStorage" flag, the storage screen. It reports its content height.
struct SettingsView {
  std::function<void(double)> onContentHeightChange;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
