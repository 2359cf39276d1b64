/*
 * Runs a one-line and a multi-line text input, each over its own editing object that holds the
 * text, caret and selection. Keys, typed text and drags go to that object, which asks the input
 * whether a change may happen and reports it afterwards, so redrawing and notifying happen in
 * those callbacks. Text set from code raises no callback, so the setters refresh the display
 * themselves. Places in the text are byte offsets at character starts, turned into points and back
 * through cached caret stops that are rebuilt when the text or its style differs from the cached
 * one. The field keeps a horizontal scroll for text wider than itself, while the view lays out
 * lines only as far down as a click or a redraw needs.
 */
#include "platform/uikit/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/StringFolding.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/TextMetrics.h"
#include "platform/uikit/internal/Drawing.h"

namespace ui {
namespace {

// Whether the keyboard's shift is on after the characters so far, for words and for sentences.
struct ShiftState {
  // An empty text counts as the start of a word and of a sentence, so its first letter is a
  // capital. `afterSentenceEnd` lasts for one character: after "Done." an "m" stays small, after
  // "Done. " it becomes "M".
  bool wordStart = true, sentenceStart = true, afterSentenceEnd = false;
  void advance(std::string_view c) {
    if (isLineBreak(c)) {
      wordStart = sentenceStart = true;
      afterSentenceEnd = false;
    } else if (fnd::isWhitespaceCharacter(c)) {
      wordStart = true;
      // Keeps an earlier start alive over several spaces: in "Hi.  yo" the first space turns the
      // full stop into a sentence start and the second leaves it set.
      sentenceStart = sentenceStart || afterSentenceEnd;
      afterSentenceEnd = false;
    } else {
      // Any other character ends the start, not only a letter, so "3 apples" keeps its small "a".
      wordStart = sentenceStart = false;
      afterSentenceEnd = c == "." || c == "!" || c == "?";
    }
  }
};

}  // namespace

// Replays the text before the insertion to learn the shift state, then carries that state through
// `typed`, so "hi. new" entered at once becomes "Hi. New".
std::string autocapitalized(std::string_view before, std::string_view typed,
                            TextAutocapitalizationType type) {
  using T = TextAutocapitalizationType;
  if (type == T::none) return std::string(typed);
  ShiftState shift;
  // Capitals everywhere do not depend on what came before, which spares the walk over the whole
  // text.
  if (type != T::allCharacters)
    for (const auto& c : fnd::characters(before)) shift.advance(c);
  std::string out;
  for (const auto& c : fnd::characters(typed)) {
    const bool capital = type == T::allCharacters || (type == T::words && shift.wordStart) ||
                         (type == T::sentences && shift.sentenceStart);
    // Upper-casing can change the length ("ß" becomes "SS"), so the result may have more bytes
    // than `typed`.
    out += capital ? fnd::uppercased(c) : c;
    shift.advance(c);
  }
  return out;
}

// The constructor is protected, so `std::make_shared` could not call it. The field has to be owned
// by a shared pointer because updateClearButton() takes a weak one from it.
std::shared_ptr<TextField> TextField::make(const cg::Rect& frame) {
  return std::shared_ptr<TextField>(new TextField(frame));
}

// Setting the same text returns at once and so keeps the caret, selection and scroll. Otherwise
// this does the refreshing of editingChangedText() without sending its action.
void TextField::setText(std::string t) {
  if (editing_.text() == t) return;
  editing_.setText(std::move(t));
  scroll_ = 0;
  revealCaret();
  setNeedsDisplay();
  updateClearButton();
}

// Stops and boundaries run in parallel, one entry per character start, so the index of the nearest
// stop also finds the byte offset. This holds for secure entry too, where the stops measure stars
// but the boundaries are those of the real text.
size_t TextField::positionAt(double x) const {
  const auto& all = stops();
  return editing_.boundaries()[nearestCaretStop(all, 0, all.size(), x - textOriginX())];
}

void TextField::editingMovedSelection() {
  revealCaret();
  setNeedsDisplay();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
  if (clearButtonMode_ == mode) return;
  clearButtonMode_ = mode;
  updateClearButton();
}

// An empty text hides the button in every mode, `always` included.
bool TextField::showsClearButton() const {
  if (editing_.text().empty()) return false;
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

// Has to run after whatever showsClearButton() depends on: the mode, the text being empty or not,
// and editing. Once made, the button is kept and only hidden, also when the mode goes back to
// `never`.
void TextField::updateClearButton() {
  if (!clearButton_) {
    if (clearButtonMode_ == TextFieldViewMode::never) return;
    auto button = Button::make(Button::Type::system);
    button->setImage(Image::systemNamed("xmark"));
    button->setAccessibilityLabel(kClearButtonLabel);
    // The field owns the button and the button owns its action, so a strong pointer here would
    // form a cycle that keeps the field alive.
    std::weak_ptr<View> weak = weak_from_this();
    button->addAction(controlEvent::touchUpInside, [weak](auto&) {
      if (auto self = std::static_pointer_cast<TextField>(weak.lock())) self->clearText();
    });
    clearButton_ = button;
    addSubview(clearButton_);
    // The new button has no frame until layoutSubviews() places it.
    setNeedsLayout();
  }
  clearButton_->setHidden(!showsClearButton());
  setNeedsDisplay();
}

// Empties the field without asking the delegate. The editing object stays silent on setText(), so
// the action is sent from here; the field stays first responder.
void TextField::clearText() {
  if (editing_.text().empty()) return;
  editing_.setText("");
  scroll_ = 0;
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
}

void TextField::layoutSubviews() {
  Control::layoutSubviews();
  // The field's width may have changed, and with it the scroll that keeps the caret in sight.
  revealCaret();
  const cg::Rect b = bounds();
  if (clearButton_)
    clearButton_->setFrame(
        cg::Rect(b.maxX() - kClearButtonWidth, b.minY(), kClearButtonWidth, b.height()));
}

// While editing, a press puts both ends of the selection at the touch, which makes it the anchor
// of a drag. Before editing, the place is only remembered, since editing begins on release.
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
    select(editing_.anchor(), at);
  else
    dragStart_ = dragStart_.value_or(at);
  return true;
}

void TextField::endTracking(const Touch* t) {
  const auto start = dragStart_;
  // Cleared ahead of the early returns, so a press that ends outside or is refused leaves no start
  // behind for the next one.
  dragStart_.reset();
  if (isTouchInside() && !isFirstResponder()) {
    if (auto d = delegate.lock(); d && !d->textFieldShouldBeginEditing(*this)) return;
    if (!becomeFirstResponder()) return;
    // A click puts the caret where it is; a drag selects what it went over.
    if (t && !clearsOnBeginEditing) {
      const size_t at = positionAt(t->location(this).x);
      // A press at byte 2 released at byte 5 selects [2, 5) with the caret at 5; without a
      // remembered start both ends are `at`.
      select(start.value_or(at), at);
    }
  }
}

void TextField::didBecomeFirstResponder() {
  // The text is emptied before the delegate and the actions hear of the editing, so they already
  // see it empty. No editingChanged is sent for it.
  if (clearsOnBeginEditing) editing_.setText(""), scroll_ = 0;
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

// A field without a living delegate accepts every change.
bool TextField::editingShouldChange(size_t location, size_t length, const std::string& with) {
  auto d = delegate.lock();
  return !d || d->shouldChangeCharacters(*this, location, length, with);
}

// Called for changes made through the editing object, not for setText(). The action goes last, so
// its handlers find the scroll and the clear button up to date.
void TextField::editingChangedText() {
  revealCaret();
  setNeedsDisplay();
  updateClearButton();
  sendActions(controlEvent::editingChanged);
}

void TextField::insertText(const std::string& text) {
  // Return arrives as a lone line break and is never inserted: it only asks the delegate and sends
  // the action.
  if (text == "\n") {
    auto d = delegate.lock();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(controlEvent::editingDidEndOnExit);
    return;
  }
  // The selection is about to be replaced, so only the text before it decides on capitals: with
  // "old" selected in "Hi. old", a typed "n" becomes "N" for sentences.
  const size_t at = selectedRange().location;
  editing_.replaceSelection(
      autocapitalized(std::string_view(editing_.text()).substr(0, at), text, autocapitalizationType));
}

void TextField::deleteBackward() { editing_.deleteBackward(); }

bool TextField::keyDown(Key key, unsigned modifiers) {
  // A secure field's text never leaves it.
  return editing_.keyDown(key, modifiers, {.copies = !isSecureTextEntry, .pastesOneLine = true});
}

cg::Size TextField::intrinsicContentSize() const {
  return {noIntrinsicMetric, font.lineHeight() + 8};
}

std::shared_ptr<TextView> TextView::make(const cg::Rect& frame) {
  return std::shared_ptr<TextView>(new TextView(frame));
}

// Puts the caret at the end even when the text is the same, and does not call `didChange`.
void TextView::setText(std::string t) {
  editing_.setText(std::move(t));
  setNeedsDisplay();
}

void TextView::selectAll() {
  if (!editing_.text().empty()) editing_.selectAll();
}

bool TextView::isAllSelected() const {
  // Without the first test an empty text would count as selected, its length 0 equalling its size
  // 0.
  return !editing_.text().empty() && editing_.selectedRange().length == editing_.text().size();
}

// Finds the line by `y` first, then the nearest stop by `x` among that line's stops only. The
// binary searches rely on the stops being in order from top to bottom.
size_t TextView::positionAt(cg::Point p) const {
  TextLayout& l = layout();
  const cg::Rect inner = textRect();
  const double x = p.x - inner.minX(), y = p.y - inner.minY();
  // The stops reach only as far as the text is laid out, so this must come before they are read.
  l.layOutTo(y);
  const auto& all = l.stops();
  // The line under `y`, the first or the last past the text's ends.
  const auto byBottom = [y](const CaretStop& s) { return s.top + s.height <= y; };
  auto first = std::partition_point(all.begin(), all.end(), byBottom);
  if (first == all.end()) first = all.end() - 1;
  const int line = first->line;
  // Goes back to the line's first stop: for a point below the text `first` stands on the very last
  // one.
  first = std::partition_point(all.begin(), all.end(),
                               [line](const CaretStop& s) { return s.line < line; });
  const auto last = std::partition_point(first, all.end(),
                                         [line](const CaretStop& s) { return s.line <= line; });
  return l.offsets()[nearestCaretStop(all, size_t(first - all.begin()), size_t(last - all.begin()), x)];
}

// A view that is not editable records no start, and without one the move and end handlers do
// nothing.
void TextView::touchesBegan(const TouchSet& touches, const Event&) {
  if (!isEditable || touches.empty()) return;
  const size_t at = positionAt(touches.front()->location(this));
  dragStart_ = at;
  if (isFirstResponder()) select(at, at);
}

void TextView::touchesMoved(const TouchSet& touches, const Event&) {
  if (!dragStart_ || touches.empty() || !isFirstResponder()) return;
  select(*dragStart_, positionAt(touches.front()->location(this)));
}

// Begins editing on release, like the field. If the view was already editing, the selection has
// followed the touch and nothing is left to do.
void TextView::touchesEnded(const TouchSet& touches, const Event&) {
  const auto start = dragStart_;
  dragStart_.reset();
  if (!isEditable || !start || touches.empty() || isFirstResponder()) return;
  // A click puts the caret where it is; a drag selects what it went over.
  if (!becomeFirstResponder()) return;
  select(*start, positionAt(touches.front()->location(this)));
}

void TextView::touchesCancelled(const TouchSet&, const Event&) { dragStart_.reset(); }

void TextView::didBecomeFirstResponder() {
  if (didBeginEditing) didBeginEditing(*this);
  setNeedsDisplay();
}
void TextView::didResignFirstResponder() {
  // Collapses the selection to the caret before `didEndEditing` runs, so the handler sees none.
  select(editing_.caret(), editing_.caret());
  if (didEndEditing) didEndEditing(*this);
}

bool TextView::editingShouldChange(size_t location, size_t length, const std::string& with) {
  return !shouldChangeText || shouldChangeText(*this, location, length, with);
}

void TextView::editingChangedText() {
  setNeedsDisplay();
  if (didChange) didChange(*this);
}

// Unlike in the field, a line break is ordinary text here, and the letter after it starts a
// sentence.
void TextView::insertText(const std::string& typed) {
  const size_t at = selectedRange().location;
  editing_.replaceSelection(autocapitalized(std::string_view(editing_.text()).substr(0, at), typed,
                                            autocapitalizationType));
}

void TextView::deleteBackward() { editing_.deleteBackward(); }

bool TextView::keyDown(Key key, unsigned modifiers) {
  return editing_.keyDown(key, modifiers, {});
}

cg::Rect TextView::textRect() const { return bounds().insetBy(5, 8); }

// Font, alignment and bounds can change without notice to the layout, so text generation and style
// are compared at each use. The stored generation starts at the largest value, which makes the
// first call lay out.
TextLayout& TextView::layout() const {
  const TextLayout::Style style{font, textRect().width(), textAlignment};
  if (layoutGeneration_ != editing_.generation() || !(style == layout_.style())) {
    layout_.update(editing_.text(), style);
    layoutGeneration_ = editing_.generation();
  }
  return layout_;
}

// For a text that is not empty, draw() asks only for a caret the layout already holds. An empty
// text needs no layout: the alignment gives the place, the 1.5 being the caret's width, so in 200
// points a right-aligned caret starts at 198.5.
CaretStop TextView::stopAt(size_t bytes) const {
  const cg::Rect inner = textRect();
  CaretStop s;
  if (editing_.text().empty()) {
    s.height = font.lineHeight();
    s.x = textAlignment == TextAlignment::center  ? inner.width() / 2
          : textAlignment == TextAlignment::right ? inner.width() - 1.5
                                                  : 0;
  } else {
    TextLayout& l = layout();
    s = l.stops()[l.indexAt(bytes)];
  }
  s.x += inner.minX();
  s.top += inner.minY();
  return s;
}

// In a field 300 wide the text runs from 6 to 294, or to 266 while the clear button shows, which
// itself begins at 272.
cg::Rect TextField::textRect() const {
  cg::Rect inner = bounds().insetBy(6, 0);
  if (showsClearButton()) inner.size.width = std::max(0.0, inner.width() - kClearButtonWidth);
  return inner;
}

// Both ends are cut to the text's size, so the default `to` means the end. `from` must not exceed
// `to`, as the unsigned difference would wrap.
std::string TextField::shownText(size_t from, size_t to) const {
  const std::string& text = editing_.text();
  from = std::min(from, text.size());
  const std::string_view part = std::string_view(text).substr(from, std::min(to, text.size()) - from);
  return isSecureTextEntry ? std::string(fnd::characters(part).size(), '*') : std::string(part);
}

// The key leaves out alignment and scroll, because the stops are measured from the text's left end
// and textOriginX() adds both.
const std::vector<CaretStop>& TextField::stops() const {
  const StopsKey key{editing_.generation(), font, isSecureTextEntry};
  if (!(key == stopsKey_)) {
    const auto& starts = editing_.boundaries();
    // Secure entry shows one star for each character.
    std::vector<size_t> offsets = starts;
    // Each star is one byte, so offsets into the stars are plain counts: "éa" with starts 0, 2, 3
    // gives 0, 1, 2.
    if (isSecureTextEntry)
      for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = i;
    stops_ = caretStops(shownText(), font, 0, TextAlignment::left, offsets);
    // Whole points, as the text's measured width.
    for (auto& stop : stops_) stop.x = std::ceil(stop.x);
    stopsKey_ = key;
  }
  return stops_;
}

double TextField::widthTo(size_t bytes) const {
  if (bytes == 0 || editing_.text().empty()) return 0;
  return stops()[editing_.boundaryIndex(bytes)].x;
}

double TextField::textOriginX() const {
  const cg::Rect inner = textRect();
  const double width = widthTo(editing_.text().size());
  // A text wider than the field ignores its alignment and follows the scroll: with the margin at 6
  // and a scroll of 40 it starts at -34.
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
  // Before the field has a width there is nothing to scroll within, so the scroll stays as it is.
  if (visible <= 0) return;
  const double caretX = widthTo(editing_.caret());
  // The 2 points leave room for the caret. With 100 visible, a caret at 250 gives a scroll of 152;
  // moving it to 0 brings the scroll back to 0 below.
  if (caretX - scroll_ > visible - 2) scroll_ = caretX - visible + 2;
  if (caretX < scroll_) scroll_ = caretX;
  // Pulls the text back after it shrinks, so no gap opens at its end: at a width of 120 in 100
  // visible points the scroll is at most 22.
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, widthTo(editing_.text().size()) - visible + 2));
}

