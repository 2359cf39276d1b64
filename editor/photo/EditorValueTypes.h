#pragma once

#include <array>
#include <cstdint>

#include "platform/foundation/UUID.h"

namespace mirvok {

// Small values of the photo editor that key its dictionaries and sets: the text panel's modes
// and the vocabulary of text-layer snapping. Equal exactly when case and payload are equal.
namespace editor {

enum class TextPanelMode { overview, edit };

enum class TextColorSwatch { white, black, theme, custom };

enum class RotationSnapTarget { zero, ninety, oneEighty, minusNinety };

enum class XAnchor { leftEdge, center, rightEdge };
enum class YAnchor { topEdge, center, bottomEdge };

// Vertical guides: a layer's centre or edge (by the layer's id) or a fixed guide of the canvas.
struct XGuide {
  enum class Kind { layerCenter, layerLeftEdge, layerRightEdge, leftInset, center, rightInset };
  Kind kind = Kind::center;
  // The layer kinds only; nil for fixed guides (write `XGuide{kind}`: a braced `{}` here would
  // be a fresh random id).
  fnd::UUID layer{std::array<uint8_t, 16>{}};
  friend auto operator<=>(const XGuide&, const XGuide&) = default;
};

// Horizontal guides, as XGuide.
struct YGuide {
  enum class Kind { layerCenter, layerTopEdge, layerBottomEdge, topInset, center, bottomInset };
  Kind kind = Kind::center;
  fnd::UUID layer{std::array<uint8_t, 16>{}};
  friend auto operator<=>(const YGuide&, const YGuide&) = default;
};

struct XSnapPair {
  XGuide guide;
  XAnchor anchor = XAnchor::center;
  friend auto operator<=>(const XSnapPair&, const XSnapPair&) = default;
};

struct YSnapPair {
  YGuide guide;
  YAnchor anchor = YAnchor::center;
  friend auto operator<=>(const YSnapPair&, const YSnapPair&) = default;
};

}  // namespace editor
}  // namespace mirvok
