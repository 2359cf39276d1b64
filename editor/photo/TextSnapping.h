#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "editor/photo/EditorValueTypes.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/Geometry.h"

namespace mirvok::editor {

// Snapping of a dragged or turned text layer onto guides: the canvas's inset and centre
// lines, the other layers' centres and edges, and the four right angles. All positions are
// in the canvas's points.
inline constexpr double kTextSnapTolerance = 8;   // a free anchor catches this close
inline constexpr double kTextUnsnapDistance = 3;  // a caught anchor lets go beyond this
inline constexpr double kEdgeGuideInsetRatio = 0.05;
inline constexpr double kRotationSnapToleranceDegrees = 5;
inline constexpr double kRotationUnsnapDegrees = 2;
inline constexpr double kTextLayerMinScale = 0.2;
inline constexpr double kTextLayerMaxScale = 10;
// How far a layer's centre may leave the canvas, as a share of its own frame.
inline constexpr double kTextLayerOverhang = 0.4;

// Lower wins a tie in distance: canvas guides before layer guides, left (top) edges before
// centres before right (bottom) edges.
int snapPriority(const XSnapPair& pair);
int snapPriority(const YSnapPair& pair);

// The signed distance of an anchor from the layer's centre for a frame `size` wide (or high),
// the size raised to at least 1.
double anchorOffset(XAnchor anchor, double size);
double anchorOffset(YAnchor anchor, double size);

// The frames of the other layers' views, for their guides; a missing layer sits at 0.
using LayerFrameLookup = std::function<std::optional<cg::Rect>(const fnd::UUID&)>;
double guidePosition(const XGuide& guide, const cg::Rect& canvas, const LayerFrameLookup& frames);
double guidePosition(const YGuide& guide, const cg::Rect& canvas, const LayerFrameLookup& frames);

// The candidates of a drag: the canvas guides with their anchors, then, when a dragged layer is
// named, every other layer of `layerOrder` (in that order) with its centre and edges.
std::vector<XSnapPair> xSnapCandidates(const std::vector<fnd::UUID>& layerOrder,
                                       const std::optional<fnd::UUID>& excluding);
std::vector<YSnapPair> ySnapCandidates(const std::vector<fnd::UUID>& layerOrder,
                                       const std::optional<fnd::UUID>& excluding);

// The snap state of one axis during one drag.
template <class Pair>
struct SnapAxisState {
  using Guide = decltype(Pair::guide);
  std::optional<Pair> snapped;
  std::set<Pair> blocked;
  std::vector<Pair> candidates;
};
using XSnapState = SnapAxisState<XSnapPair>;
using YSnapState = SnapAxisState<YSnapPair>;

// What one drag step decided on one axis.
template <class Pair>
struct SnapAxisStep {
  double center = 0;                                // the proposed centre, moved onto a guide
  std::optional<decltype(Pair::guide)> shownGuide;  // none: every guide of the axis hidden
  bool caught = false;                              // a new snap: one haptic
};

// A drag starts at `center` with the layer's frame `size` on this axis: the state is cleared,
// the candidates are taken, and every pair already within the catch distance is blocked.
template <class Pair>
void beginSnapDrag(SnapAxisState<Pair>& state, std::vector<Pair> candidates, double center,
                   double size,
                   const std::function<double(const decltype(Pair::guide)&)>& position);

// One step from `center` to `proposed`: blocks crossed are released, a held snap holds or lets
// go (and blocks), then a free anchor looks for the nearest guide.
template <class Pair>
SnapAxisStep<Pair> snapDragStep(
    SnapAxisState<Pair>& state, double center, double proposed, double size,
    const std::function<double(const decltype(Pair::guide)&)>& position);

// The blocked pairs whose guide the anchor crosses between `from` and `to` (landing on the
// guide does not count).
template <class Pair>
std::set<Pair> crossedBlockedPairs(
    const std::set<Pair>& blocked, double from, double to, double size,
    const std::function<double(const decltype(Pair::guide)&)>& position);

// The centre limited to at most kTextLayerOverhang of the frame beyond each canvas edge.
cg::Point clampedTextLayerCenter(cg::Point center, cg::Size frame, cg::Size canvas);

// Rotation targets.
double rotationTargetAngle(RotationSnapTarget target);
// An angle brought into [-pi, pi].
double wrapAngle(double angle);
// True when a and b lie strictly on opposite sides of t.
bool angleCrosses(double a, double b, double t);
std::set<RotationSnapTarget> crossedRotationTargets(const std::set<RotationSnapTarget>& blocked,
                                                    double from, double to);
// The nearest target within the catch angle that is not excluded; the earlier on a tie.
std::optional<RotationSnapTarget> bestRotationTarget(const std::set<RotationSnapTarget>& excluding,
                                                     double angle);

// The canvas guide that shows a caught rotation: the horizontal centre line while the text
// runs horizontally, the vertical one while it runs vertically.
enum class RotationGuide { horizontalCenter, verticalCenter };
RotationGuide rotationGuide(RotationSnapTarget target);

struct RotationSnapState {
  std::optional<RotationSnapTarget> snapped;
  std::set<RotationSnapTarget> blocked;
};
struct RotationSnapStep {
  double rotation = 0;
  std::optional<RotationGuide> shownGuide;  // none: all guides hidden
  bool caught = false;
};
// A turn starts at `rotation`: every target within the catch angle is blocked.
void beginRotationSnap(RotationSnapState& state, double rotation);
RotationSnapStep rotationSnapStep(RotationSnapState& state, double current, double proposed);

}  // namespace mirvok::editor
