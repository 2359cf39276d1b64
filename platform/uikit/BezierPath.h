#pragma once

#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

// UIBezierPath / CGPath: a value made of subpaths of lines and cubic curves.
class BezierPath {
 public:
  enum class ElementType { moveTo, lineTo, curveTo, close };
  struct Element {
    ElementType type;
    cg::Point points[3];  // lineTo/moveTo use [0]; curveTo uses control 1, control 2, end
  };

  BezierPath() = default;
  static BezierPath rect(const cg::Rect& r);
  static BezierPath roundedRect(const cg::Rect& r, double cornerRadius);
  static BezierPath ovalIn(const cg::Rect& r);

  void moveTo(cg::Point p);
  void lineTo(cg::Point p);
  void curveTo(cg::Point end, cg::Point control1, cg::Point control2);
  void close();
  void append(const BezierPath& other);
  void apply(const cg::AffineTransform& t);

  // Even-odd winding decides holes when set (CAShapeLayer fillRule .evenOdd).
  bool usesEvenOddFillRule = false;

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  // Bounding box of all points, control points included (CGPath boundingBox is tighter; the
  // layer only uses it to size shadows and redraws).
  cg::Rect bounds() const;
  // Point in the filled area under the path's fill rule; curves flattened.
  bool contains(cg::Point p) const;
  // The path as closed polygons (curves flattened to segments).
  std::vector<std::vector<cg::Point>> flattened() const;

  friend bool operator==(const BezierPath&, const BezierPath&);

 private:
  std::vector<Element> elements_;
  cg::Point start_;
};

}  // namespace ui
