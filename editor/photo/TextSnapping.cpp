/*
 * Decides where a dragged or turned text layer lands when it comes near a guide. A begin call
 * clears the state and blocks whatever is already in reach; step calls then update that same
 * state, first freeing crossed blocks, then holding or releasing the current snap, then looking
 * for a new one. The blocks keep a layer from being pulled onto a guide it started beside or has
 * just left. X and Y share templates that cast guide kinds and anchors to integers, so the numeric
 * order of those enums is part of the logic. Rotation follows the same scheme with four fixed
 * targets.
 */
#include "editor/photo/TextSnapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvok::editor {
namespace {

constexpr double kDegree = M_PI / 180;

// Guide kinds in declaration order: layer centre, layer low edge, layer high edge, low inset,
// centre, high inset.
constexpr int kGuideBase[] = {9, 12, 15, 0, 3, 6};

// Anchors 0, 1 and 2 become -1, 0 and 1 half sizes: for a size of 100 that is -50, 0 and 50.
// Renumbering the anchor enums would break this.
template <class Anchor>
double offsetOf(Anchor anchor, double size) {
  return (int(anchor) - 1) * std::max(size, 1.0) / 2;
}

// The pairs of one guide with its allowed anchors.
template <class Pair>
void appendPairs(std::vector<Pair>& out, const decltype(Pair::guide)& guide) {
  using Anchor = decltype(Pair::anchor);
  // Centre guides pair with the layer's centre, and a layer's edge with the same edge of the
  // dragged one. An inset takes both edges, so the canvas yields 5 pairs and another layer 3.
  switch (int(guide.kind)) {
    case 0:
    case 4:
      out.push_back({guide, Anchor(1)});
      return;
    case 1:
      out.push_back({guide, Anchor(0)});
      return;
    case 2:
      out.push_back({guide, Anchor(2)});
      return;
    default:  // the insets
      out.push_back({guide, Anchor(0)});
      out.push_back({guide, Anchor(2)});
  }
}

template <class Pair>
std::vector<Pair> candidates(const std::vector<fnd::UUID>& order,
                             const std::optional<fnd::UUID>& excluding) {
  using Guide = decltype(Pair::guide);
  using K = typename Guide::Kind;
  std::vector<Pair> out;
  for (K kind : {K(3), K(4), K(5)}) appendPairs<Pair>(out, Guide{kind});
  // Without a dragged layer to leave out, the layer guides are skipped, as the layer would
  // otherwise be offered its own edges. With three layers in the order, one of them dragged, there
  // are 5 + 2 * 3 = 11 pairs.
  if (!excluding) return out;
  for (const auto& id : order) {
    if (id == *excluding) continue;
    for (K kind : {K(0), K(1), K(2)}) appendPairs<Pair>(out, Guide{kind, id});
  }
  return out;
}

template <class Pair>
int priorityOf(const Pair& pair) {
  // Bases are 3 apart, leaving room for the anchor's 0 to 2: the low inset with the high anchor
  // gives 2, still ahead of the centre line at 3 + 1 = 4.
  return kGuideBase[int(pair.guide.kind)] + int(pair.anchor);
}

}  // namespace

int snapPriority(const XSnapPair& pair) { return priorityOf(pair); }
int snapPriority(const YSnapPair& pair) { return priorityOf(pair); }

double anchorOffset(XAnchor anchor, double size) { return offsetOf(anchor, size); }
double anchorOffset(YAnchor anchor, double size) { return offsetOf(anchor, size); }

double guidePosition(const XGuide& guide, const cg::Rect& canvas, const LayerFrameLookup& frames) {
  using K = XGuide::Kind;
  // For a canvas 400 wide with its origin at 0, the lines are at 20, 200 and 380.
  switch (guide.kind) {
    case K::leftInset:
      return kEdgeGuideInsetRatio * canvas.width();
    case K::center:
      return canvas.midX();
    case K::rightInset:
      return (1 - kEdgeGuideInsetRatio) * canvas.width();
    default:
      break;
  }
  // Canvas kinds have returned by now, so just layer guides reach the lookup. It is tested first
  // because calling an empty std::function throws.
  const auto frame = frames ? frames(guide.layer) : std::nullopt;
  if (!frame) return 0;
  if (guide.kind == K::layerCenter) return frame->midX();
  return guide.kind == K::layerLeftEdge ? frame->minX() : frame->maxX();
}

double guidePosition(const YGuide& guide, const cg::Rect& canvas, const LayerFrameLookup& frames) {
  using K = YGuide::Kind;
  switch (guide.kind) {
    case K::topInset:
      return kEdgeGuideInsetRatio * canvas.height();
    case K::center:
      return canvas.midY();
    case K::bottomInset:
      return (1 - kEdgeGuideInsetRatio) * canvas.height();
    default:
      break;
  }
  const auto frame = frames ? frames(guide.layer) : std::nullopt;
  if (!frame) return 0;
  if (guide.kind == K::layerCenter) return frame->midY();
  return guide.kind == K::layerTopEdge ? frame->minY() : frame->maxY();
}

