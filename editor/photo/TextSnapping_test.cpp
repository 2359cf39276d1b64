/*
 * Checks the snapping of a dragged or turned text layer: where guides lie, which guide and anchor
 * pairs compete, and how a snap is caught, held, released and blocked. The position tests run on a
 * 200 by 100 canvas, with Drag feeding each step's resulting centre into the next, as a step needs
 * both the current and the proposed centre. A begin call has to come before the steps, since it
 * sets the blocked pairs or targets from the starting position. The rotation tests go through the
 * same cycle in radians, where the seam at 180 degrees needs wrapping.
 */
#include "editor/photo/TextSnapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace mirvok::editor {
namespace {

constexpr double kDeg = M_PI / 180;
const cg::Rect kCanvas(0, 0, 200, 100);

// The number goes into the last byte, so different values of n give different ids and a test can
// name a layer by a small number.
fnd::UUID uuid(uint8_t n) {
  std::array<uint8_t, 16> bytes{};
  bytes[15] = n;
  return fnd::UUID(bytes);
}

// Positions of X guides over kCanvas with the given other-layer frames.
std::function<double(const XGuide&)> xPositions(std::map<fnd::UUID, cg::Rect> frames = {}) {
  // The map is captured by value because the returned function outlives the parameter. An id that
  // is not in the map answers nullopt, which stands for a layer that has gone.
  return [frames](const XGuide& g) {
    return guidePosition(g, kCanvas, [&](const fnd::UUID& id) -> std::optional<cg::Rect> {
      auto it = frames.find(id);
      if (it == frames.end()) return std::nullopt;
      return it->second;
    });
  };
}

XSnapPair fixedX(XGuide::Kind kind, XAnchor anchor) { return {{kind}, anchor}; }

// The expected insets are 5 percent of the canvas side: 10 and 190 on a width of 200, 5 and 95 on
// a height of 100. The other layer starts at 40 and is 30 wide, so its edges are at 40 and 70 and
// its centre at 55.
TEST(TextSnapping, GuidePositionsOnTheCanvasAndOtherLayers) {
  const auto other = uuid(1), gone = uuid(2);
  const auto x = xPositions({{other, cg::Rect(40, 10, 30, 20)}});
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::leftInset}), 10);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::center}), 100);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::rightInset}), 190);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::layerCenter, other}), 55);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::layerLeftEdge, other}), 40);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::layerRightEdge, other}), 70);
  EXPECT_DOUBLE_EQ(x({XGuide::Kind::layerCenter, gone}), 0);  // a view that went sits at 0
  // Inset guides depend on the canvas alone, so a default-constructed lookup is enough here.
  const auto noFrames = LayerFrameLookup{};
  EXPECT_DOUBLE_EQ(guidePosition(YGuide{YGuide::Kind::topInset}, kCanvas, noFrames), 5);
  EXPECT_DOUBLE_EQ(guidePosition(YGuide{YGuide::Kind::bottomInset}, kCanvas, noFrames), 95);
}

// With no dragged layer given, the other layers add no pairs and the 5 canvas pairs remain. When a
// is dragged, c and b add 3 each, 5 + 2 * 3 = 11, in the order the layers were passed: c fills 5
// to 7 and b starts at 8.
TEST(TextSnapping, CandidatesInGuideAndLayerOrderWithoutTheDraggedLayer) {
  const auto a = uuid(1), b = uuid(2), c = uuid(3);
  const auto none = xSnapCandidates({a, b}, std::nullopt);
  ASSERT_EQ(none.size(), 5u);  // two anchors per inset, one at the centre
  EXPECT_EQ(none[0], fixedX(XGuide::Kind::leftInset, XAnchor::leftEdge));
  EXPECT_EQ(none[1], fixedX(XGuide::Kind::leftInset, XAnchor::rightEdge));
  EXPECT_EQ(none[2], fixedX(XGuide::Kind::center, XAnchor::center));
  const auto pairs = xSnapCandidates({c, a, b}, a);
  ASSERT_EQ(pairs.size(), 11u);
  EXPECT_EQ(pairs[5], (XSnapPair{{XGuide::Kind::layerCenter, c}, XAnchor::center}));
  EXPECT_EQ(pairs[6], (XSnapPair{{XGuide::Kind::layerLeftEdge, c}, XAnchor::leftEdge}));
  EXPECT_EQ(pairs[7], (XSnapPair{{XGuide::Kind::layerRightEdge, c}, XAnchor::rightEdge}));
  EXPECT_EQ(pairs[8].guide.layer, b);
  const auto ys = ySnapCandidates({a}, b);
  EXPECT_EQ(ys.back(), (YSnapPair{{YGuide::Kind::layerBottomEdge, a}, YAnchor::bottomEdge}));
}

