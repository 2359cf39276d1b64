#pragma once

#include <functional>
#include <string>

#include "platform/uikit/Driver.h"

namespace mirvok::testing {

// The first text under the view with the identifier, or "".
inline std::string textOf(ui::Driver& d, const std::string& id) {
  std::function<std::string(ui::View&)> walk = [&](ui::View& v) -> std::string {
    if (!v.accessibilityLabel().empty()) return v.accessibilityLabel();
    for (const auto& s : v.subviews())
      if (auto t = walk(*s); !t.empty()) return t;
    return {};
  };
  auto v = d.find(id);
  return v ? walk(*v) : std::string();
}

}  // namespace mirvok::testing