std::vector<XSnapPair> xSnapCandidates(const std::vector<fnd::UUID>& order,
                                       const std::optional<fnd::UUID>& excluding) {
  return candidates<XSnapPair>(order, excluding);
}

std::vector<YSnapPair> ySnapCandidates(const std::vector<fnd::UUID>& order,
                                       const std::optional<fnd::UUID>& excluding) {
  return candidates<YSnapPair>(order, excluding);
}

template <class Pair>
void beginSnapDrag(SnapAxisState<Pair>& state, std::vector<Pair> pairs, double center, double size,
                   const std::function<double(const decltype(Pair::guide)&)>& position) {
  state.snapped.reset();
  state.blocked.clear();
  state.candidates = std::move(pairs);
  // The reach is inclusive, matching the catch test in snapDragStep: a pair exactly 8 away is
  // blocked here, since it would otherwise catch on the first step.
  for (const auto& pair : state.candidates)
    if (std::abs(center + offsetOf(pair.anchor, size) - position(pair.guide)) <= kTextSnapTolerance)
      state.blocked.insert(pair);
}

template <class Pair>
std::set<Pair> crossedBlockedPairs(
    const std::set<Pair>& blocked, double from, double to, double size,
    const std::function<double(const decltype(Pair::guide)&)>& position) {
  std::set<Pair> crossed;
  for (const auto& pair : blocked) {
    const double g = position(pair.guide), offset = offsetOf(pair.anchor, size);
    // Signed distances of the anchor from the guide before and after the step. With the guide at
    // 100, going from 97 to 103 gives -3 and 3, a crossing; starting or ending exactly on it gives
    // 0, and the pair stays blocked.
    const double c = from + offset - g, p = to + offset - g;
    if ((c > 0 && p < 0) || (c < 0 && p > 0)) crossed.insert(pair);
  }
  return crossed;
}

template <class Pair>
SnapAxisStep<Pair> snapDragStep(
    SnapAxisState<Pair>& state, double center, double proposed, double size,
    const std::function<double(const decltype(Pair::guide)&)>& position) {
  // The crossed pairs come back as a separate set, so erasing from blocked does not disturb this
  // loop.
  for (const auto& pair : crossedBlockedPairs(state.blocked, center, proposed, size, position))
    state.blocked.erase(pair);
  SnapAxisStep<Pair> step{proposed, std::nullopt, false};
  if (state.snapped) {
    const Pair held = *state.snapped;
    const double offset = offsetOf(held.anchor, size), g = position(held.guide);
    if (std::abs(proposed + offset - g) > kTextUnsnapDistance) {
      state.snapped.reset();
      // Letting go happens beyond 3 but catching reaches to 8, so without this block the search
      // below would catch the same pair again at once. With a centre guide at 200, a proposal of
      // 194 is caught, 202 is held at 200, and 204 lets go.
      state.blocked.insert(held);
    } else {
      step.center = g - offset;
      step.shownGuide = held.guide;
      return step;
    }
  }
  std::optional<Pair> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& pair : state.candidates) {
    if (state.blocked.contains(pair)) continue;
    const double d = std::abs(proposed + offsetOf(pair.anchor, size) - position(pair.guide));
    if (d > kTextSnapTolerance) continue;
    // best is set before it can be read here, as the first pair in reach beats infinity. For a
    // layer 360 wide with guides at 20, 200 and 380, a centre of 203 is 3 from all three;
    // priorities 0, 4 and 8 pick the low inset. On equal priority the earlier candidate stays.
    if (d < bestDistance || (d == bestDistance && priorityOf(pair) < priorityOf(*best))) {
      best = pair;
      bestDistance = d;
    }
  }
  if (!best) return step;
  state.snapped = best;
  step.center = position(best->guide) - offsetOf(best->anchor, size);
  step.shownGuide = best->guide;
  step.caught = true;
  return step;
}

// The header just declares these templates, so other source files link against the instantiations
// made here. A further pair type needs its own line below.
#define MIRVOK_SNAP_AXIS(Pair)                                                                   \
  template void beginSnapDrag<Pair>(SnapAxisState<Pair>&, std::vector<Pair>, double, double,     \
                                    const std::function<double(const decltype(Pair::guide)&)>&); \
  template SnapAxisStep<Pair> snapDragStep<Pair>(                                                \
      SnapAxisState<Pair>&, double, double, double,                                              \
      const std::function<double(const decltype(Pair::guide)&)>&);                               \
  template std::set<Pair> crossedBlockedPairs<Pair>(                                             \
      const std::set<Pair>&, double, double, double,                                             \
      const std::function<double(const decltype(Pair::guide)&)>&);
MIRVOK_SNAP_AXIS(XSnapPair)
MIRVOK_SNAP_AXIS(YSnapPair)
#undef MIRVOK_SNAP_AXIS

