/*
 * Computes the cropper's angles, touch areas, crop-box frames and scroll offsets, and compares
 * screen states. The functions keep nothing between calls: what a drag needs to remember travels
 * in its CropBoxDrag. Hit testing tells whether and where a touch takes the box, and the drag
 * function turns the finger's position into a new frame measured from the starting one, so
 * rounding doesn't build up from move to move.
 */
#include "editor/cropper/CropperGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvok {
namespace {

constexpr double kPi = M_PI;
constexpr double kSnap = 0.017444444;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

}  // namespace

// Adds or takes off whole turns: −π/2 becomes 3π/2, while exactly 2π stays 2π and isn't turned
// into 0. NaN and infinity give 0, as neither can be brought into range.
double wrappedAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  // Far-off values are brought near first, so the loop stays short.
  if (std::abs(angle) > 1000) angle = std::fmod(angle, 2 * kPi);
  while (angle < 0 || angle > 2 * kPi) angle += angle < 0 ? 2 * kPi : -2 * kPi;
  return angle;
}

// Wrapping comes first, so −0.01 becomes about 6.273 and snaps to 2π, not 0. An angle of 1.56 lies
// 0.011 from π/2 and snaps; 1.55 lies 0.021 away and is kept.
double snappedAngle(double angle) {
  angle = wrappedAngle(angle);
  // The first number of a pair is compared, the second returned; they differ only for π.
  const double marks[][2] = {{0, 0},
                             {kPi / 2, kPi / 2},
                             {kPi, 3.1405926535897932},
                             {3 * kPi / 2, 3 * kPi / 2},
                             {2 * kPi, 2 * kPi}};
  for (const auto& m : marks)
    if (std::abs(angle - m[0]) < kSnap) return m[1];
  return angle;
}

// Takes the bounds of the turned rect: 100 × 50 at π/2 gives about 50 × 100.
cg::Size rotatedSize(cg::Size size, double angle) {
  const cg::Rect r =
      cg::AffineTransform::rotation(angle).apply(cg::Rect(0, 0, size.width, size.height));
  return r.size;
}

// For a 200 × 200 box at the origin, the outer rect spans −25 to 225 and the inner 25 to 175, so
// (10, 100) starts a drag and (100, 100) doesn't.
bool touchStartsCropBoxDrag(cg::Point p, const cg::Rect& box) {
  const double half = kCropBoxHotArea / 2;
  const cg::Rect inner = box.insetBy(half, half);
  if (inner.contains(p)) return false;
  return box.insetBy(-half, -half).contains(p);
}

CropBoxEdge edgeAtPoint(cg::Point p, const cg::Rect& box) {
  const double h = kCropBoxHotArea;
  const cg::Rect e = box.insetBy(-h / 2, -h / 2);
  const struct {
    cg::Rect area;
    // Order decides, as the first area holding the point wins. The bands run through the corner
    // squares, so corners must come first. On a box 20 points high the top and bottom bands
    // overlap, and the top one wins.
    CropBoxEdge edge;
  } areas[] = {
      {{e.minX(), e.minY(), h, h}, CropBoxEdge::topLeft},
      {{e.maxX() - h, e.minY(), h, h}, CropBoxEdge::topRight},
      {{e.minX(), e.maxY() - h, h, h}, CropBoxEdge::bottomLeft},
      {{e.maxX() - h, e.maxY() - h, h, h}, CropBoxEdge::bottomRight},
      {{e.minX(), e.minY(), e.width(), h}, CropBoxEdge::top},
      {{e.minX(), e.maxY() - h, e.width(), h}, CropBoxEdge::bottom},
      {{e.minX(), e.minY(), h, e.height()}, CropBoxEdge::left},
      {{e.maxX() - h, e.minY(), h, e.height()}, CropBoxEdge::right},
  };
  for (const auto& a : areas)
    if (a.area.contains(p)) return a.edge;
  return CropBoxEdge::none;
}

