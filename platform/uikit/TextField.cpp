#include "platform/uikit/TextField.h"

#include <algorithm>

#include "platform/foundation/StringFolding.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Pasteboard.h"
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
  caret_ = anchor_ = text_.size();
  scroll_ = 0;
  revealCaret();
  setNeedsDisplay();
  updateClearButton();
}

std::vector<size_t> TextField::boundaries() const {
  std::vector<size_t> out{0};
  for (const auto& c : fnd::characters(text_)) out.push_back(out.back() + c.size());
  return out;
}

TextField::Range TextField::selectedRange() const {
  return {std::min(caret_, anchor_), caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_};
}

void TextField::select(size_t anchor, size_t caret) {
  const auto starts = boundaries();
  const auto start = [&](size_t at) {
    return *(std::upper_bound(starts.begin(), starts.end(), std::min(at, text_.size())) - 1);
  };
  anchor_ = start(anchor);
  caret_ = start(caret);
  revealCaret();
  setNeedsDisplay();
}

size_t TextField::positionAt(double x) const {
  const double origin = textOriginX();
  size_t best = 0;
  double bestDistance = 1e18;
  for (size_t at : boundaries()) {
    const double d = std::abs(origin + widthTo(at) - x);
    if (d < bestDistance) bestDistance = d, best = at;
  }
  return best;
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
  caret_ = anchor_ = 0;
  scroll_ = 0;
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  revealCaret();
  const cg::Rect b = bounds();
  if (clearButton_)
    clearButton_->setFrame(
        cg::Rect(b.maxX() - kClearButtonWidth, b.minY(), kClearButtonWidth, b.height()));
}

bool TextField::beginTracking(const Touch& t) {
  const size_t at = positionAt(t.location(this).x);
  if (isFirstResponder())
    select(at, at);
  else
    dragStart_ = at;
  return true;
}

bool TextField::continueTracking(const Touch& t) {
  const size_t at = positionAt(t.location(this).x);
  if (isFirstResponder())
    select(anchor_, at);
  else
    dragStart_ = dragStart_.value_or(at);
  return true;
}

void TextField::endTracking(const Touch* t) {
  const auto start = dragStart_;
  dragStart_.reset();
  if (isTouchInside() && !isFirstResponder()) {
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return;
    if (!becomeFirstResponder()) return;
    // A click puts the caret where it is; a drag selects what it went over.
    if (t && !clearsOnBeginEditing) {
      const size_t at = positionAt(t->location(this).x);
      select(start.value_or(at), at);
    }
  }
}

void TextField::didBecomeFirstResponder() {
  if (clearsOnBeginEditing) text_.clear(), caret_ = anchor_ = 0, scroll_ = 0;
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
  caret_ = anchor_ = location + with.size();
  revealCaret();
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
  return true;
}

bool TextField::replaceSelection(const std::string& with) {
  const Range r = selectedRange();
  return replace(r.location, r.length, with);
}

void TextField::insertText(const std::string& text) {
  if (text == "\n") {
    auto d = delegate.lock();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(controlEvent::editingDidEndOnExit);
    return;
  }
  const Range r = selectedRange();
  replaceSelection(
      autocapitalized(std::string_view(text_).substr(0, r.location), text, autocapitalizationType));
}

void TextField::deleteBackward() {
  if (selectedRange().length) {
    replaceSelection("");
    return;
  }
  const auto starts = boundaries();
  const auto it = std::lower_bound(starts.begin(), starts.end(), caret_);
  if (it == starts.begin()) return;
  const size_t from = *(it - 1);
  replace(from, caret_ - from, "");
}

