/*
 * Checks the text layer rules with fixed numbers, one test for each group of functions. Expected
 * titles and steps are compared exactly, while results that pass through sines, cosines or canvas
 * fractions mostly get a small tolerance. Cases outside the regular range, such as custom presets,
 * negative angles and empty text, sit beside the ordinary ones because the functions give them
 * defined results.
 */
#include "editor/photo/TextLayerRules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/DateFormatter.h"

namespace mirvok::editor {
namespace {

// Lets the cases state angles in degrees while the functions take radians.
constexpr double kDeg = M_PI / 180;

// Eight steps from 0 pass through the seven presets and return to the first, which checks the wrap
// as well as the order of the titles.
TEST(TextLayerRules, PositionSizeAndAlignmentCyclesWithTheirTitles) {
  std::vector<std::string> titles;
  int64_t p = 0;
  for (int i = 0; i < 8; ++i) {
    titles.push_back(textPositionTitle(p));
    p = steppedPositionPreset(p, true);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"CENTER", "TOP L", "TOP R", "BOTTOM L", "BOTTOM R",
                                              "TOP C", "BOTTOM C", "CENTER"}));
  EXPECT_EQ(textPositionTitle(-1), "CUSTOM");
  EXPECT_EQ(textPositionTitle(7), "CUSTOM");
  EXPECT_EQ(steppedPositionPreset(-1, true), 1);   // a custom position steps to TOP L
  EXPECT_EQ(steppedPositionPreset(-1, false), 0);  // and normalises to CENTER
  EXPECT_EQ(steppedPositionPreset(6, true), 0);

  EXPECT_EQ(steppedSizePreset(0, true), 1);
  EXPECT_EQ(steppedSizePreset(2, true), 0);
  EXPECT_EQ(steppedSizePreset(-1, true), 2);  // a pinched size steps to XL
  // Without advancing, a custom size settles on M, the preset from which the step above reached
  // XL.
  EXPECT_EQ(steppedSizePreset(-1, false), 1);
  EXPECT_EQ(textSizeTitle(0, 40), "XS");
  EXPECT_EQ(textSizeTitle(2, 40), "XL");
  EXPECT_EQ(textSizeTitle(-1, 37), "37");

  // Raw values: 0 left, 1 centre, 2 right, 3 justified.
  EXPECT_EQ(cycledTextAlignment(1, true), 0);
  EXPECT_EQ(cycledTextAlignment(0, true), 2);
  EXPECT_EQ(cycledTextAlignment(2, true), 1);
  EXPECT_EQ(cycledTextAlignment(1, false), 2);
  // Justified text is outside the cycle and moves exactly as centered text does: to left going
  // forward, to right going back.
  EXPECT_EQ(cycledTextAlignment(3, true), 0);
  EXPECT_EQ(cycledTextAlignment(3, false), 2);
  EXPECT_EQ(textAlignmentTitle(0), "LEFT");
  EXPECT_EQ(textAlignmentTitle(2), "RIGHT");
  EXPECT_EQ(textAlignmentTitle(4), "CENTER");
}

