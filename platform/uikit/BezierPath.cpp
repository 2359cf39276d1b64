/*
 * Builds outlines as a flat list of move, line, curve and close elements, and measures and
 * hit-tests them. The shape factories use the same moveTo, lineTo, curveTo and close calls as any
 * client. An element list begun through those calls opens with a moveTo, which flattened() relies
 * on when it reaches for its last polygon. start_ tracks where the current subpath began, so that
 * close() can record the point it returns to. contains() works on the segments from flattened(),
 * while bounds() reads the stored points directly.
 */
#include "platform/uikit/BezierPath.h"

#include <cmath>

namespace ui {
namespace {
// Control-point distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;
}  // namespace

BezierPath BezierPath::rect(const cg::Rect& r0) {
  const cg::Rect r = r0.standardized();
  BezierPath p;
  p.moveTo({r.minX(), r.minY()});
  p.lineTo({r.maxX(), r.minY()});
  p.lineTo({r.maxX(), r.maxY()});
  p.lineTo({r.minX(), r.maxY()});
  p.close();
  return p;
}

BezierPath BezierPath::roundedRect(const cg::Rect& r0, double radius) {
  const cg::Rect r = r0.standardized();
  // A radius of 30 on a 100 by 40 rectangle is cut to 20, which shrinks the vertical edges to
  // nothing instead of letting the corners overlap. A negative radius becomes 0 and yields the
  // plain rectangle.
  const double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (k <= 0) return rect(r);
  // c is measured from the corner, not from the arc's end: with k = 10 it is about 4.48, leaving
  // the control point about 5.52 from where the arc starts.
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY(), c = k * (1 - kKappa);
  BezierPath p;
  p.moveTo({x0 + k, y0});
  p.lineTo({x1 - k, y0});
  p.curveTo({x1, y0 + k}, {x1 - c, y0}, {x1, y0 + c});
  p.lineTo({x1, y1 - k});
  p.curveTo({x1 - k, y1}, {x1, y1 - c}, {x1 - c, y1});
  p.lineTo({x0 + k, y1});
  p.curveTo({x0, y1 - k}, {x0 + c, y1}, {x0, y1 - c});
  p.lineTo({x0, y0 + k});
  p.curveTo({x0 + k, y0}, {x0, y0 + c}, {x0 + c, y0});
  p.close();
  return p;
}

BezierPath BezierPath::ovalIn(const cg::Rect& r0) {
  const cg::Rect r = r0.standardized();
  const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  // The two axes are scaled separately, so a 100 by 50 rectangle gets kx of about 27.6 and ky of
  // about 13.8.
  const double kx = rx * kKappa, ky = ry * kKappa;
  BezierPath p;
  p.moveTo({cx + rx, cy});
  p.curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  p.curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  p.curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  p.curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  p.close();
  return p;
}

void BezierPath::moveTo(cg::Point p) {
  elements_.push_back({ElementType::moveTo, {p, {}, {}}});
  start_ = p;
}
void BezierPath::lineTo(cg::Point p) {
  if (elements_.empty()) return moveTo(p);
  elements_.push_back({ElementType::lineTo, {p, {}, {}}});
}
void BezierPath::curveTo(cg::Point end, cg::Point c1, cg::Point c2) {
  // With no current point, the first control point becomes the start of the curve.
  if (elements_.empty()) moveTo(c1);
  elements_.push_back({ElementType::curveTo, {c1, c2, end}});
}
void BezierPath::close() {
  if (elements_.empty() || elements_.back().type == ElementType::close) return;
  elements_.push_back({ElementType::close, {start_, {}, {}}});
}

void BezierPath::append(const BezierPath& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
  // A later close() then returns to the start of the appended path's last subpath.
  start_ = other.start_;
}

void BezierPath::apply(const cg::AffineTransform& t) {
  for (Element& e : elements_)
    for (cg::Point& p : e.points) p = t.apply(p);
  // start_ has to move with the points, or a close() after the transform would record the old
  // position.
  start_ = t.apply(start_);
}

cg::Rect BezierPath::bounds() const {
  cg::Rect r = cg::Rect::null();
  for (const Element& e : elements_) {
    // A close adds nothing, because its point repeats the start of the subpath.
    const int n = e.type == ElementType::curveTo ? 3 : e.type == ElementType::close ? 0 : 1;
    for (int i = 0; i < n; ++i) r = r.unionWith(cg::Rect(e.points[i], {}));
  }
  return r;
}

std::vector<std::vector<cg::Point>> BezierPath::flattened() const {
  std::vector<std::vector<cg::Point>> polys;
  cg::Point cur;
  for (const Element& e : elements_) {
    switch (e.type) {
      case ElementType::moveTo:
        polys.push_back({e.points[0]});
        cur = e.points[0];
        break;
      case ElementType::lineTo:
        polys.back().push_back(e.points[0]);
        cur = e.points[0];
        break;
      case ElementType::curveTo: {
        constexpr int kSteps = 16;
        const cg::Point p0 = cur, p1 = e.points[0], p2 = e.points[1], p3 = e.points[2];
        // i starts at 1 because p0 is already in the polygon; at i = 16, u is 0 and the sum is
        // exactly p3.
        for (int i = 1; i <= kSteps; ++i) {
          const double t = double(i) / kSteps, u = 1 - t;
          const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          polys.back().push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                  a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        cur = p3;
        break;
      }
      case ElementType::close:
        // No closing point is appended: contains() joins the last point to the first by its modulo
        // index.
        cur = polys.back().front();
        break;
    }
  }
  return polys;
}

bool BezierPath::contains(cg::Point p) const {
  int winding = 0, crossings = 0;
  for (const auto& poly : flattened()) {
    for (size_t i = 0; i < poly.size(); ++i) {
      const cg::Point a = poly[i], b = poly[(i + 1) % poly.size()];
      // A vertex exactly at p.y counts for one side only, so a ray through a shared vertex is not
      // counted twice. Horizontal edges fail the test, which keeps the division below from being
      // by zero.
      if ((a.y <= p.y) != (b.y <= p.y)) {
        const double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x > p.x) {
          ++crossings;
          winding += b.y > a.y ? 1 : -1;
        }
      }
    }
  }
  // Inside two nested squares drawn in the same direction, crossings and winding are both 2: a
  // hole under even-odd, filled otherwise.
  return usesEvenOddFillRule ? (crossings % 2) == 1 : winding != 0;
}

bool operator==(const BezierPath& a, const BezierPath& b) {
  if (a.usesEvenOddFillRule != b.usesEvenOddFillRule || a.elements_.size() != b.elements_.size())
    return false;
  for (size_t i = 0; i < a.elements_.size(); ++i) {
    const auto &x = a.elements_[i], &y = b.elements_[i];
    if (x.type != y.type) return false;
    for (int k = 0; k < 3; ++k)
      if (!(x.points[k] == y.points[k])) return false;
  }
  return true;
}

}  // namespace ui