void TextField::draw(cg::Context& ctx, const cg::Rect&) {
  const TraitCollection traits = traitCollection();
  const cg::Rect inner = textRect();
  const Color textColour = textColor.value_or(*Color::named("label"));
  const double lineHeight = std::min(font.lineHeight(), inner.height());
  const double top = inner.midY() - lineHeight / 2;
  const bool editing = isFirstResponder();
  // The placeholder stays until the first character, with the caret before it.
  if (editing_.text().empty()) {
    detail::drawText(ctx, placeholder, font, detail::toCG(*Color::named("tertiaryLabel"), traits),
                     inner, textAlignment, 1);
  } else {
    const double origin = textOriginX();
    ctx.saveGState();
    // Keeps scrolled text and the extra characters beside it out of the margins and off the clear
    // button.
    ctx.clip(inner);
    // Filled before the text so that the characters lie on top, and only while editing.
    if (const Range r = selectedRange(); editing && r.length) {
      const double from = origin + widthTo(r.location),
                   to = origin + widthTo(r.location + r.length);
      ctx.setFillColor(detail::toCG(tintColor().withAlphaComponent(0.35), traits));
      ctx.fill(cg::Rect(from, top, to - from, lineHeight));
    }
    // Only the characters that show (and a few beside them) are laid out and drawn, so a long
    // text draws as fast as a short one.
    const auto& all = stops();
    const auto& starts = editing_.boundaries();
    const double margin = 4 * font.lineHeight();
    // Searching from the second stop and stepping back one gives the last stop left of the cutoff,
    // or the text's first stop. With the origin at -300, the inner edge at 6 and a margin of 80,
    // that is the last stop with x below 226.
    const auto first = std::partition_point(all.begin() + 1, all.end(), [&](const CaretStop& s) {
      return origin + s.x < inner.minX() - margin;
    }) - 1;
    // Stops short of end(), so `last` can be read even when the text ends in sight.
    const auto last = std::partition_point(first, all.end() - 1, [&](const CaretStop& s) {
      return origin + s.x < inner.maxX() + margin;
    });
    const size_t from = size_t(first - all.begin()), to = size_t(last - all.begin());
    const double width = last->x - first->x;
    // Drawn left-aligned because the origin already holds the alignment; applying it again would
    // shift the text.
    detail::drawText(ctx, shownText(starts[from], starts[to]), font, detail::toCG(textColour, traits),
                     cg::Rect(origin + first->x, inner.minY(), std::max(width, inner.width()) + 1,
                              inner.height()),
                     TextAlignment::left, 1, LineBreakMode::byClipping);
    ctx.restoreGState();
  }
  if (editing && selectedRange().length == 0) {
    const double x = editing_.text().empty() ? (textAlignment == TextAlignment::center  ? inner.midX()
                                      : textAlignment == TextAlignment::right ? inner.maxX() - 1.5
                                                                              : inner.minX())
                                   : textOriginX() + widthTo(editing_.caret());
    ctx.setFillColor(detail::toCG(tintColor(), traits));
    ctx.fill(cg::Rect(std::clamp(x, inner.minX(), inner.maxX() - 1.5), top, 1.5, lineHeight));
  }
}

