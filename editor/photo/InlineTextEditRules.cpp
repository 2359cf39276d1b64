/*
 * Works out what the inline text editor opens with, what its buttons say and where its text and
 * Done link go, without touching a view. The functions share only constants, and their results
 * depend on their arguments alone. The text area starts from the bottom edge of Done, so Done has
 * to be placed before textAreaLayout is asked.
 */
#include "editor/photo/InlineTextEditRules.h"

#include <algorithm>
#include <vector>

#include "render/photo/TextCharacters.h"

namespace mirvok::editor {
namespace {

constexpr double kTopPaddingBelowDone = 10;
constexpr double kBottomPaddingAboveKeyboard = 12;
constexpr double kAlignmentButtonSize = 44;
constexpr double kAlignmentButtonBottomMargin = 8;
constexpr double kMinimumTextArea = 40;
constexpr double kWideScreen = 600;
const std::string kLineSeparator = "\u2028";
const std::string kPlaceholder = "\uFFFC";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, since an empty one matches everywhere.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Empty parts are kept: n separators give n + 1 parts, and an empty text gives one empty part. The
// caller drops those it does not want.
std::vector<std::string> split(const std::string& text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

// Blanks and tabs off both ends.
std::string trimBlanks(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string normalizedEditText(std::string_view input) {
  std::string text(input);
  // Pairs go first. Were single carriage returns replaced before them, "\r\n" would become two
  // line breaks and read as a paragraph break.
  replaceAll(text, "\r\n", "\n");
  replaceAll(text, "\r", "\n");
  // Line separators are hidden behind a placeholder while lines are joined, then come back as line
  // breaks at the end. Turned into "\n" here, they would be joined with spaces.
  replaceAll(text, kLineSeparator, kPlaceholder);
  std::vector<std::string> paragraphs;
  for (const auto& paragraph : split(text, "\n\n")) {
    std::string joined;
    for (const auto& raw : split(paragraph, "\n")) {
      const std::string line = trimBlanks(raw);
      // Skipping blank lines also deals with odd runs: "a\n\n\nb" splits into "a" and "\nb", and
      // the leftover break vanishes.
      if (line.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    if (!joined.empty()) paragraphs.push_back(std::move(joined));
  }
  std::string out;
  for (size_t i = 0; i < paragraphs.size(); ++i) out += (i ? "\n\n" : "") + paragraphs[i];
  replaceAll(out, kPlaceholder, "\n");
  return out;
}

bool initialCapsActive(std::string_view text, bool styleUppercased) {
  if (styleUppercased) return true;
  // A text such as "2024" equals its own upper case, so without this check it would open with
  // capitals on.
  if (!containsLetter(text)) return false;
  return uppercased(text) == text;
}

ui::TextAlignment nextAlignment(ui::TextAlignment alignment) {
  switch (alignment) {
    case ui::TextAlignment::left:
      return ui::TextAlignment::right;
    case ui::TextAlignment::right:
      return ui::TextAlignment::center;
    case ui::TextAlignment::center:
      return ui::TextAlignment::left;
    default:
      return ui::TextAlignment::center;
  }
}

std::string alignmentSymbolName(ui::TextAlignment alignment) {
  if (alignment == ui::TextAlignment::center) return "text.aligncenter";
  if (alignment == ui::TextAlignment::right) return "text.alignright";
  return "text.alignleft";
}

std::string capsButtonTitle(bool capsActive) { return capsActive ? "AA" : "Aa"; }

std::string dateStampTitle(bool useCaptureDateNext) {
  return useCaptureDateNext ? "USE CAPTURE DATE" : "USE TODAY'S DATE";
}

bool isDateStyle(std::string_view styleId) {
  return styleId == "analog" || styleId == "date" || styleId == "digital";
}

// For height 844, Done ending at 60 and a keyboard of 336, top is 70, the room is 374 and the
// centre constant is 70 + 187 - 422 = -165.
TextAreaLayout textAreaLayout(double height, double doneMaxY, double keyboardHeight,
                              double needed) {
  const double top = doneMaxY + kTopPaddingBelowDone;
  const double available =
      std::max(kMinimumTextArea, height - keyboardHeight - kBottomPaddingAboveKeyboard -
                                     kAlignmentButtonSize - kAlignmentButtonBottomMargin - top);
  // The centre is given relative to the middle of the overlay, hence the half height taken off. A
  // text that needs exactly the available room does not scroll.
  return {top + available / 2 - height / 2, available, available < needed};
}

DonePlacement donePlacement(double width) {
  return width >= kWideScreen ? DonePlacement{36, -40} : DonePlacement{16, -20};
}

}  // namespace mirvok::editor
