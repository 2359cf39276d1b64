/*
 * Checks that saved crop geometry survives storage exactly, that malformed data is refused, and
 * that output sizes respect the limits. Most decoding cases start from one full sample state and
 * damage a single member, so a failure points at that member's rule. Size cases start from a
 * default state, setting just the crop box and the picture's bounds. Exact comparison is used for
 * stored values, and tolerant comparison is tested separately at the end.
 */
#include "Model/CropperState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirvok {
namespace {

// Values with long binary expansions, so a lossy number text would show.
CropperState sample() {
  CropperState s;
  s.viewFrame = {0, 0, 390, 844};
  // In binary this sum is slightly more than 0.3, so text cut to fewer digits would read back as
  // another value.
  s.angle = 0.1 + 0.2;
  s.rotationAngle = M_PI / 2;
  s.straightenAngle = -1.0 / 3.0;
  s.flipAngle = 1e-17;
  s.imageOrientationRawValue = 4;
  s.scrollViewTransform = cg::AffineTransform::rotation(0.3);
  s.scrollViewCenter = {195.123456789012345, 400.987654321};
  s.scrollViewBounds = {0, 0, 350.000000000001, 466.6666666666667};
  s.scrollViewContentOffset = {12.5, 1.0 / 7.0};
  s.scrollViewMinimumZoomScale = 0.9999999999999999;
  s.scrollViewMaximumZoomScale = 20;
  s.scrollViewZoomScale = 1.2345678901234567;
  s.cropBoxFrame = {20, 108.33333333333333, 350, 466.6666666666667};
  // The second value is the smallest normal double, which checks that tiny exponents survive.
  s.photoTranslation = {-3.3e-5, 2.2250738585072014e-308};
  s.imageViewTransform = cg::AffineTransform::scale(1.5, 1.5);
  s.imageViewBoundsSize = {350, 466.6666666666667};
  return s;
}

// Compares with exact equality, not with isEqual, since a tolerance would hide lost digits. A
// field added to the state needs a line here, or the round-trip tests will not cover it.
void expectSame(const CropperState& a, const CropperState& b) {
  EXPECT_EQ(a.viewFrame, b.viewFrame);
  EXPECT_EQ(a.angle, b.angle);
  EXPECT_EQ(a.rotationAngle, b.rotationAngle);
  EXPECT_EQ(a.straightenAngle, b.straightenAngle);
  EXPECT_EQ(a.flipAngle, b.flipAngle);
  EXPECT_EQ(a.imageOrientationRawValue, b.imageOrientationRawValue);
  EXPECT_EQ(a.scrollViewTransform, b.scrollViewTransform);
  EXPECT_EQ(a.scrollViewCenter, b.scrollViewCenter);
  EXPECT_EQ(a.scrollViewBounds, b.scrollViewBounds);
  EXPECT_EQ(a.scrollViewContentOffset, b.scrollViewContentOffset);
  EXPECT_EQ(a.scrollViewMinimumZoomScale, b.scrollViewMinimumZoomScale);
  EXPECT_EQ(a.scrollViewMaximumZoomScale, b.scrollViewMaximumZoomScale);
  EXPECT_EQ(a.scrollViewZoomScale, b.scrollViewZoomScale);
  EXPECT_EQ(a.cropBoxFrame, b.cropBoxFrame);
  EXPECT_EQ(a.photoTranslation, b.photoTranslation);
  EXPECT_EQ(a.imageViewTransform, b.imageViewTransform);
  EXPECT_EQ(a.imageViewBoundsSize, b.imageViewBoundsSize);
}

TEST(CropperState, RoundTripKeepsEveryBit) {
  const CropperState s = sample();
  const auto back = CropperState::decode(s.encoded());
  ASSERT_TRUE(back);
  expectSame(s, *back);
}

TEST(CropperState, JSONShape) {
  const fnd::Json j = sample().json();
  // The count catches a field that is added to or dropped from the JSON without this test being
  // revisited.
  EXPECT_EQ(j.size(), 17u);
  EXPECT_EQ(j["viewFrame"], fnd::Json::parse("[[0,0],[390,844]]"));
  EXPECT_TRUE(j["imageOrientationRawValue"].is_number_integer());
  EXPECT_EQ(j["imageViewTransform"], fnd::Json::parse("[1.5,0,0,1.5,0,0]"));
  EXPECT_EQ(j["imageViewBoundsSize"].size(), 2u);
}

TEST(CropperState, WholeNumbersAreWrittenWithoutAFractionAndBothFormsRead) {
  const std::string text = fnd::stringFromData(sample().encoded());
  EXPECT_NE(text.find("\"viewFrame\":[[0,0],[390,844]]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"scrollViewMaximumZoomScale\":20"), std::string::npos) << text;
  // The form with fractions that earlier versions wrote.
  std::string older = text;
  // The 17 is the length of the text being replaced. No other rectangle in the sample has these
  // numbers, so the search lands on viewFrame.
  older.replace(older.find("[[0,0],[390,844]]"), 17, "[[0.0,0.0],[390.0,844.0]]");
  const auto back = CropperState::decode(fnd::dataFromString(older));
  ASSERT_TRUE(back);
  expectSame(sample(), *back);
}

TEST(CropperState, DecodingRules) {
  const struct {
    const char* name;
    // Each change is a lambda without captures, which converts to a plain function pointer and
    // edits the JSON in place.
    void (*change)(fnd::Json&);
    bool decodes;
  } cases[] = {
      {"extra key", [](fnd::Json& j) { j["zoomed"] = true; }, true},
      {"integral float orientation", [](fnd::Json& j) { j["imageOrientationRawValue"] = 3.0; },
       true},
      {"no photoTranslation", [](fnd::Json& j) { j.erase("photoTranslation"); }, false},
      {"text angle", [](fnd::Json& j) { j["angle"] = "0"; }, false},
      {"null angle", [](fnd::Json& j) { j["angle"] = nullptr; }, false},
      {"bool zoom", [](fnd::Json& j) { j["scrollViewZoomScale"] = true; }, false},
      {"three-member point",
       [](fnd::Json& j) {
         // A braced list of plain numbers becomes a JSON array, here one element too long for a
         // point.
         j["scrollViewCenter"] = {1, 2, 3};
       },
       false},
      {"five-member transform",
       [](fnd::Json& j) {
         j["scrollViewTransform"] = {1, 0, 0, 1, 0};
       },
       false},
      {"flat rect",
       [](fnd::Json& j) {
         j["cropBoxFrame"] = {0, 0, 10, 10};
       },
       false},
      {"fractional orientation", [](fnd::Json& j) { j["imageOrientationRawValue"] = 1.5; }, false},
      {"orientation 8", [](fnd::Json& j) { j["imageOrientationRawValue"] = 8; }, false},
      {"orientation -1", [](fnd::Json& j) { j["imageOrientationRawValue"] = -1; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The JSON is rebuilt for every case, so one change cannot leak into the next.
    fnd::Json j = sample().json();
    c.change(j);
    // The two out-of-range orientations are valid integers and get through fromJSON; decode drops
    // them at isUsable. The other refused cases fail earlier, with an exception that decode
    // catches.
    EXPECT_EQ(CropperState::decode(fnd::dataFromString(j.dump())).has_value(), c.decodes);
  }
}

TEST(CropperState, CorruptBytesAreAbsent) {
  // The inputs fail at different stages: "{" is not complete JSON, while "[]" and "null" parse but
  // are not objects. The 1e999 text also lacks the other required keys, so it is refused however
  // its number is read.
  for (const char* text : {"", "{", "[]", "null", "{\"angle\": 1e999}", "\xff\xfe"})
    EXPECT_FALSE(CropperState::decode(fnd::dataFromString(text))) << text;
}

TEST(CropperState, NonFiniteValues) {
  CropperState s = sample();
  s.scrollViewZoomScale = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(s.isUsable());
  // encoded does not consult isUsable, so saving an unusable state throws, whereas decode and
  // croppedPixelSize return nothing.
  EXPECT_THROW(s.encoded(), fnd::JSONError);
  s = sample();
  s.cropBoxFrame.size.width = INFINITY;
  EXPECT_FALSE(s.isUsable());
  EXPECT_FALSE(s.croppedPixelSize({4000, 3000}));
}

// The panorama case shows the cap: its width is held to 51200, and the height follows as 51200 /
// 60 = 853.3, giving 853. In the huge zoom case the uncapped width would be 1.4e18; it is held to
// 12800, and the height becomes 466 / 350 × 12800, rounded to 17042. The turned cases have box
// heights a little short of exact, so flooring would lose a row: 328.8 / 219.375 × 427 is about
// 639.99 and must give 640.
TEST(CropperState, CroppedSizeHeldToLimits) {
  const struct {
    const char* name;
    cg::Size box;
    cg::Size image;
    double boundsWidth;
    cg::Size expected;
  } cases[] = {
      {"same resolution", {350, 200}, {700, 400}, 350, {700, 400}},
      {"panorama", {60000, 1000}, {60000, 1000}, 60000, {51200, 853}},
      {"square", {20000, 20000}, {20000, 20000}, 20000, {12800, 12800}},
      {"tall", {1000, 60000}, {1000, 60000}, 1000, {853, 51200}},
      {"doctored huge zoom", {350, 466}, {4e9, 4e9}, 1e-6, {12800, 17042}},
      // A whole picture turned a quarter keeps every pixel.
      {"600 × 400 turned", {225, 337.5 - 1e-9}, {400, 600}, 225, {400, 600}},
      {"640 × 427 turned", {219.375, 328.8}, {427, 640}, 219.375, {427, 640}},
      {"rounded down at the limit", {1000, 59000}, {1000, 59000}, 1000, {867, 51200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CropperState s;
    s.cropBoxFrame = {0, 0, c.box.width, c.box.height};
    // The bounds height just repeats the width, because the calculation reads the width alone. The
    // image transform stays the identity, so its scale is 1.
    s.imageViewBoundsSize = {c.boundsWidth, c.boundsWidth};
    const auto size = s.croppedPixelSize(c.image);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, c.expected);
  }
  // The width comes out as 350, but the height rounds to 0, so there is no picture to cut.
  CropperState thin;
  thin.cropBoxFrame = {0, 0, 350, 1e-9};
  thin.imageViewBoundsSize = {350, 350};
  EXPECT_FALSE(thin.croppedPixelSize({350, 350}));
}

// The boundary case uses 0.0625, a power of two, so 300.0625 - 300 is exactly the accuracy and
// shows that the bound is inclusive; with 1e-4, rounding could decide the result. A rotation by
// 1e-5 changes b and c by about 1e-5, within 1e-4, while a shift of 1e-3 is outside it.
TEST(CropperState, ComparisonTolerance) {
  const cg::Rect r{10, 20, 300, 400};
  const double acc = 1e-4;
  EXPECT_TRUE(isEqual(r, cg::Rect(10 + 0.5 * acc, 20, 300, 400), acc));
  EXPECT_TRUE(isEqual(r, cg::Rect(10, 20, 300.0625, 400), 0.0625));  // exactly the accuracy
  EXPECT_FALSE(isEqual(r, cg::Rect(10, 20, 300.0625 + 1e-9, 400), 0.0625));
  EXPECT_FALSE(isEqual(r, cg::Rect(10, 20, 300, 400.001), acc));
  EXPECT_FALSE(isEqual(r, cg::Rect(NAN, 20, 300, 400), acc));
  EXPECT_TRUE(isEqual(r, cg::Rect(310, 420, -300, -400), acc));  // standardised
  EXPECT_TRUE(isEqual(cg::AffineTransform::rotation(1e-5), cg::AffineTransform(), acc));
  EXPECT_FALSE(isEqual(cg::AffineTransform::translation(0, 1e-3), cg::AffineTransform(), acc));
}

}  // namespace
}  // namespace mirvok
