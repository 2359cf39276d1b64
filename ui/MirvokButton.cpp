/*
 * Gives each button class its colours, title font, border and underline by passing one row of
 * values to applyButtonStyle(). A row lists background, tint, the title colours for normal,
 * selected and disabled, then font, size, border colour and border width; kNone leaves that
 * attribute as it is. applyStyle() runs on creation and again on waking, while the other looks are
 * applied on request over it.
 */
#include "ui/MirvokButton.h"

#include "ui/KitStyle.h"
#include "ui/Palette.h"

namespace mirvok {
namespace {
using SC = StyleColor;
constexpr SC kButton = SC::named("ColorButton");
constexpr SC kButtonText = SC::named("ColorButtonText");
constexpr SC kMuted = SC::named("ColorMuted");
constexpr SC kNone = SC::unchanged();

// A look that sets a background, the normal title colour and the font, nothing else.
void applyLook(ui::Button& button, const SC& background, const SC& title, const char* font,
               double size) {
  applyButtonStyle(button, {background, kNone, title, kNone, kNone, font, size, kNone});
}
}  // namespace

void MirvokButton::awakeFromNib() {
  ui::Button::awakeFromNib();
  applyStyle();
}

void ZButtonCTA::applyStyle() {
  applyButtonStyle(*this, {kButton, kButtonText, kButtonText, kButtonText, kNone, "Geist-Regular",
                           16, kNone});
}
void ZButtonCTA::applyDefaultStyle() { applyLook(*this, kButton, kButtonText, "Geist-Regular", 16); }
// Changes the same attributes as applyDefaultStyle(), so either look fully replaces the other
// while tint and selected title stay.
void ZButtonCTA::applyInvertedStyle() {
  applyLook(*this, SC::white(), SC::black(), "Geist-Regular", 16);
}

void ZButtonLink::applyStyle() {
  applyButtonStyle(*this,
                   {kNone, SC::black(), kButton, kButton, kMuted, "Geist-Light", 12, kNone});
  // Needed again on waking, because a title set since creation has dropped the underline.
  underlineTitle();
}
void ZButtonLink::underlineTitle() { underlineButtonTitle(*this); }

void ZButtonLinkBig::applyStyle() {
  applyButtonStyle(*this, {kNone, SC::black(), SC::black(), SC::black(), kMuted, "Geist-Medium",
                           24, kNone});
  underlineTitle();
}
void ZButtonLinkBig::underlineTitle() { underlineButtonTitle(*this); }

void ZButtonBox::applyStyle() {
  applyButtonStyle(*this, {kNone, SC::white(), SC::white(), SC::white(), kMuted, "Geist-Regular",
                           12, SC::white(), 1});
}

void ZButtonMenuBox::applyStyle() {
  applyButtonStyle(*this,
                   {kNone, kButton, kButton, kButton, kMuted, "Geist-Regular", 12, kButton, 1});
}

void LButtonCta::applyStyle() {
  applyButtonStyle(*this, {SC::black(), SC::white(), SC::white(), SC::white(), kNone,
                           "HelveticaNeue-Bold", 15, kNone});
}
void LButtonCta::applyAccentStyle() {
  // The accent colour is set directly, and kNone in the look below then leaves it in place.
  setBackgroundColor(Palette::colorAccent());
  applyLook(*this, kNone, SC::white(), "HelveticaNeue-Bold", 15);
}
void LButtonCta::applyInvertedStyle() {
  applyLook(*this, SC::white(), SC::black(), "HelveticaNeue-Bold", 15);
}

void LButtonLink::applyStyle() {
  applyButtonStyle(*this, {kNone, SC::black(), SC::black(), SC::black(), SC::named("ColorGray", 0.5),
                           "HelveticaNeue-Bold", 12, kNone});
}
void LButtonLink::underlineTitle() {
  // Unlike in the Z links, applyStyle() here does not underline, so callers ask for it once a
  // title is set.
  if (currentTitle()) underlineButtonTitle(*this);
}

}  // namespace mirvok
