#pragma once

#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace mirvok {

// A colour a style gives: left alone, a fixed colour, or a named asset of the bundle, resolved
// at each styling (an asset the bundle lacks gives no colour, so the platform default applies).
struct StyleColor {
  enum class Kind { unchanged, black, white, asset };
  Kind kind = Kind::unchanged;
  const char* asset = nullptr;
  double alpha = 1;  // replaces the asset's alpha when below 1

  static constexpr StyleColor unchanged() { return {}; }
  static constexpr StyleColor black() { return {Kind::black}; }
  static constexpr StyleColor white() { return {Kind::white}; }
  static constexpr StyleColor named(const char* name, double alpha = 1) {
    return {Kind::asset, name, alpha};
  }
  // nullopt for unchanged; otherwise the colour, or nullopt inside when the asset is missing.
  std::optional<std::optional<ui::Color>> resolve() const;
};

// One row of the label styles: a font by PostScript name and size, and a text colour.
struct LabelStyle {
  const char* font;
  double size;
  StyleColor color;
};

// Applies a row. A missing font gives the label no font (the platform's default label font);
// a missing asset gives it no colour (the platform's label colour). `colorFirst` is the older
// family's order.
void applyLabelStyle(ui::Label& label, const LabelStyle& style, bool colorFirst);

// One row of the button styles.
struct ButtonStyle {
  StyleColor background, tint, titleNormal, titleSelected, titleDisabled;
  const char* font;
  double size;
  StyleColor border;  // unchanged: no border is set
  double borderWidth = 0;
};

// Applies a row in the order background, tint, titles (normal, selected, disabled), font,
// border colour and width. The border colour is fixed at the button's appearance of now.
void applyButtonStyle(ui::Button& button, const ButtonStyle& style);

// `text` as one run, underlined (single) or explicitly not (none), with no other attribute.
cg::AttributedString underlinedRun(const std::string& text, bool underlined);
// The button's current title, underlined, as its title label's attributed text (empty when
// it has no title).
void underlineButtonTitle(ui::Button& button);

}  // namespace mirvok
