#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/KeyPress.h"

namespace ui {

// Whether the character is a line or paragraph break.
bool isLineBreak(std::string_view character);

// What a text input tells the editing it holds: whether a change may happen, that it did, and
// that the selection moved.
class TextEditingClient {
 public:
  virtual ~TextEditingClient() = default;
  // `location` and `length` in bytes of the current text.
  virtual bool editingShouldChange(size_t location, size_t length, const std::string& with) = 0;
  virtual void editingChangedText() = 0;
  virtual void editingMovedSelection() = 0;
};

// The editing of a desktop text input: the text, the caret and the selection's other end (bytes
// at character starts) and the editing keys: ←/→ by user-perceived characters, Home/End (↑/↓
// too) to the ends, Shift with them extends the selection, Delete removes forward, Ctrl+A selects
// all, Ctrl+C/X/V copy, cut and paste through the general pasteboard. Typing and deleting replace
// the selection. Pasted text is inserted as it was copied.
class TextEditing {
 public:
  struct Range {
    size_t location = 0, length = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  struct Options {
    bool copies = true;          // false keeps the text off the pasteboard (secure entry)
    bool pastesOneLine = false;  // line breaks of a paste become spaces
  };

  explicit TextEditing(TextEditingClient& client) : client_(client) {}
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  const std::string& text() const { return text_; }
  // Sets the text with the caret at its end; the client hears nothing.
  void setText(std::string text);
  // Increases with every change of the text, for what is derived from it.
  size_t generation() const { return generation_; }

  Range selectedRange() const;
  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  // Selects from `anchor` to `caret` (bytes, each moved back to a character's start).
  void select(size_t anchor, size_t caret);
  void selectAll() { select(0, text_.size()); }

  // Character starts of the text, 0 and its size included.
  const std::vector<size_t>& boundaries() const;
  // The index in boundaries() of the character start at or before `bytes`.
  size_t boundaryIndex(size_t bytes) const;

  // Replaces [location, location + length) when the client allows it, the caret after `with`.
  bool replace(size_t location, size_t length, const std::string& with);
  bool replaceSelection(const std::string& with);
  void deleteBackward();
  // The editing keys; false for a key it does not take.
  bool keyDown(Key key, unsigned modifiers, const Options& options);

 private:
  TextEditingClient& client_;
  std::string text_;
  size_t caret_ = 0, anchor_ = 0, generation_ = 0;
  mutable std::vector<size_t> boundaries_;
  mutable size_t boundariesGeneration_ = size_t(-1);
};

}  // namespace ui
