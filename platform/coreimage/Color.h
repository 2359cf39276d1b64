#pragma once

namespace ci {

// CIColor: components in sRGB (non-linear), alpha not premultiplied, as Core Image's
// initialisers from red, green and blue make them. Sources convert to the working space.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace ci
