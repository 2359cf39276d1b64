/*
 * Each style class carries one row of font name, size and colour in its applyStyle() override, and
 * apply() hands that row to the kit's shared applyLabelStyle(). Two paths reach the override:
 * make() calls it after construction, and awakeFromNib() calls it for a label loaded from a nib.
 * Changing a row therefore changes the look on both paths.
 */
#include "ui/MirvokLabel.h"

#include "ui/KitStyle.h"

namespace mirvok {
namespace {
constexpr const char* kMedium = "HelveticaNeue-Medium";
constexpr const char* kRegular = "HelveticaNeue";
constexpr const char* kDigital = "VCROSDMono";

void apply(ui::Label& label, const LabelStyle& style) { applyLabelStyle(label, style, true); }
// LLabelBody and LLabelLink share one style.
void applyBody(ui::Label& label) { apply(label, {kRegular, 12, StyleColor::black()}); }
}  // namespace

void MirvokLabel::awakeFromNib() {
  // The base goes first so that the style is applied last. applyStyle() is virtual, so the call
  // lands on the subclass's row.
  ui::Label::awakeFromNib();
  applyStyle();
}

void LLabelBillboard::applyStyle() { apply(*this, {kMedium, 48, StyleColor::unchanged()}); }
void LLabelMiniBillboard::applyStyle() { apply(*this, {kMedium, 32, StyleColor::unchanged()}); }
void LLabelTitle::applyStyle() { apply(*this, {kMedium, 24, StyleColor::unchanged()}); }
void LLabelBody::applyStyle() { applyBody(*this); }
void LLabelHeadline::applyStyle() { apply(*this, {kRegular, 17, StyleColor::black()}); }
void LLabelDescription::applyStyle() { apply(*this, {kRegular, 20, StyleColor::black()}); }
void LLabelFootnote::applyStyle() { apply(*this, {kMedium, 12, StyleColor::black()}); }
// A missing "ColorMidGray" gives the platform's label colour, as any missing asset does here.
void LLabelUltraSmall::applyStyle() {
  apply(*this, {"Geist-Regular", 8, StyleColor::named("ColorMidGray")});
}
void LLabelLink::applyStyle() { applyBody(*this); }
void LLabelLinkBig::applyStyle() {
  apply(*this, {"HelveticaNeue-Light", 24, StyleColor::black()});
}
void LLabelDate::applyStyle() { apply(*this, {kDigital, 32, StyleColor::white()}); }
void LLabelDigitalBody::applyStyle() { apply(*this, {kDigital, 14, StyleColor::black()}); }
void LLabelDigitalBig::applyStyle() { apply(*this, {kDigital, 22, StyleColor::black()}); }

}  // namespace mirvok
