#pragma once

#include <string>

namespace mirvok {

// The typography of one text style; the renderer maps style identifiers to these.
struct TextStyleDescriptor {
  std::string fontName;  // a bundle font; the system font of the same size when it is missing
  double sizeMultiplier = 1;
  double letterSpacing = 0;  // points at the reference text size; 0 none
  double lineHeightMultiple = 1;
  bool uppercased = false;  // drawn in upper case; the stored text keeps its case
};

}  // namespace mirvok
