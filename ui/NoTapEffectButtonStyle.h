#pragma once

#include <memory>

#include "platform/swiftui/Controls.h"

namespace mirvok {

// A button that shows its label as it is, pressed or not.
class NoTapEffectButtonStyle final : public sui::ButtonStyle {
 public:
  static std::shared_ptr<const sui::ButtonStyle> make() {
    static const auto style = std::make_shared<const NoTapEffectButtonStyle>();
    return style;
  }
  sui::AnyView makeBody(const sui::ButtonStyleConfiguration& configuration) const override {
    return configuration.label;
  }
};

}  // namespace mirvok
