#pragma once

#include <vector>

#include "platform/graphics/Geometry.h"

namespace cg {

// CGPath: subpaths of lines and cubic curves (quadratic curves and arcs are stored as cubics).
class Path {
 public:
  enum class ElementType { MoveTo, LineTo, CurveTo, Close };
  struct Element {
    ElementType type;
    Point points[3];  // MoveTo/LineTo use [0]; CurveTo: control 1, control 2, end
  };

  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point control1, Point control2, Point end);
  void quadCurveTo(Point control, Point end);
  // Arc of the circle around `center` from `startAngle` to `endAngle` (radians, Core
  // Graphics' y-up sense decides `clockwise`); joins the current point with a line.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void closeSubpath();

  void addRect(const Rect& r);
  void addEllipse(const Rect& r);
  // Rounded rectangle with corner radii clamped to half the shorter side.
  void addRoundedRect(const Rect& r, double cornerWidth, double cornerHeight);
  void addPath(const Path& other, const AffineTransform& t = AffineTransform::identity());

  static Path rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
  }
  static Path ellipse(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
  }
  static Path roundedRect(const Rect& r, double radius) {
    Path p;
    p.addRoundedRect(r, radius, radius);
    return p;
  }

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  bool hasCurrentPoint() const { return !elements_.empty(); }
  Point currentPoint() const { return current_; }
  // Bounding box of all points, control points included (null when empty).
  Rect boundingBox() const;

  friend bool operator==(const Path& a, const Path& b);

 private:
  std::vector<Element> elements_;
  Point start_, current_;
};

}  // namespace cg
