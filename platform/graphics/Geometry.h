/*
 * Small value types for plane geometry, with their arithmetic inline and no shared state. A Rect
 * keeps the signed size it was given; its edge queries go through standardized(), while ==
 * compares the raw fields, so two rects covering the same area can differ. Null and infinite rects
 * are ordinary values with reserved contents, which the set operations test for before doing
 * arithmetic. AffineTransform composes through concatenating(), on which translatedBy, scaledBy
 * and rotatedBy are built.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace cg {

// Core Graphics geometry in double precision. A rect may be null (the result of intersecting
// disjoint rects) or infinite (the extent of a generator); both follow Core Graphics' rules.
struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Vector {
  double dx = 0, dy = 0;
  friend bool operator==(const Vector&, const Vector&) = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}

  static Rect null() {
    // The origin alone marks a null rect: isNull() looks for positive infinity in origin.x and
    // ignores the size.
    const double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }
  static constexpr Rect infinite() {
    constexpr double big = std::numeric_limits<double>::max();
    // Starting at minus half the largest double keeps the far edge finite, at plus half of it.
    return Rect(-big / 2, -big / 2, big, big);
  }
  static constexpr Rect zero() { return Rect(); }

  bool isNull() const { return std::isinf(origin.x) && origin.x > 0; }
  // The comparison is exact, so arithmetic on an infinite rect could lose the mark. That is why
  // the operations below return early for it.
  bool isInfinite() const { return *this == infinite(); }
  // Null rects and rects of zero area are empty.
  bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  // Same rect with non-negative width and height.
  Rect standardized() const {
    if (isNull()) return *this;
    Rect r = *this;
    // The origin moves before the sign flips: x 10 with width -4 becomes x 6 with width 4.
    if (r.size.width < 0) r.origin.x += r.size.width, r.size.width = -r.size.width;
    if (r.size.height < 0) r.origin.y += r.size.height, r.size.height = -r.size.height;
    return r;
  }

  double minX() const { return standardized().origin.x; }
  double minY() const { return standardized().origin.y; }
  double maxX() const { const Rect r = standardized(); return r.origin.x + r.size.width; }
  double maxY() const { const Rect r = standardized(); return r.origin.y + r.size.height; }
  double midX() const { const Rect r = standardized(); return r.origin.x + r.size.width / 2; }
  double midY() const { const Rect r = standardized(); return r.origin.y + r.size.height / 2; }
  double width() const { return std::abs(size.width); }
  double height() const { return std::abs(size.height); }

  Rect offsetBy(double dx, double dy) const {
    if (isNull() || isInfinite()) return *this;
    // The size keeps its sign; the result is not standardized.
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
  }

  // Positive insets shrink; a rect inset past empty becomes null.
  Rect insetBy(double dx, double dy) const {
    if (isNull() || isInfinite()) return *this;
    Rect r = standardized();
    r.origin.x += dx, r.origin.y += dy;
    r.size.width -= 2 * dx, r.size.height -= 2 * dy;
    // Only a negative size becomes null. A width of 10 inset by 5 leaves an empty rect of width 0;
    // inset by 6 it would be -2, so the result is null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
  }

  Rect intersection(const Rect& o) const {
    if (isNull() || o.isNull()) return null();
    if (isInfinite()) return o.standardized();
    if (o.isInfinite()) return standardized();
    const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rects that merely touch are not disjoint here: (0, 0, 2, 2) and (2, 0, 2, 2) meet in (2, 0,
    // 0, 2). That rect is empty, so intersects() still answers false.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }

  // Null adds nothing to a union, but an empty rect that is not null still stretches it: (0, 0, 1,
  // 1) with (5, 5, 0, 0) gives (0, 0, 5, 5).
  Rect unionWith(const Rect& o) const {
    if (isNull()) return o.standardized();
    if (o.isNull()) return standardized();
    if (isInfinite() || o.isInfinite()) return infinite();
    const double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    const double x1 = std::max(maxX(), o.maxX()), y1 = std::max(maxY(), o.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }

  // Smallest rect with integral edges that holds this one.
  Rect integral() const {
    if (isNull() || isInfinite()) return *this;
    // Edges are rounded, not the size: x 1.3 with width 4.2 ends at 5.5, so it becomes 1 to 6, a
    // width of 5.
    const double x0 = std::floor(minX()), y0 = std::floor(minY());
    const double x1 = std::ceil(maxX()), y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }

  bool contains(Point p) const {
    if (isNull()) return false;
    if (isInfinite()) return true;
    // The minimum edges belong to the rect and the maximum edges do not, so a point on the border
    // between two adjacent rects lies in just one of them.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool contains(const Rect& o) const {
    if (isNull() || o.isNull()) return false;
    if (isInfinite()) return true;
    // A rect lies inside when joining it adds nothing. Shared maximum edges count as inside here,
    // unlike for points, and an infinite rect does not fit in a finite one.
    return unionWith(o) == standardized();
  }
  bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty), as Core Graphics does.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians) {
    const double s = std::sin(radians), k = std::cos(radians);
    // A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1),
    // up to rounding.
    return {k, s, -s, k, 0, 0};
  }

  bool isIdentity() const { return *this == identity(); }

  // this, then t.
  AffineTransform concatenating(const AffineTransform& t) const {
    // Order matters: scaling by 2 and then moving by 5 takes x = 1 to 7, while moving first gives
    // 12.
    return {a * t.a + b * t.c,           a * t.b + b * t.d,
            c * t.a + d * t.c,           c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx,  tx * t.b + ty * t.d + t.ty};
  }
  // The new step runs before the existing ones, in the transform's own user space: scale(2,
  // 2).translatedBy(5, 0) takes x = 1 to (1 + 5) * 2 = 12. scaledBy and rotatedBy prepend in the
  // same way.
  AffineTransform translatedBy(double x, double y) const {
    return translation(x, y).concatenating(*this);
  }
  AffineTransform scaledBy(double sx, double sy) const {
    return scale(sx, sy).concatenating(*this);
  }
  AffineTransform rotatedBy(double radians) const {
    return rotation(radians).concatenating(*this);
  }
  // A singular transform is returned unchanged, as Core Graphics does.
  AffineTransform inverted() const {
    const double det = a * d - b * c;
    // An unchanged result does not prove that the transform was singular: a flip such as scale(1,
    // -1) is its own inverse.
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det,
            (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // A size is a displacement, so the translation is left out, and a flip or rotation can make its
  // components negative.
  Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // Bounding box of the transformed corners.
  Rect apply(const Rect& r) const {
    if (r.isNull() || r.isInfinite()) return r;
    // All four corners are needed, since a rotation or flip changes which ones are outermost. A
    // unit square turned by 45 degrees gets a box about 1.41 wide. The result has a non-negative
    // size even for a flipped rect.
    const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                        apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Point& q : p) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace cg
