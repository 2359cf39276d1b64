#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/swiftui/AnyView.h"

namespace sui {

// A run of a text; runs with a link open it through the environment's openURL when tapped.
struct TextRun {
  std::string text;
  std::optional<std::string> link;
};

// Text in the environment's font, colour, tracking, line spacing, underline, case and line
// limit; it wraps at the proposed width and shrinks down to the minimum scale factor on one line.
AnyView Text(std::string text);
AnyView Text(std::vector<TextRun> runs);

// Font.custom(name, size): the font by PostScript name, the system font when missing.
inline ui::Font customFont(std::string postScriptName, double size) {
  return {std::move(postScriptName), size, ui::Font::Weight::regular};
}

}  // namespace sui
