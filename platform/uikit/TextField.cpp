#include "platform/uikit/TextField.h"

#include "platform/uikit/internal/Drawing.h"

namespace ui {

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
}

void TextField::endTracking(const Touch*) {
  if (isTouchInside() && !isFirstResponder()) {
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return;
    becomeFirstResponder();
  }
}

void TextField::didBecomeFirstResponder() {
  if (clearsOnBeginEditing) text_.clear();
  if (auto d = delegate.lock()) d->textFieldDidBeginEditing(*this);
  sendActions(controlEvent::editingDidBegin);
  setNeedsDisplay();
}

void TextField::didResignFirstResponder() {
  if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
  sendActions(controlEvent::editingDidEnd);
  setNeedsDisplay();
}

bool TextField::replace(size_t location, size_t length, const std::string& with) {
  if (auto d = delegate.lock(); d && !d->shouldChangeCharacters(*this, location, length, with))
    return false;
  text_.replace(location, length, with);
  setNeedsDisplay();
  sendActions(controlEvent::editingChanged);
  return true;
}

void TextField::insertText(const std::string& text) {
  if (text == "\n") {
    auto d = delegate.lock();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(controlEvent::editingDidEndOnExit);
    return;
  }
  replace(text_.size(), 0, text);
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
  if (text_ == t) return;
  text_ = std::move(t);
  setNeedsDisplay();
}

void TextView::touchesEnded(const TouchSet&, const Event&) {
  if (isEditable && !isFirstResponder()) becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  if (didBeginEditing) didBeginEditing(*this);
}
void TextView::didResignFirstResponder() {
  if (didEndEditing) didEndEditing(*this);
}

void TextView::insertText(const std::string& text) {
  if (shouldChangeText && !shouldChangeText(*this, text_.size(), 0, text)) return;
  text_ += text;
  setNeedsDisplay();
  if (didChange) didChange(*this);
}

void TextView::deleteBackward() {
  const size_t n = lastCharacterLength(text_);
  if (!n) return;
  if (shouldChangeText && !shouldChangeText(*this, text_.size() - n, n, "")) return;
  text_.erase(text_.size() - n);
  setNeedsDisplay();
  if (didChange) didChange(*this);
}

void TextField::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const cg::Rect inner = rect.insetBy(6, 0);
  const bool empty = text_.empty();
  std::string shown = isSecureTextEntry ? std::string(text_.size(), '*') : text_;
  if (isFirstResponder()) shown += "|";
  const Color color = empty && !isFirstResponder() ? *Color::named("tertiaryLabel")
                                                   : textColor.value_or(*Color::named("label"));
  detail::drawText(ctx, empty && !isFirstResponder() ? placeholder : shown, font,
                   detail::toCG(color, traits), inner, textAlignment, 1);
}

void TextView::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const std::string shown = isFirstResponder() ? text_ + "|" : text_;
  if (shown.empty()) return;
  const auto s = detail::attributed(
      shown, font, detail::toCG(textColor.value_or(*Color::named("label")), traits), textAlignment,
      LineBreakMode::byWordWrapping);
  s.draw(ctx, rect.insetBy(5, 8), cg::kStringDrawingUsesLineFragmentOrigin, 0);
}

}  // namespace ui
