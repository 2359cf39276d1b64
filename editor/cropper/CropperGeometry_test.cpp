/*
 * Pins down the crop geometry with tables of inputs and expected results, calling the free
 * functions directly on plain values, with no view or controller involved. The table tests loop
 * over their rows and label each one with SCOPED_TRACE, so a failure tells which case broke. Rows
 * share no state, so one can be added or moved without touching the others.
 */
#include "editor/cropper/CropperGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirvok {
namespace {

// Origin and size are compared one number at a time within a tolerance, because computed boxes
// need not be equal bit for bit.
void expectRect(const cg::Rect& actual, const cg::Rect& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// An angle within about one degree of a quarter turn is pulled onto it: 0.017 past pi / 2 snaps, 5
// degrees does not. Negative input is brought into the range from 0 to 2 * pi, so -0.5 degrees
// lies just under a full turn and gives 2 * pi, not 0. The half turn differs from the rest: pi
// gives 0.001 less than pi.
TEST(CropperGeometry, SnappedAngles) {
  const double pi = M_PI, deg = pi / 180;
  const struct {
    double in, out;
  } cases[] = {
      {0.5 * deg, 0},
      {-0.5 * deg, 2 * pi},
      {pi / 2 + 0.017, pi / 2},
      {pi, 3.1405926535897932},
      {3 * pi / 2 - 0.01, 3 * pi / 2},
      {2 * pi, 2 * pi},
      {5 * deg, 5 * deg},
      {-pi / 2, 3 * pi / 2},
      {2 * pi + pi / 2, pi / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(snappedAngle(c.in), c.out, 1e-12);
  }
  EXPECT_DOUBLE_EQ(wrappedAngle(2 * M_PI), 2 * M_PI);  // the upper end is kept
  EXPECT_DOUBLE_EQ(wrappedAngle(-2 * M_PI), 0);
  // A NaN angle becomes 0 instead of spreading through later sums.
  EXPECT_EQ(wrappedAngle(NAN), 0);
  // Doubles near 1e9 lie about 1e-7 apart, so the tolerance is wider here.
  EXPECT_NEAR(wrappedAngle(1e9), std::fmod(1e9, 2 * M_PI), 1e-6);
}

TEST(CropperGeometry, TouchBandAndEdges) {
  // The box spans x 100 to 300 and y 100 to 400.
  const cg::Rect box{100, 100, 200, 300};
  const struct {
    const char* name;
    cg::Point p;
    bool starts;
    CropBoxEdge edge;
  } cases[] = {
      {"10 inside the left edge", {110, 250}, true, CropBoxEdge::left},
      {"30 inside", {130, 250}, false, CropBoxEdge::left},
      {"10 outside the top", {200, 90}, true, CropBoxEdge::top},
      {"30 outside", {200, 70}, false, CropBoxEdge::none},
      {"near the top-left corner", {105, 110}, true, CropBoxEdge::topLeft},
      {"near the top-right corner", {295, 105}, true, CropBoxEdge::topRight},
      {"near the bottom-left corner", {95, 395}, true, CropBoxEdge::bottomLeft},
      {"near the bottom-right corner", {310, 410}, true, CropBoxEdge::bottomRight},
      {"bottom edge", {200, 405}, true, CropBoxEdge::bottom},
      {"right edge", {290, 250}, true, CropBoxEdge::right},
      {"centre", {200, 250}, false, CropBoxEdge::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(touchStartsCropBoxDrag(c.p, box), c.starts);
    // The edge is compared only where a drag starts or where no edge is expected, so the row 30
    // inside the left edge checks just the refusal.
    if (c.starts || c.edge == CropBoxEdge::none) {
      EXPECT_EQ(edgeAtPoint(c.p, box), c.edge);
    }
  }
}

// The region spans x 20 to 370 and y 111 to 646. A free edge stops at the region or 20 short of
// the opposite side: the left edge, pulled by 400, halts at 200 because the right side is at 220.
// A locked 1:1 corner moved by 40 and 20 grows both sides by 30. A locked top edge lowered by 30
// leaves a height of 270 and a width of 0.75 * 270 = 202.5, taking 11.25 off each side, so x goes
// from 50 to 61.25.
TEST(CropperGeometry, Drags) {
  const cg::Rect region{20, 111, 350, 535};
  const cg::Rect box{20, 200, 200, 200};
  const struct {
    const char* name;
    CropBoxEdge edge;
    bool locked;
    double ratio;
    cg::Rect begin;
    cg::Point from;
    cg::Vector move;
    cg::Rect expected;
  } cases[] = {
      {"left edge stops 20 short of the right",
       CropBoxEdge::left,
       false,
       1,
       box,
       {20, 300},
       {400, 0},
       {200, 200, 20, 200}},
      {"left of the region",
       CropBoxEdge::left,
       false,
       1,
       {60, 200, 200, 200},
       {60, 300},
       {-100, 0},
       {20, 200, 240, 200}},
      {"free bottom-right",
       CropBoxEdge::bottomRight,
       false,
       1,
       box,
       {220, 400},
       {40, 20},
       {20, 200, 240, 220}},
      {"locked 1:1 bottom-right grows both",
       CropBoxEdge::bottomRight,
       true,
       1,
       box,
       {220, 400},
       {40, 20},
       {20, 200, 230, 230}},
      {"locked top edge up changes nothing",
       CropBoxEdge::top,
       true,
       0.75,
       {50, 200, 225, 300},
       {160, 200},
       {0, -40},
       {50, 200, 225, 300}},
      {"locked top edge down 30",
       CropBoxEdge::top,
       true,
       0.75,
       {50, 200, 225, 300},
       {160, 200},
       {0, 30},
       {61.25, 230, 202.5, 270}},
      {"no part: the box stays", CropBoxEdge::none, false, 1, box, {120, 300}, {50, 50}, box},
      {"free top to the minimum",
       CropBoxEdge::top,
       false,
       1,
       box,
       {120, 200},
       {0, 500},
       {20, 380, 200, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CropBoxDrag drag{c.begin, c.from, c.edge, region, c.locked, c.ratio};
    const cg::Point p{drag.beginPoint.x + c.move.dx, drag.beginPoint.y + c.move.dy};
    expectRect(draggedCropBox(drag, p, c.begin), c.expected);
  }
}

// A box is cut at the region's border, not shifted: x from -10 to 90 becomes 20 to 90, so the
// width drops from 100 to 70. Sides under 20 grow to 20, and a zero or NaN size gives the
// fallback.
TEST(CropperGeometry, ClampedCropBoxFrames) {
  const cg::Rect region{20, 111, 350, 535}, fallback{1, 2, 3, 4};
  const struct {
    const char* name;
    cg::Rect in, out;
  } cases[] = {
      {"inside", {40, 200, 100, 100}, {40, 200, 100, 100}},
      {"zero width", {40, 200, 0, 100}, fallback},
      {"NaN height", {40, 200, 100, NAN}, fallback},
      {"30 left of the region", {-10, 200, 100, 100}, {20, 200, 70, 100}},
      {"past the right", {300, 200, 100, 100}, {300, 200, 70, 100}},
      {"tiny", {40, 200, 5, 5}, {40, 200, 20, 20}},
      {"larger than the region", {0, 0, 1000, 1000}, {20, 111, 350, 535}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRect(clampedCropBoxFrame(c.in, region, fallback), c.out);
  }
}

// The largest offset on an axis is content minus bounds, here 400 - 200 = 200.
TEST(CropperGeometry, ClampedContentOffsets) {
  EXPECT_EQ(clampedContentOffset({-5, -5}, {400, 400}, {200, 200}), cg::Point(0, 0));
  EXPECT_EQ(clampedContentOffset({250, 300}, {400, 400}, {200, 200}), cg::Point(200, 200));
  EXPECT_EQ(clampedContentOffset({50, 60}, {400, 400}, {200, 200}), cg::Point(50, 60));
}

// Turning keeps the order and the count; the named entries stay as they are and the numeric ones
// come out wide.
TEST(CropperGeometry, RatioLists) {
  const auto vertical = verticalAspectRatios();
  ASSERT_EQ(vertical.size(), 7u);
  std::vector<std::string> texts;
  for (const auto& r : turnedAspectRatios(vertical)) texts.push_back(r.description());
  EXPECT_EQ(texts, (std::vector<std::string>{"ORIGINAL", "FREEFORM", "SQUARE", "16:9", "3:2", "4:3",
                                             "5:4"}));
}

TEST(CropperGeometry, ScreenMatchesWithinTheAccuracy) {
  CropperState shown;
  shown.viewFrame = {0, 0, 390, 844};
  shown.cropBoxFrame = {20, 203.5, 350, 350};
  CropperState stored = shown;
  // A shift of 1e-5 still matches and one of 1e-3 does not, so tiny rounding differences do not
  // count as an edit.
  stored.cropBoxFrame.origin.x += 1e-5;
  EXPECT_TRUE(screenShowsState(shown, stored));
  stored.cropBoxFrame.origin.x += 1e-3;
  EXPECT_FALSE(screenShowsState(shown, stored));
  stored = shown;
  stored.photoTranslation = {100, 100};  // not compared
  stored.imageViewBoundsSize = {1, 1};
  EXPECT_TRUE(screenShowsState(shown, stored));
  stored.imageOrientationRawValue = 4;  // exact
  EXPECT_FALSE(screenShowsState(shown, stored));
  stored = shown;
  stored.viewFrame = {0, 0, 844, 390};
  EXPECT_FALSE(screenShowsState(shown, stored));
}

}  // namespace
}  // namespace mirvok