std::optional<std::string> TextField::textCut() const {
  // Only the text of a secure field is exempt: its placeholder is drawn as it is and is still
  // checked.
  if (isSecureTextEntry && !editing_.text().empty()) return std::nullopt;
  const cg::AttributedString line = detail::attributed(shownString(), font, {0, 0, 0, 1, nullptr},
                                                       textAlignment, LineBreakMode::byClipping);
  return ui::textCut(line, textRect().size, 1, nullptr);
}

void TextView::draw(cg::Context& ctx, const cg::Rect& rect) {
  const TraitCollection traits = traitCollection();
  const std::string& text = editing_.text();
  const cg::Rect inner = textRect();
  const bool editing = isFirstResponder();
  // Only the lines down to the rect's bottom are laid out: what lies below is not drawn.
  TextLayout& l = layout();
  // The rect's top and bottom, measured from the top of the text as the stops are.
  const double from = rect.minY() - inner.minY(), to = rect.maxY() - inner.minY();
  l.layOutTo(to);
  const auto& all = l.stops();
  const auto& starts = l.offsets();
  if (const Range r = selectedRange(); editing && r.length && l.holds(r.location)) {
    // The selection's part of each line it covers: from its start, across, to its end (or to
    // the last line laid out, when it ends below).
    const bool endsHere = l.holds(r.location + r.length);
    const size_t first = l.indexAt(r.location),
                 last = endsHere ? l.indexAt(r.location + r.length) : all.size() - 1;
    ctx.setFillColor(detail::toCG(tintColor().withAlphaComponent(0.35), traits));
    for (size_t i = first; i <= last; ++i) {
      if (i != first && all[i].line == all[i - 1].line) continue;
      const double left = i == first ? all[i].x : 0;
      const bool lastLine = endsHere && all[last].line == all[i].line;
      const double right = lastLine ? all[last].x : inner.width();
      ctx.fill(cg::Rect(inner.minX() + left, inner.minY() + all[i].top, std::max(0.0, right - left),
                        all[i].height));
      if (lastLine) break;
    }
  }
  if (!text.empty()) {
    // Only the lines that show are drawn, from the first one's start: a long text draws as fast
    // as a short one.
    const auto first = std::partition_point(
        all.begin(), all.end() - 1, [&](const CaretStop& s) { return s.top + s.height <= from; });
    // The first stop of the first line at or below the rect's bottom, or the end when the lines
    // laid out do not reach that far.
    const auto last =
        std::partition_point(first, all.end(), [&](const CaretStop& s) { return s.top < to; });
    const size_t begin = starts[size_t(first - all.begin())];
    // Ends where the next hidden line starts; with no such line, at the text's end if all of it is
    // laid out, or else where the layout stopped.
    const size_t end = last != all.end() ? starts[size_t(last - all.begin())]
                       : l.isComplete()  ? text.size()
                                         : l.laidOutEnd();
    // This piece is wrapped anew when drawn, so it has to begin at a line's start to break where
    // the layout did.
    const auto s = detail::attributed(
        text.substr(begin, end - begin), font,
        detail::toCG(textColor.value_or(*Color::named("label")), traits), textAlignment,
        LineBreakMode::byWordWrapping);
    s.draw(ctx,
           cg::Rect(inner.minX(), inner.minY() + first->top, inner.width(),
                    std::max(0.0, inner.height() - first->top)),
           cg::kStringDrawingUsesLineFragmentOrigin, 0);
  }
  // A caret below the lines laid out is below the rect too.
  if (editing && selectedRange().length == 0 && (text.empty() || l.holds(editing_.caret()))) {
    const CaretStop caret = stopAt(editing_.caret());
    // The inner `max` keeps the clamp's upper bound from falling below its lower one in a very
    // narrow view.
    ctx.setFillColor(detail::toCG(tintColor(), traits));
    ctx.fill(cg::Rect(std::clamp(caret.x, inner.minX(), std::max(inner.minX(), inner.maxX() - 1.5)),
                      caret.top, 1.5, caret.height));
  }
}

}  // namespace ui
