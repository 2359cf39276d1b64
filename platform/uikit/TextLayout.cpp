#include "platform/uikit/TextLayout.h"

#include <algorithm>

#include "platform/foundation/StringFolding.h"

namespace ui {
namespace {

// About a screen of text: what a piece laid out at once holds.
constexpr size_t kPieceBytes = 2048;

// Whether the text holds a character written right to left (or a mark that turns the direction),
// by the lead bytes of their blocks, a few others with them. The direction of a paragraph comes
// from its first such letter, so such a text is laid out from its start.
bool mayRunRightToLeft(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0xD6) continue;
    const auto next = [&](size_t k) {
      return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    if (b <= 0xDF) return true;                                         // U+0580–U+07FF
    if (b == 0xE0 && next(1) >= 0xA0 && next(1) <= 0xA3) return true;   // U+0800–U+08FF
    if (b == 0xE2 && (next(1) == 0x80 || next(1) == 0x81)) return true;  // marks and isolates
    if (b == 0xEF && next(1) >= 0xAC && next(1) <= 0xBB) return true;   // presentation forms
    if (b == 0xF0 && (next(1) == 0x90 || next(1) == 0x9E)) return true;  // U+10800…, U+1E800…
  }
  return false;
}

}  // namespace

void TextLayout::update(const std::string& text, const Style& style) {
  if (styled_ && style == style_ && text == text_) return;
  if (!styled_ || !(style == style_) || mayRunRightToLeft(text) || mayRunRightToLeft(text_)) {
    dropFrom(0);
  } else {
    const size_t at = size_t(
        std::mismatch(text_.begin(), text_.end(), text.begin(), text.end()).first - text_.begin());
    // The line holding the first change (or the first not laid out, when past them): a word
    // made shorter can move up to the line before it, and a line's break reads a little of
    // what follows it.
    int line = nextLine_;
    if (at < end_ || complete_) {
      const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), at);
      line = it == offsets_.begin() ? 0 : stops_[size_t(it - offsets_.begin()) - 1].line;
    }
    // Past the two words that follow the lines laid out, a change leaves them as they are.
    const size_t space = std::min(text_.find(' ', end_), text_.size());
    const size_t settled = std::min(text_.find_first_of(" \n", space + 1), text_.size());
    if (complete_ || at <= settled) dropFrom(std::max(0, line - 2));
  }
  text_ = text;
  style_ = style;
  styled_ = true;
}

void TextLayout::dropFrom(int line) {
  const size_t kept = size_t(std::partition_point(stops_.begin(), stops_.end(),
                                                  [line](const CaretStop& s) { return s.line < line; }) -
                             stops_.begin());
  if (kept == stops_.size()) return;
  if (kept == 0) {
    end_ = 0, nextTop_ = 0, nextLine_ = 0;
  } else {
    end_ = offsets_[kept], nextTop_ = stops_[kept].top, nextLine_ = stops_[kept].line;
  }
  offsets_.resize(kept);
  stops_.resize(kept);
  complete_ = false;
}

void TextLayout::layOutNext() {
  if (complete_) return;
  if (text_.empty()) {
    offsets_.assign(1, 0);
    stops_.assign(1, CaretStop{});
    complete_ = true;
    return;
  }
  const bool fromStart = mayRunRightToLeft(text_);
  for (size_t piece = kPieceBytes;; piece *= 2) {
    // The word the last line kept could not take is whole in the piece; the piece's own last
    // line, which it may cut, is laid out with the next.
    const size_t to = fromStart ? text_.size() : cg::pieceEnd(text_, end_, piece);
    const std::string part = text_.substr(end_, to - end_);
    const std::vector<size_t> starts = fnd::characterStarts(part);
    auto stops = caretStops(part, style_.font, style_.width, style_.alignment, starts);
    laidOutBytes_ += part.size();
    const bool last = to == text_.size();
    // The piece's last line (the line of its end) is left for the next piece.
    const int cutLine = stops.back().line;
    size_t keep = stops.size();
    if (!last) {
      keep = size_t(std::partition_point(stops.begin(), stops.end(),
                                         [cutLine](const CaretStop& s) { return s.line < cutLine; }) -
                    stops.begin());
      if (keep == 0) continue;  // one line longer than the piece: a larger one
    }
    for (size_t i = 0; i < keep; ++i) {
      offsets_.push_back(end_ + starts[i]);
      CaretStop s = stops[i];
      s.top += nextTop_;
      s.line += nextLine_;
      stops_.push_back(s);
    }
    if (last) {
      complete_ = true;
      end_ = text_.size();
    } else {
      end_ += starts[keep];
      nextTop_ += stops[keep].top;
      nextLine_ += cutLine;
    }
    return;
  }
}

void TextLayout::layOutTo(double y) {
  while (!complete_ && (stops_.empty() || nextTop_ <= y)) layOutNext();
}

void TextLayout::layOutThrough(size_t offset) {
  while (!complete_ && end_ <= offset) layOutNext();
}

size_t TextLayout::indexAt(size_t offset) {
  layOutThrough(offset);
  const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), offset);
  return it == offsets_.begin() ? 0 : size_t(it - offsets_.begin()) - 1;
}

}  // namespace ui
