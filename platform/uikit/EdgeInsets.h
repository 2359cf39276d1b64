/*
 * Keeps a distance for each edge of a rect and applies them by moving the origin and shrinking the
 * size.
 */
#pragma once

#include "platform/graphics/Geometry.h"

namespace ui {

// UIEdgeInsets: positive values shrink a rect.
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;

  static constexpr EdgeInsets zero() { return {}; }
  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }

  // A 100 by 50 rect at (0, 0) with insets of 10 all round becomes 80 by 30 at (10, 10).
  cg::Rect inset(const cg::Rect& r) const {
    return cg::Rect(r.origin.x + left, r.origin.y + top, r.size.width - left - right,
                    r.size.height - top - bottom);
  }
  EdgeInsets operator+(const EdgeInsets& o) const {
    return {top + o.top, left + o.left, bottom + o.bottom, right + o.right};
  }
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

}  // namespace ui
