#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Driver.h"
#include "platform/uikit/View.h"

namespace mirvok::test {

// The first text at or under the view: a declarative text's view carries its string as its
// accessibility label.
inline std::string textUnder(const std::shared_ptr<ui::View>& v) {
  if (!v) return "";
  if (!v->accessibilityLabel().empty()) return v->accessibilityLabel();
  for (const auto& child : v->subviews())
    if (auto t = textUnder(child); !t.empty()) return t;
  return "";
}

inline std::string labelText(ui::Driver& d, const std::string& id) { return textUnder(d.find(id)); }

}  // namespace mirvok::test
