#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/uikit/Font.h"
#include "platform/uikit/TextMetrics.h"

namespace ui {

// The caret stops of a text wrapped by words as the text views draw it, laid out a piece at a
// time from a line's start and only as far down as is asked for, so a long text costs what
// shows of it. A change keeps the lines above it. The stops are those of caretStops() over the
// whole text: laid out from a line's start, the lines that follow break as they did.
class TextLayout {
 public:
  struct Style {
    Font font = Font::systemFont(17);
    double width = 0;
    TextAlignment alignment = TextAlignment::natural;
    friend bool operator==(const Style&, const Style&) = default;
  };

  // Takes the text and style to lay out; the lines before the first changed byte stay.
  void update(const std::string& text, const Style& style);
  // Lays out until a line reaches below `y` (from the text's top), or to the text's end.
  void layOutTo(double y);
  // Lays out the line holding the character that starts at or before `offset`.
  void layOutThrough(size_t offset);
  // The character starts laid out so far (ascending) and their stops.
  const std::vector<size_t>& offsets() const { return offsets_; }
  const std::vector<CaretStop>& stops() const { return stops_; }
  // The index in offsets() of the character start at or before `offset`, laid out through it.
  size_t indexAt(size_t offset);
  bool isComplete() const { return complete_; }
  // Where the first line not laid out starts (the text's size once complete).
  size_t laidOutEnd() const { return end_; }
  // Whether the stop of the character at `offset` is laid out.
  bool holds(size_t offset) const { return complete_ || offset < end_; }
  const Style& style() const { return style_; }
  // Bytes handed to the text engine since the layout was made.
  size_t laidOutBytes() const { return laidOutBytes_; }

 private:
  // Lays out the next piece, from the start of the first line not laid out.
  void layOutNext();
  // Drops the lines from `line` on.
  void dropFrom(int line);

  std::string text_;
  Style style_;
  bool styled_ = false;
  std::vector<size_t> offsets_;
  std::vector<CaretStop> stops_;
  size_t end_ = 0;       // where the first line not laid out starts
  double nextTop_ = 0;   // and its top
  int nextLine_ = 0;     // and its number
  bool complete_ = false;
  size_t laidOutBytes_ = 0;
};

}  // namespace ui
