/*
 * Measures text against the room it will be drawn in and returns the first reason it would be cut,
 * or nothing if it fits.
 */
#include "platform/uikit/TextCut.h"

#include <algorithm>

namespace ui {

std::optional<std::string> textCut(const cg::AttributedString& text, cg::Size room, int lines,
                                   const std::function<double(const std::string&)>& wordWidth) {
  const std::string& s = text.string();
  if (s.empty() || room.width <= 0 || room.height <= 0) return std::nullopt;
  constexpr double kSlack = 0.5;
  constexpr unsigned kWrap = cg::kStringDrawingUsesLineFragmentOrigin;
  if (lines == 1) {
    if (text.boundingRect({1e9, 1e9}, 0, 1).width() > room.width + kSlack)
      return "wider than its label";
    return std::nullopt;
  }
  for (size_t start = 0; wordWidth && start < s.size();) {
    const size_t end = std::min(s.find_first_of(" \n", start), s.size());
    const std::string word = s.substr(start, end - start);
    if (!word.empty() && wordWidth(word) > room.width + kSlack)
      return "a word wider than its label";
    // Steps past the separator; after the last word this exceeds the size and ends the loop.
    start = end + 1;
  }
  // The drawing keeps only the lines that fit whole, so no slack here.
  const double needed = text.boundingRect({room.width, 1e9}, kWrap, 0).height();
  if (needed > room.height) return "taller than its label";
  // Compares the full height with the height under the limit: three lines of 20 against a limit of
  // two gives 60 > 40.5, so the text is cut.
  if (lines > 1 && needed > text.boundingRect({room.width, 1e9}, kWrap, lines).height() + kSlack)
    return "more lines than its limit";
  return std::nullopt;
}

}  // namespace ui