// Works in two stages: the dragged edge gives a raw frame from the starting box, then the limits
// below correct it. Sides the edge doesn't touch keep their values from `current`.
cg::Rect draggedCropBox(const CropBoxDrag& drag, cg::Point p, const cg::Rect& current) {
  const cg::Rect& B = drag.beginFrame;
  const cg::Rect& R = drag.region;
  const double bx = B.minX(), by = B.minY(), bw = B.width(), bh = B.height();
  const double r = drag.ratio;
  // A finger beyond the region's left or top counts as being on that border. The right and bottom
  // have no such limit here; the size limits further down apply to them.
  const double dx = std::max(p.x, R.minX()) - drag.beginPoint.x;
  const double dy = std::max(p.y, R.minY()) - drag.beginPoint.y;
  const double dxp = std::max(dx, 0.0), dyp = std::max(dy, 0.0);
  double x = current.minX(), y = current.minY(), w = current.width(), h = current.height();
  // Record which side was derived from the other, because the locked limits below depend on it.
  bool widthFromHeight = false, heightFromWidth = false;
  const double minSide = kCropBoxMinSize;

  if (!drag.locked) {
    switch (drag.edge) {
      case CropBoxEdge::none:
        break;
      case CropBoxEdge::left:
        x = bx + dx;
        w = std::max(bw - dx, minSide);
        break;
      case CropBoxEdge::topLeft:
        x = bx + dx;
        w = bw - dx;
        y = by + dy;
        h = bh - dy;
        break;
      case CropBoxEdge::top:
        y = by + dy;
        h = bh - dy;
        break;
      case CropBoxEdge::topRight:
        w = bw + dx;
        y = by + dy;
        h = bh - dy;
        break;
      case CropBoxEdge::right:
        w = bw + dx;
        break;
      case CropBoxEdge::bottomRight:
        w = bw + dx;
        h = bh + dy;
        break;
      case CropBoxEdge::bottom:
        h = bh + dy;
        break;
      case CropBoxEdge::bottomLeft:
        x = bx + dx;
        w = bw - dx;
        h = bh + dy;
        break;
    }
  } else {
    switch (drag.edge) {
      case CropBoxEdge::none:
        break;
      case CropBoxEdge::left:
        // The height follows the width and the box stays centred vertically. With ratio 2 and a
        // 200 × 100 start, moving 40 to the right gives 160 × 80 around the same middle.
        x = bx + dx;
        w = std::max(bw - dx, minSide);
        h = w / r;
        y = B.midY() - h / 2;
        heightFromWidth = true;
        break;
      case CropBoxEdge::topLeft: {
        // Averages the scale asked for by each axis, so both sides shrink alike. From 200 × 100, a
        // move of (20, 10) gives 0.9, so 180 × 90, and the origin shifts by (20, 10) to keep the
        // bottom-right corner still.
        const double s = ((1 - dxp / bw) + (1 - dyp / bh)) / 2;
        w = bw * s, h = bh * s;
        x = bx + bw - w, y = by + bh - h;
        widthFromHeight = heightFromWidth = true;
        break;
      }
      case CropBoxEdge::top:
        y = by + dyp;
        h = std::max(bh - dyp, minSide);
        w = r * h;
        x = B.midX() - w / 2;
        widthFromHeight = true;
        break;
      case CropBoxEdge::topRight: {
        const double s = std::min(((1 + dxp / bw) + (1 - dyp / bh)) / 2, 1.0);
        w = bw * s, h = bh * s;
        y = B.maxY() - h;
        widthFromHeight = heightFromWidth = true;
        break;
      }
      case CropBoxEdge::right:
        // Caps the width so that the derived height fits the region: with ratio 0.5 and a region
        // 300 high, the width stops at 150.
        w = std::min(R.height() * r, std::max(bw + dx, minSide));
        h = w / r;
        y = B.midY() - h / 2;
        heightFromWidth = true;
        break;
      case CropBoxEdge::bottomRight: {
        const double s = ((1 + dx / bw) + (1 + dy / bh)) / 2;
        w = bw * s, h = bh * s;
        widthFromHeight = heightFromWidth = true;
        break;
      }
      case CropBoxEdge::bottom:
        h = std::min(R.width() / r, std::max(bh + dy, minSide));
        w = r * h;
        x = B.midX() - w / 2;
        widthFromHeight = true;
        break;
      case CropBoxEdge::bottomLeft: {
        const double s = ((1 - dx / bw) + (1 + dy / bh)) / 2;
        w = bw * s, h = bh * s;
        x = B.maxX() - w;
        widthFromHeight = heightFromWidth = true;
        break;
      }
    }
  }

  double minW = minSide, minH = minSide, maxW = R.width(), maxH = R.height();
  if (drag.locked) {
    if (widthFromHeight || heightFromWidth) {
      // The shorter side gets the 20-point minimum and the longer one follows the ratio: 0.5 gives
      // 20 × 40, and 2 gives 40 × 20.
      if (r <= 1)
        minW = minSide, minH = minSide / r;
      else
        minW = minSide * r, minH = minSide;
    }
    if (widthFromHeight) maxW = R.height() * r;
    if (heightFromWidth) maxH = R.width() / r;
  }
  w = std::min(std::max(w, minW), maxW);
  h = std::min(std::max(h, minH), maxH);
  // Stops a dragged edge from passing the opposite one. If an unlocked box spans 100 to 300 and
  // its left edge is pulled to 350, the width becomes 20 and x stops at 280, so the right edge
  // stays at 300.
  x = std::min({std::max(x, R.minX()), R.maxX() - minW, B.maxX() - minW});
  y = std::min({std::max(y, R.minY()), R.maxY() - minH, B.maxY() - minH});
  return {x, y, w, h};
}