// The expected values fit three numbers per guide kind plus 0, 1 or 2 for the left, centre or
// right anchor: a right layer edge with the right anchor is 5 * 3 + 2 = 17. The lower value wins a
// tie, so changing these numbers changes which guide catches.
TEST(TextSnapping, PriorityOrdersGuideKindsThenAnchors) {
  const auto id = uuid(1);
  struct Case {
    XSnapPair pair;
    int priority;
  } cases[] = {
      {fixedX(XGuide::Kind::leftInset, XAnchor::leftEdge), 0},
      {fixedX(XGuide::Kind::leftInset, XAnchor::rightEdge), 2},
      {fixedX(XGuide::Kind::center, XAnchor::center), 4},
      {fixedX(XGuide::Kind::rightInset, XAnchor::leftEdge), 6},
      {{{XGuide::Kind::layerCenter, id}, XAnchor::center}, 10},
      {{{XGuide::Kind::layerLeftEdge, id}, XAnchor::leftEdge}, 12},
      {{{XGuide::Kind::layerRightEdge, id}, XAnchor::rightEdge}, 17},
  };
  for (const auto& c : cases) EXPECT_EQ(snapPriority(c.pair), c.priority);
  EXPECT_EQ(snapPriority(YSnapPair{{YGuide::Kind::bottomInset}, YAnchor::bottomEdge}), 8);
}

// A layer 20 wide dragged along x over kCanvas, one guide at a time.
struct Drag {
  XSnapState state;
  std::function<double(const XGuide&)> position = xPositions();
  double center = 0;
  double width = 20;
  // The starting centre decides what is pre-blocked. A second begin on the same Drag hands over
  // the used state, which beginSnapDrag has to reset.
  void begin(double at, std::vector<XSnapPair> pairs) {
    center = at;
    beginSnapDrag(state, std::move(pairs), center, width, position);
  }
  // Keeps the returned centre, not the proposed one: after a catch at 100 the next step is
  // measured from 100.
  SnapAxisStep<XSnapPair> to(double proposed) {
    auto step = snapDragStep(state, center, proposed, width, position);
    center = step.center;
    return step;
  }
};

