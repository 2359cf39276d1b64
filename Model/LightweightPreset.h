#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Model/PresetParams.h"
#include "platform/coredata/ManagedObjectID.h"

namespace ui {
class Image;
}

namespace mirvok {

// One preset in list-ready form.
struct LightweightPreset {
  std::string name;
  std::shared_ptr<const ui::Image> thumbnail;  // the list builders leave it empty
  PresetParams params;
  // The row the preset lives in; empty for built-in and catalog presets.
  std::optional<cd::ManagedObjectID> objectID;
  std::optional<std::string> catalogID;

  // The row's URI, else "catalog:" and the catalog identifier, else "builtin:" and the name.
  std::string stableKey() const;
};

}  // namespace mirvok
