#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/Image.h"

namespace mirvok {

// One editor tool: its key, names and icon. Tools are told apart by `id`, never by identity.
class LTool {
 public:
  std::optional<std::string> id;
  std::optional<std::string> shortName;
  std::optional<std::string> longName;
  std::shared_ptr<const ui::Image> icon;  // null when the bundle lacks the asset
};

}  // namespace mirvok
