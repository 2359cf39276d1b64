#pragma once

#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Font.h"

namespace ui {

enum class TextAlignment { natural, left, center, right, justified };
enum class LineBreakMode {
  byWordWrapping,
  byCharWrapping,
  byClipping,
  byTruncatingHead,
  byTruncatingTail,
  byTruncatingMiddle
};

// Size of laid-out text: `maxWidth` ≤ 0 means one unbounded line; `maxLines` 0 means no limit.
// Shaped with the system's text engine, so kerning and fallback fonts count.
cg::Size measureText(const std::string& text, const Font& font, double maxWidth, int64_t maxLines,
                     double kerning = 0, double lineHeightMultiple = 0);

// Where the caret stands before each of `offsets` (ascending character starts of `text`), the
// text laid out as the text inputs draw it: wrapped by words at `maxWidth` with `alignment`, or
// on one unbounded line when `maxWidth` ≤ 0. One layout for all the offsets.
using CaretStop = cg::AttributedString::CaretStop;
std::vector<CaretStop> caretStops(const std::string& text, const Font& font, double maxWidth,
                                  TextAlignment alignment, const std::vector<size_t>& offsets);

// The stop of stops[first, last) nearest to `x` (the first of equals), for stops whose x rise.
size_t nearestCaretStop(const std::vector<CaretStop>& stops, size_t first, size_t last, double x);

}  // namespace ui
