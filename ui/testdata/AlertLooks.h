#pragma once

// How an alert draws its actions, for tests that hold alerts of different screens to one look.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/AlertController.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Driver.h"

namespace mirvok::test {

// Each action's title with the colour its button draws it in (none: no such button shown).
inline std::vector<std::pair<std::string, std::optional<ui::Color>>> actionTitleColors(
    ui::Driver& driver, const ui::AlertController& alert) {
  std::vector<std::pair<std::string, std::optional<ui::Color>>> out;
  for (const auto& action : alert.actions()) {
    const auto button = std::dynamic_pointer_cast<ui::Button>(driver.find(action->title()));
    out.emplace_back(action->title(),
                     button ? button->titleColor(ui::controlState::normal) : std::nullopt);
  }
  return out;
}

}  // namespace mirvok::test