bool TextField::keyDown(Key key, unsigned modifiers) {
  const bool shift = (modifiers & keyModifier::shift) != 0;
  const bool control = (modifiers & keyModifier::control) != 0;
  const auto starts = boundaries();
  const Range r = selectedRange();
  // The caret moves to `to`; with Shift the selection's other end stays.
  const auto move = [&](size_t to) {
    select(shift ? anchor_ : to, to);
    return true;
  };
  switch (key) {
    case Key::left:
      if (!shift && r.length) return move(r.location);
      return move(caret_ == 0 ? 0 : *(std::lower_bound(starts.begin(), starts.end(), caret_) - 1));
    case Key::right:
      if (!shift && r.length) return move(r.location + r.length);
      return move(caret_ >= text_.size() ? text_.size()
                                         : *std::upper_bound(starts.begin(), starts.end(), caret_));
    case Key::home:
    case Key::up:
      return move(0);
    case Key::end:
    case Key::down:
      return move(text_.size());
    case Key::deleteForward:
      if (r.length) return replaceSelection(""), true;
      if (caret_ < text_.size()) {
        const size_t to = *std::upper_bound(starts.begin(), starts.end(), caret_);
        replace(caret_, to - caret_, "");
      }
      return true;
    case Key::a:
      if (!control) return false;
      selectAll();
      return true;
    case Key::c:
    case Key::x:
      if (!control) return false;
      // A secure field's text never leaves it.
      if (r.length && !isSecureTextEntry) {
        Pasteboard::general().setString(text_.substr(r.location, r.length));
        if (key == Key::x) replaceSelection("");
      }
      return true;
    case Key::v: {
      if (!control) return false;
      auto pasted = Pasteboard::general().string();
      if (!pasted || pasted->empty()) return true;
      // One line: line breaks become spaces.
      std::string line;
      for (const auto& c : fnd::characters(*pasted)) line += isLineBreak(c) ? " " : c;
      replaceSelection(line);
      return true;
    }
    default:
      return false;
  }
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

bool TextView::keyDown(Key key, unsigned modifiers) {
  if (!(modifiers & keyModifier::control)) return false;
  switch (key) {
    case Key::a:
      selectAll();
      return true;
    case Key::c:
    case Key::x:
      if (allSelected_) {
        Pasteboard::general().setString(text_);
        if (key == Key::x) deleteBackward();
      }
      return true;
    case Key::v:
      if (const auto pasted = Pasteboard::general().string(); pasted && !pasted->empty())
        insertText(*pasted);
      return true;
    default:
      return false;
  }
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

std::string TextField::shownText(size_t bytes) const {
  const std::string_view part = std::string_view(text_).substr(0, std::min(bytes, text_.size()));
  return isSecureTextEntry ? std::string(fnd::characters(part).size(), '*') : std::string(part);
}

double TextField::widthTo(size_t bytes) const {
  if (bytes == 0 || text_.empty()) return 0;
  return measureText(shownText(bytes), font, 0, 1).width;
}

double TextField::textOriginX() const {
  const cg::Rect inner = textRect();
  const double width = widthTo(text_.size());
  if (width > inner.width()) return inner.minX() - scroll_;
  switch (textAlignment) {
    case TextAlignment::center:
      return inner.midX() - width / 2;
    case TextAlignment::right:
      return inner.maxX() - width;
    default:
      return inner.minX();
  }
}

void TextField::revealCaret() {
  const double visible = textRect().width();
  if (visible <= 0) return;
  const double caretX = widthTo(caret_);
  if (caretX - scroll_ > visible - 2) scroll_ = caretX - visible + 2;
  if (caretX < scroll_) scroll_ = caretX;
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, widthTo(text_.size()) - visible + 2));
}

void TextField::draw(cg::Context& ctx, const cg::Rect&) {
  const TraitCollection traits = traitCollection();
  const cg::Rect inner = textRect();
  const Color textColour = textColor.value_or(*Color::named("label"));
  const double lineHeight = std::min(font.lineHeight(), inner.height());
  const double top = inner.midY() - lineHeight / 2;
  const bool editing = isFirstResponder();
  // The placeholder stays until the first character, with the caret before it.
  if (text_.empty()) {
    detail::drawText(ctx, placeholder, font, detail::toCG(*Color::named("tertiaryLabel"), traits),
                     inner, textAlignment, 1);
  } else {
    const double origin = textOriginX();
    ctx.saveGState();
    ctx.clip(inner);
    if (const Range r = selectedRange(); editing && r.length) {
      const double from = origin + widthTo(r.location),
                   to = origin + widthTo(r.location + r.length);
      ctx.setFillColor(detail::toCG(tintColor().withAlphaComponent(0.35), traits));
      ctx.fill(cg::Rect(from, top, to - from, lineHeight));
    }
    const double width = widthTo(text_.size());
    detail::drawText(
        ctx, shownText(), font, detail::toCG(textColour, traits),
        cg::Rect(origin, inner.minY(), std::max(width, inner.width()) + 1, inner.height()),
        TextAlignment::left, 1, LineBreakMode::byClipping);
    ctx.restoreGState();
  }
  if (editing && selectedRange().length == 0) {
    const double x = text_.empty() ? (textAlignment == TextAlignment::center  ? inner.midX()
                                      : textAlignment == TextAlignment::right ? inner.maxX() - 1.5
                                                                              : inner.minX())
                                   : textOriginX() + widthTo(caret_);
    ctx.setFillColor(detail::toCG(tintColor(), traits));
    ctx.fill(cg::Rect(std::clamp(x, inner.minX(), inner.maxX() - 1.5), top, 1.5, lineHeight));
  }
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