cg::Point clampedTextLayerCenter(cg::Point center, cg::Size frame, cg::Size canvas) {
  // A layer 100 wide on a canvas of 400 may have its centre from -40 to 440; at -40 it spans -90
  // to 10, so a strip of 10 stays on the canvas.
  const double w = std::max(frame.width, 1.0), h = std::max(frame.height, 1.0);
  return {
      std::min(std::max(center.x, -kTextLayerOverhang * w), canvas.width + kTextLayerOverhang * w),
      std::min(std::max(center.y, -kTextLayerOverhang * h),
               canvas.height + kTextLayerOverhang * h)};
}

double rotationTargetAngle(RotationSnapTarget target) {
  switch (target) {
    case RotationSnapTarget::zero:
      return 0;
    case RotationSnapTarget::ninety:
      return M_PI / 2;
    case RotationSnapTarget::oneEighty:
      return M_PI;
    case RotationSnapTarget::minusNinety:
      return -M_PI / 2;
  }
  return 0;
}

double wrapAngle(double angle) {
  // fmod keeps the sign and stays within one full turn, so a single correction is enough: 270
  // degrees becomes -90. Both pi and -pi are left as they are.
  double a = std::fmod(angle, 2 * M_PI);
  if (a > M_PI) a -= 2 * M_PI;
  if (a < -M_PI) a += 2 * M_PI;
  return a;
}

bool angleCrosses(double a, double b, double t) {
  // Working with offsets from t handles the seam: from 175 to -175 degrees about 180, the offsets
  // are -5 and 5.
  const double from = wrapAngle(a - t), to = wrapAngle(b - t);
  return (from > 0 && to < 0) || (from < 0 && to > 0);
}

namespace {
constexpr RotationSnapTarget kTargets[] = {RotationSnapTarget::zero, RotationSnapTarget::ninety,
                                           RotationSnapTarget::oneEighty,
                                           RotationSnapTarget::minusNinety};

double distanceTo(RotationSnapTarget t, double r) {
  // Wrapping the difference puts -178 degrees 2 away from the 180 target, not 358.
  return std::abs(wrapAngle(rotationTargetAngle(t) - r));
}
}  // namespace

std::set<RotationSnapTarget> crossedRotationTargets(const std::set<RotationSnapTarget>& blocked,
                                                    double from, double to) {
  std::set<RotationSnapTarget> crossed;
  for (auto t : blocked)
    if (angleCrosses(from, to, rotationTargetAngle(t))) crossed.insert(t);
  return crossed;
}

std::optional<RotationSnapTarget> bestRotationTarget(const std::set<RotationSnapTarget>& excluding,
                                                     double angle) {
  std::optional<RotationSnapTarget> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (auto t : kTargets) {
    if (excluding.contains(t)) continue;
    const double d = distanceTo(t, angle);
    // Targets are 90 degrees apart and the reach is 5, so at most one can qualify; if that one is
    // excluded, the result is empty.
    if (d <= kRotationSnapToleranceDegrees * kDegree && d < bestDistance) {
      best = t;
      bestDistance = d;
    }
  }
  return best;
}

RotationGuide rotationGuide(RotationSnapTarget target) {
  return target == RotationSnapTarget::zero || target == RotationSnapTarget::oneEighty
             ? RotationGuide::horizontalCenter
             : RotationGuide::verticalCenter;
}

void beginRotationSnap(RotationSnapState& state, double rotation) {
  state.snapped.reset();
  state.blocked.clear();
  const double g = wrapAngle(rotation);
  // A layer that starts at 3 degrees has zero blocked, so it can be turned slightly without being
  // pulled straight.
  for (auto t : kTargets)
    if (distanceTo(t, g) <= kRotationSnapToleranceDegrees * kDegree) state.blocked.insert(t);
}

RotationSnapStep rotationSnapStep(RotationSnapState& state, double current, double proposed) {
  for (auto t : crossedRotationTargets(state.blocked, current, proposed)) state.blocked.erase(t);
  RotationSnapStep step{proposed, std::nullopt, false};
  if (state.snapped) {
    const RotationSnapTarget held = *state.snapped;
    if (distanceTo(held, proposed) > kRotationUnsnapDegrees * kDegree) {
      state.snapped.reset();
      // Release is beyond 2 degrees and catching reaches to 5, so the block stops an immediate new
      // catch: held at 90, a proposal of 93 goes through as 93.
      state.blocked.insert(held);
    } else {
      step.rotation = rotationTargetAngle(held);
      step.shownGuide = rotationGuide(held);
      return step;
    }
  }
  if (auto best = bestRotationTarget(state.blocked, proposed)) {
    state.snapped = best;
    // The result is the target's own angle, so a proposal of 364 degrees comes back as 0, whereas
    // an uncaught proposal is returned unwrapped.
    step.rotation = rotationTargetAngle(*best);
    step.shownGuide = rotationGuide(*best);
    step.caught = true;
  }
  return step;
}

}  // namespace mirvok::editor
