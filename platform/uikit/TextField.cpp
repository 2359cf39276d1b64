#include "platform/uikit/TextField.h"

#include <algorithm>

#include "platform/foundation/StringFolding.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {
namespace {

bool isLineBreak(std::string_view c) {
  return c == "\n" || c == "\r" || c == "\r\n" || c == "\u2028" || c == "\u2029";
}

// Whether the keyboard's shift is on after the characters so far, for words and for sentences.
struct ShiftState {
  bool wordStart = true, sentenceStart = true, afterSentenceEnd = false;
  void advance(std::string_view c) {
    if (isLineBreak(c)) {
      wordStart = sentenceStart = true;
      afterSentenceEnd = false;
    } else if (fnd::isWhitespaceCharacter(c)) {
      wordStart = true;
      sentenceStart = sentenceStart || afterSentenceEnd;
      afterSentenceEnd = false;
    } else {
      wordStart = sentenceStart = false;
      afterSentenceEnd = c == "." || c == "!" || c == "?";
    }
  }
};

}  // namespace

std::string autocapitalized(std::string_view before, std::string_view typed,
                            TextAutocapitalizationType type) {
  using T = TextAutocapitalizationType;
  if (type == T::none) return std::string(typed);
  ShiftState shift;
  if (type != T::allCharacters)
    for (const auto& c : fnd::characters(before)) shift.advance(c);
  std::string out;
  for (const auto& c : fnd::characters(typed)) {
    const bool capital = type == T::allCharacters || (type == T::words && shift.wordStart) ||
                         (type == T::sentences && shift.sentenceStart);
    out += capital ? fnd::uppercased(c) : c;
    shift.advance(c);
  }
  return out;
}

size_t lastCharacterLength(const std::string& s) {
  if (s.empty()) return 0;
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[s.size() - n]) & 0xC0) == 0x80) ++n;
  return n;
}

std::shared_ptr<TextField> TextField::make(const cg::Rect& frame) {
  return std::shared_ptr<TextField>(new TextField(frame));
}

void TextField::setText(std::string t) {
  if (text_ == t) return;
  text_ = std::move(t);
  setNeedsDisplay();
  updateClearButton();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  if (clearButtonMode_ == mode) return;
  clearButtonMode_ = mode;
  updateClearButton();
}

bool TextField::showsClearButton() const {
  if (text_.empty()) return false;
  switch (clearButtonMode_) {
    case TextFieldViewMode::never:
      return false;
    case TextFieldViewMode::whileEditing:
      return isEditing();
    case TextFieldViewMode::unlessEditing:
      return !isEditing();
    case TextFieldViewMode::always:
      return true;
  }
  return false;
}

void TextField::updateClearButton() {
  if (!clearButton_) {
    if (clearButtonMode_ == TextFieldViewMode::never) return;
    auto button = Button::make(Button::Type::system);
    button->setImage(Image::systemNamed("xmark"));
    button->setAccessibilityLabel(kClearButtonLabel);
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(controlEvent::touchUpInside, [weak](auto&) {
      if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clearText();
    });
    clearButton_ = button;
    addSubview(clearButton_);
    setNeedsLayout();
  }
  clearButton_->setHidden(!showsClearButton());
  setNeedsDisplay();
}

void TextField::clearText() {
  if (text_.empty()) return;
  text_.clear();
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  const cg::Rect b = bounds();
  if (clearButton_)
    clearButton_->setFrame(
        cg::Rect(b.maxX() - kClearButtonWidth, b.minY(), kClearButtonWidth, b.height()));
}

