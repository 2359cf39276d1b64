#pragma once

#include <string>
#include <string_view>

#include "platform/uikit/TextMetrics.h"

namespace mirvok::editor {

// The text a layer opens with in the inline editor: soft line breaks become spaces, blank
// lines separate paragraphs, line separators become line breaks; blank lines at the ends go.
std::string normalizedEditText(std::string_view text);
// Capitals start on for a capitals style, off for a text without letters, else exactly when
// the text is all capitals.
bool initialCapsActive(std::string_view normalizedText, bool styleUppercased);
// left → right → center → left; justified and natural go to center.
ui::TextAlignment nextAlignment(ui::TextAlignment alignment);
std::string alignmentSymbolName(ui::TextAlignment alignment);
std::string capsButtonTitle(bool capsActive);
std::string dateStampTitle(bool useCaptureDateNext);
// The styles whose text is a date: "analog", "date" and "digital".
bool isDateStyle(std::string_view styleId);

// Where the text view sits between the Done link and the controls above the keyboard.
struct TextAreaLayout {
  double centerYConstant = 0;
  double maximumHeight = 0;
  bool scrollEnabled = false;
};
TextAreaLayout textAreaLayout(double overlayHeight, double doneMaxY, double keyboardHeight,
                              double neededTextHeight);

// The Done link's distance below the safe area and from the trailing edge (negative).
struct DonePlacement {
  double top = 16;
  double trailing = -20;
  friend bool operator==(const DonePlacement&, const DonePlacement&) = default;
};
DonePlacement donePlacement(double overlayWidth);

}  // namespace mirvok::editor
