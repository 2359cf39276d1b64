/*
 * Measures and draws a text in one of two forms: plain text styled by the label's own properties,
 * or an attributed string whose gaps are filled from them. When attributed_ is set it wins in
 * sizing, drawing and the cut check, while text_ mirrors its characters. Setters that can alter
 * the size go through changed; colour and alignment just ask for a redraw.
 */
#include "platform/uikit/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/TextCut.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {

std::shared_ptr<Label> Label::make(const cg::Rect& frame) {
  return std::shared_ptr<Label>(new Label(frame));
}

void Label::changed() {
  invalidateIntrinsicContentSize();
  setNeedsDisplay();
}

void Label::setText(std::string t) {
  // The same characters still count as a change when attributed text is set, because its styling
  // has to be dropped.
  if (text_ == t && !attributed_) return;
  text_ = std::move(t);
  attributed_.reset();
  changed();
}

void Label::setAttributedText(std::optional<cg::AttributedString> s) {
  // The string is copied out before s is moved; nullopt leaves the label with empty plain text.
  text_ = s ? s->string() : std::string();
  attributed_ = std::move(s);
  changed();
}
void Label::setFont(Font f) {
  if (font_ == f) return;
  font_ = std::move(f);
  changed();
}
void Label::setTextColor(Color c) {
  if (textColor_ == c) return;
  textColor_ = c;
  setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment a) {
  if (alignment_ == a) return;
  alignment_ = a;
  setNeedsDisplay();
}
void Label::setNumberOfLines(int64_t n) {
  if (lines_ == n) return;
  lines_ = n;
  changed();
}
void Label::setLineBreakMode(LineBreakMode m) {
  if (lineBreak_ == m) return;
  lineBreak_ = m;
  changed();
}
void Label::setKerning(double k) {
  if (kerning_ == k) return;
  kerning_ = k;
  changed();
}
void Label::setLineHeightMultiple(double m) {
  if (lineHeightMultiple_ == m) return;
  lineHeightMultiple_ = m;
  changed();
}

// Dereferences attributed_, so callers must check that it is set first.
cg::AttributedString Label::shownText() const {
  return detail::withDefaults(*attributed_, detail::toCG(font_),
                              detail::toCG(textColor_, traitCollection()));
}

Font Label::shownFont() const {
  if (!adjustsFontSizeToFitWidth || lines_ != 1 || attributed_) return font_;
  const double available = bounds().width();
  const double width = measureText(text_, font_, 0, 1, kerning_, lineHeightMultiple_).width;
  if (!(available > 0) || width <= available) return font_;
  // Text 125 wide in bounds 100 wide gives 0.8, so a 17-point font becomes 13.6; a
  // minimumScaleFactor of 0.9 would stop it at 15.3, and the text would still be too wide.
  const double scale = std::max(std::clamp(minimumScaleFactor, 0.0, 1.0), available / width);
  return font_.withSize(font_.pointSize * scale);
}

std::optional<std::string> Label::textCut() const {
  const cg::Color color = detail::toCG(textColor_, traitCollection());
  const auto shown = [&](const std::string& text, const Font& font) {
    return detail::attributed(text, font, color, alignment_, LineBreakMode::byWordWrapping,
                              kerning_, lineHeightMultiple_);
  };
  // Each word is measured on one line in a practically unbounded box, so the result is its
  // unbroken width.
  const auto wordWidth = [&](const std::string& word) {
    return shown(word, attributed_ ? font_ : shownFont()).boundingRect({1e9, 1e9}, 0, 1).width();
  };
  // A label that wraps at characters breaks long words by design.
  const bool breaksWords = lineBreak_ == LineBreakMode::byCharWrapping;
  return ui::textCut(attributed_ ? shownText() : shown(text_, shownFont()), bounds().size,
                     int(lines_), breaksWords ? nullptr : std::function(wordWidth));
}

cg::Size Label::sizeThatFits(cg::Size size) const {
  // A one-line label does not wrap, so the offered width is dropped; 0 stands for unbounded here
  // and in measureText.
  const double maxWidth = lines_ == 1 ? 0 : size.width;
  if (attributed_) {
    const cg::Rect r = shownText().boundingRect(
        {maxWidth > 0 ? maxWidth : 1e9, 1e9},
        maxWidth > 0 ? unsigned(cg::kStringDrawingUsesLineFragmentOrigin) : 0u, int(lines_));
    // Rounded up, so a text 40.2 wide asks for 41 and is not cut by the fraction.
    return {std::ceil(r.width()), std::ceil(r.height())};
  }
  // Uses font_ rather than shownFont, so the size asked for does not depend on how far the current
  // bounds shrink the text.
  return measureText(text_, font_, maxWidth, lines_, kerning_, lineHeightMultiple_);
}

cg::Size Label::intrinsicContentSize() const {
  if (attributed_) return sizeThatFits({lines_ == 1 ? 0 : preferredMaxLayoutWidth, 0});
  return measureText(text_, font_, lines_ == 1 ? 0 : preferredMaxLayoutWidth, lines_, kerning_,
                     lineHeightMultiple_);
}

void Label::draw(cg::Context& ctx, const cg::Rect& rect) {
  if (attributed_) {
    const unsigned options =
        cg::kStringDrawingUsesLineFragmentOrigin | cg::kStringDrawingTruncatesLastVisibleLine;
    const cg::AttributedString shown = shownText();
    // Measured with the same options and line limit as the drawing. Capping at the rect's height
    // keeps the offset below from going negative: text 20 high in a rect 40 high starts 10 down,
    // and overlong text starts at the top.
    const double h = std::min(shown.boundingRect({rect.width(), 1e6}, options, int(lines_)).height(),
                              rect.height());
    shown.draw(ctx,
                      cg::Rect(rect.minX(), rect.minY() + (rect.height() - h) / 2, rect.width(), h),
                      options, int(lines_));
    return;
  }
  detail::drawText(ctx, text_, shownFont(), detail::toCG(textColor_, traitCollection()), rect,
                   alignment_, lines_, lineBreak_, kerning_, lineHeightMultiple_);
}

}  // namespace ui