// The next turn starts from the rounded angle shown in the title. So 269.5 shows as 270 and turns
// to 0, not to 270, and -0.5 rounds away from zero to -1, shows as 359 and also turns to 0.
TEST(TextLayerRules, RotationTitlesAndQuarterTurns) {
  struct Case {
    double degrees;
    std::string title;
    int64_t next;
  } cases[] = {{0, "0\u00B0", 90},    {90, "90\u00B0", 180}, {-90, "270\u00B0", 0},
               {725, "5\u00B0", 90},  {89, "89\u00B0", 90},  {45, "45\u00B0", 90},
               {-30, "330\u00B0", 0}, {350, "350\u00B0", 0}, {269.5, "270\u00B0", 0},
               {-0.5, "359\u00B0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(textRotationTitle(c.degrees * kDeg), c.title);
    // The expected value is 0 and not 360 for a full circle, since results stay below 2 pi.
    EXPECT_NEAR(nextQuarterTurn(c.degrees * kDeg), c.next * kDeg, 1e-12);
  }
}

// The limit is 13 characters: the 13-character title stays whole, while one more character loses
// its last letter to the dots. The accented case has 14 characters in 28 bytes and must be cut
// after byte 26, which a limit counted in bytes would miss.
TEST(TextLayerRules, PanelTitleOfALayerText) {
  struct Case {
    const char* text;
    const char* title;
  } cases[] = {
      {"", "Edit text"},
      {"   \n\t ", "Edit text"},
      {"  hello\nworld  ", "hello world"},
      {"a\u2028b", "a b"},
      {"thirteen char", "thirteen char"},
      {"fourteen chars", "fourteen char..."},
      {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
       "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9..."}};
  for (const auto& c : cases) EXPECT_EQ(textLayerTitle(c.text), c.title) << c.text;
}

TEST(TextLayerRules, FontSizeOfPresetsAndCustomSizes) {
  EXPECT_EQ(textLayerFontSize(30, 1, 1, 5), 30);  // a preset ignores the scale
  // XS divides by 1.5 and XL by 0.6, so the same base of 30 gives 20 and 50.
  EXPECT_EQ(textLayerFontSize(30, 1, 0, 1), 20);
  EXPECT_EQ(textLayerFontSize(30, 1, 2, 1), 50);
  EXPECT_EQ(textLayerFontSize(30, 2, 5, 1), 60);  // presets above 2 count as M
  // A custom size does take the scale: 30 × 1 × 2.3 is 69.
  EXPECT_EQ(textLayerFontSize(30, 1, -1, 2.3), 69);
  EXPECT_EQ(textLayerFontSize(10, 1, -1, 0.05), 1);  // at least 1
  EXPECT_EQ(textLayerFontSize(10, 1, -1, 0.25), 3);  // 2.5 rounds away from zero
}

TEST(TextLayerRules, TypedLineBreaksAsStored) {
  EXPECT_EQ(storedLineBreaks("a\nb\n\nc"), "a\u2028b\n\nc");
  // Three line feeds are read from the left as a pair and a single one, so the separator comes
  // after the pair. Four make two pairs and come back unchanged.
  EXPECT_EQ(storedLineBreaks("a\n\n\nb"), "a\n\n\u2028b");
  EXPECT_EQ(storedLineBreaks("plain"), "plain");
  EXPECT_EQ(storedLineBreaks("\n\n\n\n"), "\n\n\n\n");
}

TEST(TextLayerRules, DateStampInEnglish) {
  const auto date =
      fnd::DateFormatter("yyyy-MM-dd HH:mm", fnd::TimeZone::utc()).date("2025-03-07 17:04");
  ASSERT_TRUE(date);
  EXPECT_EQ(dateStampText(*date, fnd::TimeZone::utc()), "3 07 '25 5:04 PM");
  // Ten hours ahead, 17:04 becomes 3:04 on the next day, so the zone has to reach the date part as
  // well as the time.
  EXPECT_EQ(dateStampText(*date, fnd::TimeZone::secondsFromGMT(10 * 3600)), "3 08 '25 3:04 AM");
  // The pieces are "a", "b", an empty one between the paired line feeds, and "c".
  EXPECT_EQ(lineCount("a\nb\n\nc"), 4);
  EXPECT_EQ(lineCount(""), 1);
}

// On this canvas the corner margins are 10 points across (5% of 200) and 8 down (8% of 100), and
// the view adds its halves of 10 and 5: TOP L is (20, 13). BOTTOM C uses 12% instead, 100 - 12 - 5
// = 83.
TEST(TextLayerRules, PresetPlacements) {
  TextLayerModel layer;
  const cg::Size canvas{200, 100}, view{20, 10};
  struct Case {
    int64_t preset;
    cg::Point center;
  } cases[] = {{0, {100, 50}}, {1, {20, 13}},  {2, {180, 13}},
               {3, {20, 87}},  {4, {180, 87}}, {5, {100, 100.0 / 6 + 5}},
               {6, {100, 83}}, {-1, {50, 75}}};
  // Set for the whole loop, so the preset cases also show that presets ignore these fractions.
  // Just the custom case uses them: 0.25 × 200 and 0.75 × 100 give (50, 75).
  layer.centerX = 0.25;
  layer.centerY = 0.75;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.preset);
    layer.positionPreset = c.preset;
    const auto p = textLayerCenter(layer, canvas, view);
    EXPECT_NEAR(p.x, c.center.x, 1e-9);
    EXPECT_NEAR(p.y, c.center.y, 1e-9);
  }
  // The smaller ratio wins: 200 / 400 against 100 / 100 here, 200 / 100 against 100 / 400 in the
  // next line. A canvas without width gives 0.
  EXPECT_DOUBLE_EQ(textFitScale({200, 100}, {400, 100}), 0.5);
  EXPECT_DOUBLE_EQ(textFitScale({200, 100}, {100, 400}), 0.25);
  EXPECT_DOUBLE_EQ(textFitScale({0, 100}, {100, 400}), 0);
}

