/*
 * Plain value types that layout passes around: an offer of space, alignments, edge insets and bit
 * masks for edges. An offer travels down as a ProposedViewSize, and Alignment turns the size
 * chosen and the space available into an origin. Nothing here holds shared state.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "platform/graphics/Geometry.h"

namespace sui {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A parent's offer of space; an absent dimension asks for the ideal size.
struct ProposedViewSize {
  // Absent differs from zero: zero offers no space, while absent leaves the choice to the view.
  std::optional<double> width, height;

  static ProposedViewSize unspecified() { return {}; }
  static ProposedViewSize of(cg::Size s) { return {s.width, s.height}; }
  // Absent dimensions become those of `by` (SwiftUI's 10 × 10 by default).
  cg::Size replacingUnspecifiedDimensions(cg::Size by = {10, 10}) const {
    // Each dimension is filled in separately, so a width of 200 with no height becomes 200 × 10.
    return {width.value_or(by.width), height.value_or(by.height)};
  }
  friend bool operator==(const ProposedViewSize&, const ProposedViewSize&) = default;
};

enum class Axis { horizontal, vertical };
// Alignment::position uses the numeric values, so the order must stay start, middle, end in this
// enum and the next.
enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
  HorizontalAlignment horizontal = HorizontalAlignment::center;
  VerticalAlignment vertical = VerticalAlignment::center;

  static constexpr Alignment center() { return {}; }
  // The vertical member is left out and keeps its default, center.
  static constexpr Alignment leading() { return {HorizontalAlignment::leading}; }
  static constexpr Alignment trailing() { return {HorizontalAlignment::trailing}; }
  static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
  static constexpr Alignment bottom() {
    return {HorizontalAlignment::center, VerticalAlignment::bottom};
  }
  static constexpr Alignment topLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::top};
  }
  static constexpr Alignment topTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::top};
  }
  static constexpr Alignment bottomLeading() {
    return {HorizontalAlignment::leading, VerticalAlignment::bottom};
  }
  static constexpr Alignment bottomTrailing() {
    return {HorizontalAlignment::trailing, VerticalAlignment::bottom};
  }
  // Where a box of `inner` size sits in one of `outer` size.
  cg::Point position(cg::Size inner, cg::Size outer) const {
    // Gives none, half or the whole of the leftover space. A length of 20 in 100 starts at 0, 40
    // or 80. An inner length larger than the outer gives a negative start: 120 in 100, centred,
    // starts at -10.
    auto along = [](int where, double in, double out) {
      return where == 0 ? 0.0 : where == 1 ? (out - in) / 2 : out - in;
    };
    return {along(int(horizontal), inner.width, outer.width),
            along(int(vertical), inner.height, outer.height)};
  }
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

// Per-edge lengths, negative ones allowed (padding that lets content overflow).
struct EdgeInsets {
  double top = 0, leading = 0, bottom = 0, trailing = 0;
  static EdgeInsets all(double v) { return {v, v, v, v}; }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Edge.Set.
namespace edges {
// One bit per edge, so sets combine with | and are tested with &: horizontal is 10, vertical 5 and
// all 15.
constexpr unsigned top = 1, leading = 2, bottom = 4, trailing = 8;
constexpr unsigned horizontal = leading | trailing, vertical = top | bottom,
                   all = horizontal | vertical;
}  // namespace edges

}  // namespace sui
