/*
 * Gives each label class its look through the virtual applyStyle(), which make() calls after
 * construction and awakeFromNib() calls again. The base sets a text colour alone, while the
 * subclasses pass font, size and colour to applyLabelStyle(). Underlining and kerning are
 * separate: they replace the attributed text built from the current text.
 */
#include "ui/ZLLabel.h"

#include "ui/KitStyle.h"

namespace mirvok {
namespace {
constexpr const char* kGeistLight = "Geist-Light";
constexpr const char* kGeist = "Geist-Regular";
constexpr const char* kSerif = "InstrumentSerif-Regular";
constexpr StyleColor kText = StyleColor::named("ColorText");

void apply(ui::Label& label, const LabelStyle& style) { applyLabelStyle(label, style, false); }
// ZLabelBody and ZLabelHeader3 share one style routine with their font name.
void applyBodyStyle(ui::Label& label, const char* font) { apply(label, {font, 16, kText}); }
// The colour is left unchanged, so toggling the underline keeps one set by the caller, but a
// changed font goes back to "Geist-Light" 24.
void setUnderlined(ZLabelHeader2& label, bool underlined) {
  apply(label, {kGeistLight, 24, StyleColor::unchanged()});
  label.setAttributedText(underlinedRun(label.text(), underlined));
}
}  // namespace

void ZLLabel::applyStyle() {
  // When the asset gives no colour, the platform's "label" colour is used.
  if (auto c = kText.resolve()) setTextColor(c->value_or(*ui::Color::named("label")));
}

void ZLLabel::awakeFromNib() {
  // The base goes first so that the style has the last word over the storyboard's settings.
  ui::Label::awakeFromNib();
  applyStyle();
}

void ZLabelBody::applyStyle() { applyBodyStyle(*this, kGeistLight); }
void ZLabelDisplay::applyStyle() { apply(*this, {kGeist, 32, StyleColor::named("ColorNEON")}); }
void ZLabelHeader1::applyStyle() { apply(*this, {kSerif, 34, kText}); }
void ZLabelHeader2::applyStyle() { apply(*this, {kGeistLight, 24, kText}); }
void ZLabelHeader3::applyStyle() { applyBodyStyle(*this, kGeist); }
void ZLabelHeader4::applyStyle() { apply(*this, {kSerif, 20, kText}); }
void ZLabelHeader5::applyStyle() { apply(*this, {kSerif, 24, kText}); }
void ZLabelSubHeader::applyStyle() { apply(*this, {kGeist, 12, kText}); }
void ZLabelSubHeaderSmall::applyStyle() { apply(*this, {kGeist, 10, kText}); }
void ZLabelSubHeaderSmallSerif::applyStyle() { apply(*this, {kSerif, 14, StyleColor::black()}); }
void ZLabelLogo::applyStyle() { apply(*this, {"InstrumentSerif-Italic", 32, kText}); }
void ZLabelLogoSmall::applyStyle() { apply(*this, {"Glevancy-Regular", 10, StyleColor::black()}); }
void ZLabelBigData::applyStyle() { apply(*this, {kSerif, 80, StyleColor::white()}); }

void ZLabelHeader1::applyKernedTitle() {
  // No colour is put in the attributes, so the label's own text colour still shows.
  cg::TextAttributes attributes(cg::Font::namedOrSystem(kGeist, 34));
  attributes.kern = -1.5;
  setAttributedText(cg::AttributedString(text(), attributes));
}

void ZLabelHeader2::removeUnderline() { setUnderlined(*this, false); }
void ZLabelHeader2::underline() { setUnderlined(*this, true); }

void ZLabelSubHeader::underlineText() { setAttributedText(underlinedRun(text(), true)); }

}  // namespace mirvok