// A catch reaches 8 to either side, limit included, so 108 is caught and 108.01 is not. Each case
// starts a fresh Drag at 150, too far away for the guide to be pre-blocked.
TEST(TextSnapping, CatchDistanceAtAndJustPastItsLimit) {
  const auto centre = fixedX(XGuide::Kind::center, XAnchor::center);
  struct Case {
    double proposed;
    bool caught;
  } cases[] = {{108, true}, {92, true}, {108.01, false}, {91.99, false}, {100, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    Drag drag;
    drag.begin(150, {centre});
    const auto step = drag.to(c.proposed);
    EXPECT_EQ(step.caught, c.caught);
    EXPECT_DOUBLE_EQ(step.center, c.caught ? 100 : c.proposed);
    EXPECT_EQ(step.shownGuide.has_value(), c.caught);
  }
}

// The release distance of 3 is measured from the held centre and is smaller than the catch
// distance of 8. A layer let go at 103.01 is therefore still within reach, and without the block
// the next small move would catch it again.
TEST(TextSnapping, ReleasePullAndNoCatchUntilTheAnchorCrossed) {
  const auto centre = fixedX(XGuide::Kind::center, XAnchor::center);
  Drag drag;
  drag.begin(150, {centre});
  ASSERT_TRUE(drag.to(104).caught);
  // Held: a step of exactly 3 stays on the guide.
  auto held = drag.to(103);
  EXPECT_DOUBLE_EQ(held.center, 100);
  EXPECT_FALSE(held.caught);
  ASSERT_TRUE(held.shownGuide);
  // More than 3 lets go, and the guide is blocked.
  auto released = drag.to(103.01);
  EXPECT_DOUBLE_EQ(released.center, 103.01);
  EXPECT_FALSE(released.shownGuide);
  EXPECT_TRUE(drag.state.blocked.contains(centre));
  // Back within reach on the same side: still blocked.
  EXPECT_FALSE(drag.to(101).caught);
  // Landing exactly on the guide is no crossing.
  EXPECT_TRUE(crossedBlockedPairs(drag.state.blocked, 101, 100, drag.width, drag.position).empty());
  // Crossing to the other side releases the block and catches at once.
  auto crossed = drag.to(97);
  // The move from 101 to 97 passes 100, and 97 is 3 from the guide, within the catch distance.
  EXPECT_TRUE(crossed.caught);
  EXPECT_DOUBLE_EQ(crossed.center, 100);
}

// Without the pre-block, a layer that starts on a guide would be pulled back by its first small
// move. Both 105 and 102 are within 8 of the guide but on one side of it, so the block stays.
TEST(TextSnapping, ALayerRestingOnAGuideIsPreBlockedUntilItCrossesIt) {
  const auto centre = fixedX(XGuide::Kind::center, XAnchor::center);
  Drag drag;
  drag.begin(100, {centre});
  EXPECT_TRUE(drag.state.blocked.contains(centre));
  EXPECT_FALSE(drag.to(105).caught);
  EXPECT_FALSE(drag.to(102).caught);
  EXPECT_TRUE(drag.to(99).caught);  // crossed on the way from 102 to 99
  // A new drag starts clean: no snap, only the pre-block.
  drag.begin(130, {centre});
  // The last step had caught the guide, so this also shows that begin clears the held snap. At 130
  // the guide is 30 away and is not pre-blocked.
  EXPECT_FALSE(drag.state.snapped);
  EXPECT_TRUE(drag.state.blocked.empty());
}

TEST(TextSnapping, EqualDistancesGoToTheLowerPriorityThenTheEarlierPair) {
  const auto other = uuid(7), second = uuid(8);
  // The other layers' centres are both at x 100, on the canvas centre.
  Drag drag;
  drag.position = xPositions({{other, cg::Rect(90, 0, 20, 10)}, {second, cg::Rect(95, 0, 10, 10)}});
  const auto layerCentre = XSnapPair{{XGuide::Kind::layerCenter, other}, XAnchor::center};
  const auto secondCentre = XSnapPair{{XGuide::Kind::layerCenter, second}, XAnchor::center};
  const auto canvasCentre = fixedX(XGuide::Kind::center, XAnchor::center);
  // The canvas pair is listed second, so it wins by its priority, 4 against 10, and not by its
  // place.
  drag.begin(150, {layerCentre, canvasCentre});
  drag.to(104);
  EXPECT_EQ(drag.state.snapped, canvasCentre);  // a canvas guide beats a layer guide
  // The pair listed first has the larger id, so the result shows that list order decides and not
  // id order.
  drag.begin(150, {secondCentre, layerCentre});
  drag.to(104);
  EXPECT_EQ(drag.state.snapped, secondCentre);  // equal priority: the earlier pair
  // The left inset (x 10) with the left edge against the centre with the centre, both 4 away:
  // a layer 180 wide centred at 104 has its left edge at 14.
  Drag wide;
  wide.width = 180;
  const auto leftInset = fixedX(XGuide::Kind::leftInset, XAnchor::leftEdge);
  wide.begin(150, {canvasCentre, leftInset});
  wide.to(104);
  // Priority 0 of the inset pair beats 4 of the centre pair. The snapped centre is the guide plus
  // half the width, 10 + 90 = 100.
  EXPECT_EQ(wide.state.snapped, leftInset);
  EXPECT_DOUBLE_EQ(wide.center, 100);
  // The nearer pair wins whatever its priority.
  drag.position = xPositions({{other, cg::Rect(93, 0, 20, 10)}});
  drag.begin(150, {canvasCentre, layerCentre});
  drag.to(105);
  EXPECT_EQ(drag.state.snapped, layerCentre);
}

TEST(TextSnapping, EdgeAnchorsSnapTheLayerSideOntoTheGuide) {
  Drag drag;
  const auto rightInsetRight = fixedX(XGuide::Kind::rightInset, XAnchor::rightEdge);
  drag.begin(100, {rightInsetRight});
  const auto step = drag.to(176);  // right edge at 186, 4 from 190
  EXPECT_TRUE(step.caught);
  // The right edge lands on 190, so the centre is half the width to its left: 190 - 10.
  EXPECT_DOUBLE_EQ(step.center, 180);
}

// A layer of 20 by 10 may go 0.4 * 20 = 8 past the sides and 0.4 * 10 = 4 past the top and bottom,
// so x runs from -8 to 208 and y from -4 to 104. A centre on the limit or inside it is left
// unchanged.
TEST(TextSnapping, TheClampKeepsTheCentreWithinFortyPercentBeyondTheEdges) {
  struct Case {
    cg::Point proposed, expected;
  } cases[] = {{{-100, 50}, {-8, 50}}, {{500, 50}, {208, 50}}, {{50, -100}, {50, -4}},
               {{50, 500}, {50, 104}}, {{-8, 104}, {-8, 104}}, {{30, 40}, {30, 40}}};
  for (const auto& c : cases) {
    const auto p = clampedTextLayerCenter(c.proposed, {20, 10}, kCanvas.size);
    EXPECT_DOUBLE_EQ(p.x, c.expected.x);
    EXPECT_DOUBLE_EQ(p.y, c.expected.y);
  }
}

TEST(TextSnapping, WrapAndCrossingAcrossTheSeam) {
  EXPECT_NEAR(wrapAngle(3 * M_PI / 2), -M_PI / 2, 1e-12);
  EXPECT_NEAR(wrapAngle(-3 * M_PI / 2), M_PI / 2, 1e-12);
  EXPECT_NEAR(wrapAngle(725 * kDeg), 5 * kDeg, 1e-12);
  EXPECT_TRUE(angleCrosses(-1 * kDeg, 1 * kDeg, 0));
  EXPECT_FALSE(angleCrosses(0, 1 * kDeg, 0));  // starting on the target is no crossing
  // From 179 to -179 is a turn of 2 degrees through 180, not one of 358 degrees back through 0.
  EXPECT_TRUE(angleCrosses(179 * kDeg, -179 * kDeg, M_PI));
  EXPECT_TRUE(angleCrosses(-179 * kDeg, 179 * kDeg, M_PI));
  EXPECT_FALSE(angleCrosses(10 * kDeg, 80 * kDeg, M_PI / 2));
  const std::set<RotationSnapTarget> blocked{RotationSnapTarget::oneEighty,
                                             RotationSnapTarget::ninety};
  // 182 degrees wraps to -178, so this step also crosses the seam. It does not pass 90, which
  // therefore stays out of the result.
  EXPECT_EQ(crossedRotationTargets(blocked, 178 * kDeg, 182 * kDeg),
            std::set{RotationSnapTarget::oneEighty});
}

// Distance is taken on the wrapped angle: 363 counts as 3, and -178 is 2 away from 180. An angle
// of 175 is right on the limit of 5 and still catches.
TEST(TextSnapping, RotationTargetsCatchWithinFiveDegrees) {
  struct Case {
    double degrees;
    std::optional<RotationSnapTarget> target;
  } cases[] = {{3, RotationSnapTarget::zero},
               {-4.9, RotationSnapTarget::zero},
               {5.01, std::nullopt},
               {175, RotationSnapTarget::oneEighty},
               {-178, RotationSnapTarget::oneEighty},
               {-93, RotationSnapTarget::minusNinety},
               {87, RotationSnapTarget::ninety},
               {363, RotationSnapTarget::zero},
               {45, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(bestRotationTarget({}, c.degrees * kDeg), c.target);
  }
  // A blocked target is passed over even when it is within reach, and no other target is near 3
  // degrees.
  EXPECT_EQ(bestRotationTarget({RotationSnapTarget::zero}, 3 * kDeg), std::nullopt);
}

// Turning catches within 5 degrees but holds for only 2, so an angle released at 92.1 is still
// within catching reach. The block is what keeps the following step to 91 free.
TEST(TextSnapping, RotationCatchHoldReleaseAndTheGuideShown) {
  RotationSnapState state;
  beginRotationSnap(state, 80 * kDeg);
  EXPECT_TRUE(state.blocked.empty());
  double r = 80 * kDeg;
  auto step = rotationSnapStep(state, r, 84 * kDeg);
  EXPECT_FALSE(step.caught);
  r = step.rotation;
  step = rotationSnapStep(state, r, 85.5 * kDeg);
  EXPECT_TRUE(step.caught);
  EXPECT_DOUBLE_EQ(step.rotation, M_PI / 2);
  EXPECT_EQ(step.shownGuide, RotationGuide::verticalCenter);
  r = step.rotation;
  step = rotationSnapStep(state, r, 91.9 * kDeg);  // within 2 degrees holds
  EXPECT_DOUBLE_EQ(step.rotation, M_PI / 2);
  EXPECT_FALSE(step.caught);
  // r is still 90 degrees, the angle a held step returns, so the 2.1 degrees are measured from the
  // target.
  step = rotationSnapStep(state, r, 92.1 * kDeg);  // beyond lets go and blocks
  EXPECT_DOUBLE_EQ(step.rotation, 92.1 * kDeg);
  EXPECT_FALSE(step.shownGuide);
  EXPECT_TRUE(state.blocked.contains(RotationSnapTarget::ninety));
  r = step.rotation;
  step = rotationSnapStep(state, r, 91 * kDeg);
  EXPECT_FALSE(step.caught);  // not before crossing 90
  r = step.rotation;
  step = rotationSnapStep(state, r, 89 * kDeg);
  EXPECT_TRUE(step.caught);
  // Zero and 180 show the horizontal centre line.
  EXPECT_EQ(rotationGuide(RotationSnapTarget::zero), RotationGuide::horizontalCenter);
  EXPECT_EQ(rotationGuide(RotationSnapTarget::oneEighty), RotationGuide::horizontalCenter);
  EXPECT_EQ(rotationGuide(RotationSnapTarget::minusNinety), RotationGuide::verticalCenter);
}

// Two degrees is within the catch distance of zero, so zero starts blocked. The step from 2 to 1
// stays on one side and keeps the block, while the step from 1 to -1 passes the target.
TEST(TextSnapping, ATurnStartingNearATargetIsPreBlockedIncludingAcrossTheSeam) {
  RotationSnapState state;
  beginRotationSnap(state, 2 * kDeg);
  EXPECT_EQ(state.blocked, std::set{RotationSnapTarget::zero});
  auto step = rotationSnapStep(state, 2 * kDeg, 1 * kDeg);
  EXPECT_FALSE(step.caught);
  step = rotationSnapStep(state, 1 * kDeg, -1 * kDeg);
  EXPECT_TRUE(step.caught);  // passed 0
  // At 178 degrees, 180 is blocked until the turn passes through -180.
  beginRotationSnap(state, 178 * kDeg);
  EXPECT_EQ(state.blocked, std::set{RotationSnapTarget::oneEighty});
  EXPECT_FALSE(rotationSnapStep(state, 178 * kDeg, 179 * kDeg).caught);
  EXPECT_TRUE(rotationSnapStep(state, 179 * kDeg, 181 * kDeg).caught);
  // A rotation of several turns is measured by its wrapped angle.
  beginRotationSnap(state, (720 + 1) * kDeg);
  // 721 degrees wraps to 1, near zero. The exact set also shows that no block is left over from
  // the turn before.
  EXPECT_EQ(state.blocked, std::set{RotationSnapTarget::zero});
}

}  // namespace
}  // namespace mirvok::editor
