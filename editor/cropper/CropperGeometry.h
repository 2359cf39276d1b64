#pragma once

#include <vector>

#include "Model/AspectRatio.h"
#include "Model/CropperState.h"
#include "platform/graphics/Geometry.h"

namespace mirvok {

// Geometry comparisons of the cropper count differences up to this as equal.
inline constexpr double kCropperAccuracy = 1e-4;
// The crop box is never narrower or lower than this.
inline constexpr double kCropBoxMinSize = 20;
// Size of the touch squares and bands on the crop box's edge.
inline constexpr double kCropBoxHotArea = 50;

// The part of the crop box a touch takes.
enum class CropBoxEdge {
  none,
  left,
  topLeft,
  top,
  topRight,
  right,
  bottomRight,
  bottom,
  bottomLeft
};

// Brings an angle into 0…2π (both ends included).
double wrappedAngle(double angle);
// The wrapped angle, snapped to 0, π/2, π − 0.001, 3π/2 or 2π when within 0.017444444 of one.
double snappedAngle(double angle);

// Size of the bounding box of a w × h rect turned by `angle`.
cg::Size rotatedSize(cg::Size size, double angle);

// Whether a touch at `p` may start dragging the box `box`: inside the 25-point band either side
// of its edge.
bool touchStartsCropBoxDrag(cg::Point p, const cg::Rect& box);
// The part of `box` a touch at `p` takes; corners are tested before edges.
CropBoxEdge edgeAtPoint(cg::Point p, const cg::Rect& box);

// One crop-box drag: the box and the touch where it began, and the region the box lives in.
struct CropBoxDrag {
  cg::Rect beginFrame;
  cg::Point beginPoint;
  CropBoxEdge edge = CropBoxEdge::none;
  cg::Rect region;
  bool locked = false;
  double ratio = 1;  // width / height while locked
};
// The box for the finger at `p`, limited to the minimum size and the region (before the
// screen's own clamp).
cg::Rect draggedCropBox(const CropBoxDrag& drag, cg::Point p, const cg::Rect& current);

// A crop-box frame held inside `region`, at least kCropBoxMinSize on each side; a box of no
// width or height becomes `fallback`.
cg::Rect clampedCropBoxFrame(const cg::Rect& rect, const cg::Rect& region,
                             const cg::Rect& fallback);

// A content offset kept inside the content, as the cropper clamps it.
cg::Point clampedContentOffset(cg::Point offset, cg::Size contentSize, cg::Size boundsSize);

// `size` scaled to touch `region` on two sides.
cg::Size fittedSize(cg::Size size, cg::Size region);

// The ratios the cropper offers, in portrait form.
std::vector<AspectRatio> verticalAspectRatios();
// The list with every ratio's width and height swapped.
std::vector<AspectRatio> turnedAspectRatios(const std::vector<AspectRatio>& list);

// Whether the screen, described by the state it would capture now, still shows `stored`: the
// frame, the four angles, the orientation (exactly), the scroll view's transform, centre,
// bounds, offset and zoom, and the crop box, each within kCropperAccuracy.
bool screenShowsState(const CropperState& shown, const CropperState& stored);

}  // namespace mirvok
