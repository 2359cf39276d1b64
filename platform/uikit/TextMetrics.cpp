/*
 * Measures text and finds its caret stops by building an attributed string and asking it for
 * bounds or stops, wrapped by words in both cases. The search for the nearest stop is binary, by x
 * alone.
 */
#include "platform/uikit/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/internal/Drawing.h"

namespace ui {

cg::Size measureText(const std::string& text, const Font& font, double maxWidth, int64_t maxLines,
                     double kerning, double lineHeightMultiple) {
  if (text.empty()) return {0, 0};
  const auto s = detail::attributed(text, font, {0, 0, 0, 1, nullptr}, TextAlignment::left,
                                    LineBreakMode::byWordWrapping, kerning, lineHeightMultiple);
  // Without a width limit the line fragment option is left out and 1e9 stands in for the width.
  const unsigned options = maxWidth > 0 ? unsigned(cg::kStringDrawingUsesLineFragmentOrigin) : 0u;
  const cg::Rect r = s.boundingRect({maxWidth > 0 ? maxWidth : 1e9, 1e9}, options, int(maxLines));
  // Rounded up, so a width of 40.2 gives 41 and a box of this size is not smaller than the bounds.
  return {std::ceil(r.width()), std::ceil(r.height())};
}

std::vector<CaretStop> caretStops(const std::string& text, const Font& font, double maxWidth,
                                  TextAlignment alignment, const std::vector<size_t>& offsets) {
  const auto s = detail::attributed(text, font, {0, 0, 0, 1, nullptr}, alignment,
                                    LineBreakMode::byWordWrapping);
  const unsigned options = maxWidth > 0 ? unsigned(cg::kStringDrawingUsesLineFragmentOrigin) : 0u;
  return s.caretStops({maxWidth > 0 ? maxWidth : 1e9, 1e9}, options, offsets);
}

size_t nearestCaretStop(const std::vector<CaretStop>& stops, size_t first, size_t last, double x) {
  if (first >= last) return first;
  const auto begin = stops.begin() + std::ptrdiff_t(first), end = stops.begin() + std::ptrdiff_t(last);
  const auto byX = [](const CaretStop& s, double v) { return s.x < v; };
  const auto above = std::lower_bound(begin, end, x, byX);
  if (above == begin) return first;
  // The first stop of the run of equals just left of `x`, which wins a tie.
  const auto below = std::lower_bound(begin, above, (above - 1)->x, byX);
  // With x at 0, 10, 10, 20 and `x` 15, `above` is 3 and `below` 1; both are 5 away, so 1 is
  // returned. The end is tested first, as it can't be read.
  if (above == end || x - below->x <= above->x - x) return size_t(below - stops.begin());
  return size_t(above - stops.begin());
}

}  // namespace ui
