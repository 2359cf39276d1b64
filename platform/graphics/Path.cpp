/*
 * Builds a path as one list of move, line, cubic and close elements. The arc, quadratic,
 * rectangle, ellipse and copy methods reduce to moveTo, lineTo, curveTo and closeSubpath, which
 * alone append elements and keep the current point and subpath start in step with them. Those four
 * also deal with an empty list, so a non-empty path begins with a MoveTo, and the bounds always
 * have at least one point to measure.
 */
#include "platform/graphics/Path.h"

#include <cmath>
#include <numbers>

namespace cg {

void Path::moveTo(Point p) {
  elements_.push_back({ElementType::MoveTo, {p}});
  start_ = current_ = p;
}

void Path::lineTo(Point p) {
  if (elements_.empty()) return moveTo(p);
  elements_.push_back({ElementType::LineTo, {p}});
  current_ = p;
}

void Path::curveTo(Point c1, Point c2, Point end) {
  // A curve needs a starting point, so on an empty path it starts at its own first control point.
  if (elements_.empty()) moveTo(c1);
  elements_.push_back({ElementType::CurveTo, {c1, c2, end}});
  current_ = end;
}

void Path::quadCurveTo(Point c, Point end) {
  if (elements_.empty()) moveTo(c);
  const Point p0 = current_;
  // Raises the quadratic to an identical cubic: each control point lies two thirds of the way from
  // an end to c. From (0,0) to (6,0) with c = (3,3), they become (2,2) and (4,2).
  const Point c1{p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)};
  const Point c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
  curveTo(c1, c2, end);
}

void Path::addArc(Point c, double r, double a0, double a1, bool clockwise) {
  const Point start{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  if (elements_.empty())
    moveTo(start);
  else
    lineTo(start);
  const double twoPi = 2 * std::numbers::pi;
  double sweep = a1 - a0;
  // Brings the sweep to the sign of the requested direction by whole turns. From 0 to π/2
  // clockwise, π/2 becomes -3π/2, which is the long way round.
  if (clockwise) {
    while (sweep > 0) sweep -= twoPi;
  } else {
    while (sweep < 0) sweep += twoPi;
  }
  if (std::abs(sweep) > twoPi) sweep = std::copysign(twoPi, sweep);
  // One cubic covers at most a quarter turn, which keeps the error small; -3π/2 takes three. The
  // minimum of one avoids dividing by zero when both angles are equal.
  const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  const double step = sweep / segments;
  // Tangent length, as a fraction of the radius, for a cubic spanning `step`. It is negative for a
  // clockwise step, which turns the control points below the right way without a separate case.
  const double k = 4.0 / 3 * std::tan(step / 4);
  double a = a0;
  for (int i = 0; i < segments; ++i, a += step) {
    const double b = a + step;
    const Point p0{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    const Point p3{c.x + r * std::cos(b), c.y + r * std::sin(b)};
    const Point c1{p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a)};
    const Point c2{p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b)};
    curveTo(c1, c2, p3);
  }
}

void Path::closeSubpath() {
  if (elements_.empty() || elements_.back().type == ElementType::Close) return;
  elements_.push_back({ElementType::Close, {}});
  // Drawing may go on after a close without a moveTo; it then continues from the start of the
  // closed subpath.
  current_ = start_;
}

void Path::addRect(const Rect& rect) {
  const Rect r = rect.standardized();
  if (r.isNull()) return;
  moveTo({r.minX(), r.minY()});
  lineTo({r.maxX(), r.minY()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.minX(), r.maxY()});
  closeSubpath();
}

void Path::addEllipse(const Rect& rect) {
  const Rect r = rect.standardized();
  if (r.isNull()) return;
  // The value addArc's formula gives for a quarter turn, 4/3·tan(π/8), so four cubics make up the
  // ellipse.
  const double k = 0.5522847498307936;
  const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  moveTo({cx + rx, cy});
  curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
  curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
  curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
  curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
  closeSubpath();
}

void Path::addRoundedRect(const Rect& rect, double cw, double ch) {
  const Rect r = rect.standardized();
  if (r.isNull()) return;
  // Each radius is limited by its own side: 30 by 30 corners on a 100 by 20 rectangle become 30 by
  // 10, and the short sides shrink to a point.
  cw = std::clamp(cw, 0.0, r.width() / 2);
  ch = std::clamp(ch, 0.0, r.height() / 2);
  if (cw == 0 || ch == 0) return addRect(r);
  const double k = 0.5522847498307936;
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
  moveTo({x0 + cw, y0});
  lineTo({x1 - cw, y0});
  curveTo({x1 - cw + k * cw, y0}, {x1, y0 + ch - k * ch}, {x1, y0 + ch});
  lineTo({x1, y1 - ch});
  curveTo({x1, y1 - ch + k * ch}, {x1 - cw + k * cw, y1}, {x1 - cw, y1});
  lineTo({x0 + cw, y1});
  curveTo({x0 + cw - k * cw, y1}, {x0, y1 - ch + k * ch}, {x0, y1 - ch});
  lineTo({x0, y0 + ch});
  curveTo({x0, y0 + ch - k * ch}, {x0 + cw - k * cw, y0}, {x0 + cw, y0});
  closeSubpath();
}

void Path::addPath(const Path& other, const AffineTransform& t) {
  for (const Element& e : other.elements_) {
    switch (e.type) {
      case ElementType::MoveTo:
        moveTo(t.apply(e.points[0]));
        break;
      case ElementType::LineTo:
        lineTo(t.apply(e.points[0]));
        break;
      case ElementType::CurveTo:
        // Transforming the control points is enough, since an affine map of a cubic is the cubic
        // of the mapped points.
        curveTo(t.apply(e.points[0]), t.apply(e.points[1]), t.apply(e.points[2]));
        break;
      case ElementType::Close:
        closeSubpath();
        break;
    }
  }
}

Rect Path::boundingBox() const {
  if (elements_.empty()) return Rect::null();
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const Element& e : elements_) {
    // A Close has no points of its own; counting its default ones would wrongly pull the box
    // towards them.
    const int n = e.type == ElementType::CurveTo ? 3 : e.type == ElementType::Close ? 0 : 1;
    for (int i = 0; i < n; ++i) {
      x0 = std::min(x0, e.points[i].x), x1 = std::max(x1, e.points[i].x);
      y0 = std::min(y0, e.points[i].y), y1 = std::max(y1, e.points[i].y);
    }
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool operator==(const Path& a, const Path& b) {
  if (a.elements_.size() != b.elements_.size()) return false;
  for (size_t i = 0; i < a.elements_.size(); ++i) {
    const auto &p = a.elements_[i], &q = b.elements_[i];
    if (p.type != q.type) return false;
    // Comparing all three slots is sound because the unused ones are value-initialised when an
    // element is added.
    for (int k = 0; k < 3; ++k)
      if (!(p.points[k] == q.points[k])) return false;
  }
  return true;
}

}  // namespace cg
