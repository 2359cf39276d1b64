#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"

namespace ci {
class Filter;
}

namespace mirvok {

// Where a text layer sits on the image: a fixed placement, or `custom` with the centre as
// fractions of the image's width and height (origin top left).
struct TextPosition {
  enum class Case {
    custom,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    center,
    centerUp,
    centerDown
  };
  Case kind = Case::center;
  cg::Point point;  // custom only

  static TextPosition custom(cg::Point p) { return {Case::custom, p}; }
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// How one text layer is drawn.
struct TextOverlayConfig {
  std::string text;  // already upper-cased for upper-case styles
  cg::FontRef font;  // at its final point size
  ui::Color color;
  TextPosition position;
  double rotation = 0;  // radians, as the compositor applies it
  std::optional<std::vector<std::shared_ptr<ci::Filter>>> filters;  // applied in order
  std::optional<double> letterSpacing;                              // at the reference text size
  std::optional<cg::BlendMode> blendMode;                           // absent: source-over
  std::optional<cg::TextAlignment> alignment;                       // absent: left
  std::optional<double> lineHeightMultiple;  // absent or not above 0: natural
};

}  // namespace mirvok