void TextField::endTracking(const Touch*) {
  if (isTouchInside() && !isFirstResponder()) {
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

void TextField::didBecomeFirstResponder() {
  if (clearsOnBeginEditing) text_.clear();
  updateClearButton();
  if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
  sendActions(controlEvent::editingDidBegin);
  setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
  updateClearButton();
  if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
  sendActions(controlEvent::editingDidEnd);
  setNeedsDisplay();
}

bool TextField::replace(size_t location, size_t length, const std::string& with) {
  if (auto d = delegate.lock(); d && !d->shouldChangeCharacters(*this, location, length, with))
    return false;
  text_.replace(location, length, with);
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
  return true;
}

void TextField::insertText(const std::string& text) {
  if (text == "\n") {
    auto d = delegate.lock();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(controlEvent::editingDidEndOnExit);
    return;
  }
  replace(text_.size(), 0, autocapitalized(text_, text, autocapitalizationType));
}

void TextField::deleteBackward() {
  const size_t n = lastCharacterLength(text_);
  if (n) replace(text_.size() - n, n, "");
}

cg::Size TextField::intrinsicContentSize() const {
  return {noIntrinsicMetric, font.lineHeight() + 8};
}

std::shared_ptr<TextView> TextView::make(const cg::Rect& frame) {
  return std::shared_ptr<TextView>(new TextView(frame));
}

void TextView::setText(std::string t) {
  setAllSelected(false);
  if (text_ == t) return;
  text_ = std::move(t);
  setNeedsDisplay();
}

void TextView::selectAll() { setAllSelected(!text_.empty()); }

void TextView::setAllSelected(bool selected) {
  if (allSelected_ == selected) return;
  allSelected_ = selected;
  setNeedsDisplay();
}

void TextView::touchesEnded(const TouchSet&, const Event&) {
  if (isEditable && !isFirstResponder()) becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  if (didBeginEditing) didBeginEditing(*this);
}
void TextView::didResignFirstResponder() {
  setAllSelected(false);
  if (didEndEditing) didEndEditing(*this);
}

void TextView::insertText(const std::string& typed) {
  // The selection, when there is one, is what the typing replaces.
  const size_t location = allSelected_ ? 0 : text_.size();
  const size_t length = text_.size() - location;
  const std::string text =
      autocapitalized(std::string_view(text_).substr(0, location), typed, autocapitalizationType);
  if (shouldChangeText && !shouldChangeText(*this, location, length, text)) return;
  allSelected_ = false;
  text_.replace(location, length, text);
  setNeedsDisplay();
  if (didChange) didChange(*this);
}

void TextView::deleteBackward() {
  const size_t n = allSelected_ ? text_.size() : lastCharacterLength(text_);
  if (!n) return;
  if (shouldChangeText && !shouldChangeText(*this, text_.size() - n, n, "")) return;
  allSelected_ = false;
  text_.erase(text_.size() - n);
  setNeedsDisplay();
  if (didChange) didChange(*this);
}

cg::Rect TextField::textRect() const {
  cg::Rect inner = bounds().insetBy(6, 0);
  if (showsClearButton()) inner.size.width = std::max(0.0, inner.width() - kClearButtonWidth);
  return inner;
}

std::string TextField::shownText() const {
  return isSecureTextEntry ? std::string(text_.size(), '*') : text_;
}

void TextField::draw(cg::Context& ctx, const cg::Rect&) {
  const TraitCollection traits = traitCollection();
  const cg::Rect inner = textRect();
  const Color textColour = textColor.value_or(*Color::named("label"));
  // The placeholder stays until the first character, with the cursor before it.
  if (text_.empty()) {
    detail::drawText(ctx, placeholder, font, detail::toCG(*Color::named("tertiaryLabel"), traits),
                     inner, textAlignment, 1);
    if (isFirstResponder())
      detail::drawText(ctx, "|", font, detail::toCG(textColour, traits), inner, TextAlignment::left,
                       1);
    return;
  }
  detail::drawText(ctx, isFirstResponder() ? shownText() + "|" : shownText(), font,
                   detail::toCG(textColour, traits), inner, textAlignment, 1);
}

std::optional<std::string> TextField::textCut() const {
  if (isSecureTextEntry && !text_.empty()) return std::nullopt;
  const cg::AttributedString line = detail::attributed(shownString(), font, {0, 0, 0, 1, nullptr},
                                                       textAlignment, LineBreakMode::byClipping);
  return ui::textCut(line, textRect().size, 1, nullptr);
}

void TextView::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  // A selected text shows its highlight and no caret.
  const std::string shown = isFirstResponder() && !allSelected_ ? text_ + "|" : text_;
  if (shown.empty()) return;
  const cg::Rect inner = rect.insetBy(5, 8);
  if (allSelected_) {
    const cg::Size used = measureText(text_, font, inner.width(), 0);
    const double w = std::min(used.width, inner.width()), h = std::min(used.height, inner.height());
    const double x = textAlignment == TextAlignment::center  ? inner.midX() - w / 2
                     : textAlignment == TextAlignment::right ? inner.maxX() - w
                                                             : inner.minX();
    ctx.setFillColor(detail::toCG(tintColor().withAlphaComponent(0.35), traits));
    ctx.fill(cg::Rect(x, inner.minY(), w, h));
  }
  const auto s = detail::attributed(
      shown, font, detail::toCG(textColor.value_or(*Color::named("label")), traits), textAlignment,
      LineBreakMode::byWordWrapping);
  s.draw(ctx, inner, cg::kStringDrawingUsesLineFragmentOrigin, 0);
}

}  // namespace ui
