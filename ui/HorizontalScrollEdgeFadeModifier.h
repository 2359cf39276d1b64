#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/swiftui/SwiftUI.h"
#include "ui/ScrollEdgeFadeController.h"

namespace mirvok {

// The frame of a faded strip's content in the space "scrollEdgeFade"; the last present frame
// wins.
struct ScrollEdgeFadeContentFrameKey {
  using Value = std::optional<cg::Rect>;
  static Value defaultValue() { return std::nullopt; }
  static void reduce(Value& value, const Value& next) {
    if (next) value = next;
  }
};

// The background of a faded strip's content: reports its frame under the key above.
sui::AnyView ScrollEdgeFadeContentFrameReporter();

// The declarative strip's edge fade: the horizontal scroll view `content` masked by a gradient
// whose ends follow how far the reported content reaches past either edge.
struct HorizontalScrollEdgeFadeModifier {
  sui::AnyView content;
  double width = kEdgeFadeLength;

  static constexpr const char* kCoordinateSpace = "scrollEdgeFade";
  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