TEST(TextLayerRules, CornerAndWidthHandleGeometry) {
  using R = TextLayerView::ResizeHandle;
  // Offsets point from the center to the corner that stays put, with y growing downwards, so
  // dragging the top left one fixes the bottom right at (20, 10).
  EXPECT_EQ(fixedCornerOffset(R::topLeft, {40, 20}), (cg::Vector{20, 10}));
  EXPECT_EQ(fixedCornerOffset(R::bottomRight, {40, 20}), (cg::Vector{-20, -10}));
  EXPECT_EQ(fixedCornerOffset(R::topRight, {40, 20}), (cg::Vector{-20, 10}));
  const auto turned = rotated({20, 10}, M_PI / 2);
  EXPECT_NEAR(turned.dx, -10, 1e-12);
  EXPECT_NEAR(turned.dy, 20, 1e-12);

  using W = TextLayerView::WidthHandle;
  // The right handle keeps the left side: anchor at the centre minus half the width.
  const auto anchor = widthHandleAnchor(W::right, {100, 50}, 40, 0);
  EXPECT_EQ(anchor, (cg::Point{80, 50}));
  // Growing from 40 to 60 with the left side held at 80 moves the center to 80 + 30 = 110.
  EXPECT_EQ(widthHandleCenter(W::right, anchor, 60, 0), (cg::Point{110, 50}));
  EXPECT_EQ(widthHandleAnchor(W::left, {100, 50}, 40, 0), (cg::Point{120, 50}));
  // The same drag of 10 to the left narrows from the right handle and widens from the left one.
  // Its 30 points of vertical movement have no effect on unturned text.
  EXPECT_DOUBLE_EQ(widthHandleWidth(W::right, 40, {-10, 30}, 0), 30);
  EXPECT_DOUBLE_EQ(widthHandleWidth(W::left, 40, {-10, 30}, 0), 50);
  // The sum would be 40 - 100 = -60, which the lower bound raises to 1.
  EXPECT_DOUBLE_EQ(widthHandleWidth(W::right, 40, {-100, 0}, 0), 1);
  // Turned by 90 degrees the text runs down the screen: only vertical movement counts.
  EXPECT_NEAR(widthHandleWidth(W::right, 40, {0, 15}, M_PI / 2), 55, 1e-12);
  EXPECT_NEAR(widthHandleWidth(W::right, 40, {15, 0}, M_PI / 2), 40, 1e-12);
  // After the quarter turn the text's left side points up the screen, so the anchor lies 20 above
  // the center, at y 30.
  const auto down = widthHandleAnchor(W::right, {100, 50}, 40, M_PI / 2);
  EXPECT_NEAR(down.x, 100, 1e-12);
  EXPECT_NEAR(down.y, 30, 1e-12);
}

}  // namespace
}  // namespace mirvok::editor
