/*
 * Keeps an editable text with a caret and a selection anchor, all as byte offsets, and turns keys
 * into moves and edits. Edits by key go through replace(), where the client may refuse them, while
 * setText() neither asks nor notifies it. Character starts are cached, so that moves and deletions
 * never split a character.
 */
#include "platform/uikit/TextEditing.h"

#include <algorithm>

#include "platform/foundation/StringFolding.h"
#include "platform/uikit/Pasteboard.h"

namespace ui {

bool isLineBreak(std::string_view c) {
  return c == "\n" || c == "\r" || c == "\r\n" || c == "\u2028" || c == "\u2029";
}

namespace {

// `text` with each line break (CR LF as one) made a space.
std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = 0;
    for (size_t length : {2, 3, 1})  // CR LF before CR; U+2028 and U+2029 take three bytes
      if (isLineBreak(text.substr(i, length))) {
        n = length;
        break;
      }
    // Other bytes are copied one at a time in order, so longer characters survive intact.
    out += n ? std::string_view(" ") : text.substr(i, 1);
    i += n ? n : 1;
  }
  return out;
}

}  // namespace

void TextEditing::setText(std::string text) {
  text_ = std::move(text);
  ++generation_;
  caret_ = anchor_ = text_.size();
}

TextEditing::Range TextEditing::selectedRange() const {
  return {std::min(caret_, anchor_), caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_};
}

// The cache is rebuilt only when generation_ differs, so any code that changes text_ must also
// increment it.
const std::vector<size_t>& TextEditing::boundaries() const {
  if (boundariesGeneration_ != generation_) {
    boundaries_ = fnd::characterStarts(text_);
    boundariesGeneration_ = generation_;
  }
  return boundaries_;
}

// Gives the last boundary at or before the offset. For one two-byte character with boundaries 0
// and 2, offset 1 gives index 0. The list has to start with 0, or the subtraction would wrap
// around.
size_t TextEditing::boundaryIndex(size_t bytes) const {
  const auto& starts = boundaries();
  return size_t(std::upper_bound(starts.begin(), starts.end(), std::min(bytes, text_.size())) -
                starts.begin()) -
         1;
}

void TextEditing::select(size_t anchor, size_t caret) {
  const auto& starts = boundaries();
  anchor_ = starts[boundaryIndex(anchor)];
  caret_ = starts[boundaryIndex(caret)];
  client_.editingMovedSelection();
}

bool TextEditing::replace(size_t location, size_t length, const std::string& with) {
  if (!client_.editingShouldChange(location, length, with)) return false;
  text_.replace(location, length, with);
  // Incremented before the client is told, so that boundaries it asks for match the new text.
  ++generation_;
  caret_ = anchor_ = location + with.size();
  client_.editingChangedText();
  return true;
}

bool TextEditing::replaceSelection(const std::string& with) {
  const Range r = selectedRange();
  return replace(r.location, r.length, with);
}

void TextEditing::deleteBackward() {
  if (selectedRange().length) {
    replaceSelection("");
    return;
  }
  const auto& starts = boundaries();
  const auto it = std::lower_bound(starts.begin(), starts.end(), caret_);
  if (it == starts.begin()) return;
  const size_t from = *(it - 1);
  replace(from, caret_ - from, "");
}

bool TextEditing::keyDown(Key key, unsigned modifiers, const Options& options) {
  const bool shift = (modifiers & keyModifier::shift) != 0;
  const bool control = (modifiers & keyModifier::control) != 0;
  const auto& starts = boundaries();
  const Range r = selectedRange();
  // The caret moves to `to`; with Shift the selection's other end stays.
  const auto move = [&](size_t to) {
    select(shift ? anchor_ : to, to);
    return true;
  };
  switch (key) {
    case Key::left:
      // Without Shift, an arrow key collapses a selection to its near end instead of moving one
      // character on.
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
        // This relies on the boundaries ending with the text's size, so that the last character
        // has one after it.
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
      // When copying is not allowed, the key still counts as handled, but nothing is copied or
      // cut.
      if (r.length && options.copies) {
        Pasteboard::general().setString(text_.substr(r.location, r.length));
        if (key == Key::x) replaceSelection("");
      }
      return true;
    case Key::v: {
      if (!control) return false;
      auto pasted = Pasteboard::general().string();
      // An empty pasteboard leaves the selection alone instead of replacing it with nothing.
      if (!pasted || pasted->empty()) return true;
      if (!options.pastesOneLine) return replaceSelection(*pasted), true;
      replaceSelection(oneLine(*pasted));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ui
