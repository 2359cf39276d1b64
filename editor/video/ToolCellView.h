#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/swiftui/SwiftUI.h"
#include "render/photo/LTool.h"

namespace mirvok {

// One entry of the video editor's tool and texture strips, 86 × 92: the icon, the upper-case
// short name, and under it the badge picture or the dot of an active tool.
struct ToolCellView {
  std::shared_ptr<LTool> tool;
  bool isActive = false;
  std::optional<std::string> badgeImageName;

  static constexpr double kWidth = 86, kHeight = 92;
  static constexpr double kIconSide = 28;
  static constexpr double kIndicatorSide = 8;
  // The badge's width for its picture's size: 8 high, the aspect kept.
  static double badgeWidth(cg::Size picture);
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
