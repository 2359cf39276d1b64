/*
 * Turns rows of style data into setter calls on labels and buttons. The colours of a row go
 * through resolve, whose two optionals keep two cases apart: an empty outer one means the setter
 * is skipped, an empty inner one means the setter is called with no colour, or for a label with
 * the platform's label colour. Fonts have no such "leave alone" case and are set at every styling.
 */
#include "ui/KitStyle.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

namespace mirvok {

std::optional<std::optional<ui::Color>> StyleColor::resolve() const {
  switch (kind) {
    case Kind::unchanged:
      return std::nullopt;
    case Kind::black:
      return std::optional<ui::Color>(ui::Color::black());
    case Kind::white:
      return std::optional<ui::Color>(ui::Color::whiteColor());
    case Kind::asset:
      break;
  }
  auto c = ui::Color::named(asset);
  if (c && alpha < 1) c = c->withAlphaComponent(alpha);
  // The outer optional is filled even when `c` is empty, so a missing asset reaches the callers as
  // "no colour" and not as "unchanged".
  return std::optional<std::optional<ui::Color>>(c);
}

cg::AttributedString underlinedRun(const std::string& text, bool underlined) {
  cg::TextAttributes attributes;
  attributes.underlineStyle = underlined ? cg::UnderlineStyle::Single : cg::UnderlineStyle::None;
  return cg::AttributedString(text, attributes);
}

namespace {
// What UILabel shows when its font or colour is set to none.
const ui::Font kDefaultLabelFont = ui::Font::systemFont(17);
// What UIButton's title label shows when its font is set to none.
const ui::Font kDefaultButtonFont = ui::Font::systemFont(15, ui::Font::Weight::medium);

void setLabelColor(ui::Label& label, const StyleColor& color) {
  // value_or evaluates its argument even when `c` holds a colour, so "label" must name a colour at
  // every call.
  if (auto c = color.resolve()) label.setTextColor(c->value_or(*ui::Color::named("label")));
}
}  // namespace

void applyLabelStyle(ui::Label& label, const LabelStyle& style, bool colorFirst) {
  if (colorFirst) setLabelColor(label, style.color);
  label.setFont(ui::Font::named(style.font, style.size).value_or(kDefaultLabelFont));
  if (!colorFirst) setLabelColor(label, style.color);
}

void applyButtonStyle(ui::Button& button, const ButtonStyle& style) {
  if (auto c = style.background.resolve()) button.setBackgroundColor(*c);
  if (auto c = style.tint.resolve()) button.setTintColor(*c);
  if (auto c = style.titleNormal.resolve()) button.setTitleColor(*c, ui::controlState::normal);
  if (auto c = style.titleSelected.resolve()) button.setTitleColor(*c, ui::controlState::selected);
  if (auto c = style.titleDisabled.resolve()) button.setTitleColor(*c, ui::controlState::disabled);
  button.setTitleFont(ui::Font::named(style.font, style.size).value_or(kDefaultButtonFont));
  if (auto c = style.border.resolve()) {
    // A layer's colour does not follow the appearance by itself, so the components are read for
    // the button's present traits. After a switch to dark the row has to be applied again.
    const ui::TraitCollection traits = button.traitCollection();
    std::optional<ui::Color> fixed;
    if (*c) {
      const ui::RGBA v = (*c)->resolved(traits);
      fixed = ui::Color(v.r, v.g, v.b, v.a);
    }
    button.layer().setBorderColor(fixed);
    // The width is set only along with a border colour; an unchanged border leaves the layer's
    // present width alone.
    button.layer().setBorderWidth(style.borderWidth);
  }
}

void underlineButtonTitle(ui::Button& button) {
  button.setTitleLabelAttributedText(
      underlinedRun(button.currentTitle().value_or(std::string()), true));
}

}  // namespace mirvok