cg::Rect clampedCropBoxFrame(const cg::Rect& rect, const cg::Rect& region,
                             const cg::Rect& fallback) {
  // Written as a negated comparison so that a NaN side also leads to the fallback.
  if (!(rect.size.width >= kEpsilon) || !(rect.size.height >= kEpsilon)) return fallback;
  const auto axis = [](double origin, double size, double regionMin, double regionMax,
                       double& outOrigin, double& outSize) {
    outOrigin = std::max(origin, regionMin);
    // Cuts off the part before the region, so the far edge stays put: with a region from 0 to 300,
    // origin −30 and size 100 become 0 and 70. Origin 250 and size 100 keep the origin and shrink
    // to 50.
    if (regionMin - origin > kEpsilon) size -= regionMin - origin;
    size = std::min(size, regionMax - outOrigin);
    outSize = std::max(size, kCropBoxMinSize);
  };
  cg::Rect out;
  axis(rect.origin.x, rect.size.width, region.minX(), region.maxX(), out.origin.x, out.size.width);
  axis(rect.origin.y, rect.size.height, region.minY(), region.maxY(), out.origin.y,
       out.size.height);
  return out;
}

cg::Point clampedContentOffset(cg::Point o, cg::Size content, cg::Size bounds) {
  if (o.x < 0) o.x = 0;
  if (o.y < 0) o.y = 0;
  // Pulls the offset back once less than a full view of content remains: for 1000 points of
  // content and a 300-point view, 800 becomes 700.
  if (content.height - o.y <= bounds.height) o.y = content.height - bounds.height;
  if (content.width - o.x <= bounds.width) o.x = content.width - bounds.width;
  return o;
}

cg::Size fittedSize(cg::Size size, cg::Size region) {
  // Dividing by the larger of the two scales makes both sides fit: 400 × 200 in 100 × 100 gives
  // 100 × 50. Smaller sizes are enlarged the same way. The region's sides must not be zero, as
  // both are divisors.
  const double s = std::max(size.width / region.width, size.height / region.height);
  return {size.width / s, size.height / s};
}

std::vector<AspectRatio> verticalAspectRatios() {
  return {AspectRatio::original(),   AspectRatio::freeForm(),  AspectRatio::square(),
          AspectRatio::ratio(9, 16), AspectRatio::ratio(2, 3), AspectRatio::ratio(3, 4),
          AspectRatio::ratio(4, 5)};
}

// Keeps the order, so an index into the given list names the same entry, turned, in the result.
std::vector<AspectRatio> turnedAspectRatios(const std::vector<AspectRatio>& list) {
  std::vector<AspectRatio> out;
  for (const AspectRatio& r : list) out.push_back(r.turned());
  return out;
}

// Angles go in as they stand, without being wrapped first.
bool screenShowsState(const CropperState& a, const CropperState& s) {
  const double acc = kCropperAccuracy;
  return isEqual(a.viewFrame, s.viewFrame, acc) && isEqual(a.angle, s.angle, acc) &&
         isEqual(a.rotationAngle, s.rotationAngle, acc) &&
         isEqual(a.straightenAngle, s.straightenAngle, acc) &&
         isEqual(a.flipAngle, s.flipAngle, acc) &&
         a.imageOrientationRawValue == s.imageOrientationRawValue &&
         isEqual(a.scrollViewTransform, s.scrollViewTransform, acc) &&
         isEqual(a.scrollViewCenter, s.scrollViewCenter, acc) &&
         isEqual(a.scrollViewBounds, s.scrollViewBounds, acc) &&
         isEqual(a.scrollViewContentOffset, s.scrollViewContentOffset, acc) &&
         isEqual(a.scrollViewMinimumZoomScale, s.scrollViewMinimumZoomScale, acc) &&
         isEqual(a.scrollViewMaximumZoomScale, s.scrollViewMaximumZoomScale, acc) &&
         isEqual(a.scrollViewZoomScale, s.scrollViewZoomScale, acc) &&
         isEqual(a.cropBoxFrame, s.cropBoxFrame, acc);
}

}  // namespace mirvok
