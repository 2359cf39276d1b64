/*
 * Checks the glyph paths by their points, the size key by its text, and the grip by object
 * identity and by the alpha of single pixels.
 */
#include "collections/ReorderHandleStyler.h"

#include <gtest/gtest.h>

#include "collections/CollectionCells.h"

namespace mirvok {
namespace {

// Keeps only the points of moves and straight lines; curves and closes are dropped.
std::vector<cg::Point> points(const cg::Path& path) {
  std::vector<cg::Point> out;
  for (const auto& e : path.elements())
    if (e.type == cg::Path::ElementType::MoveTo || e.type == cg::Path::ElementType::LineTo)
      out.push_back(e.points[0]);
  return out;
}

void expectPoints(const cg::Path& path, const std::vector<cg::Point>& expected) {
  const auto got = points(path);
  // Fatal, so that the loop can't index past the shorter list.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9);
  }
}

TEST(Glyphs, PathsScaleByWidthFromTheRectsOrigin) {
  // 32 wide: two units per point of the pen's 16-unit grid, offset by (10, 20).
  const cg::Path pen = penGlyphPath(cg::Rect(10, 20, 32, 32));
  expectPoints(pen, {{10 + 2 * 3.33333, 20 + 2 * 12.6667},
                     {18, 40},
                     {10 + 2 * 10.3333, 20 + 2 * 3.66667},
                     {10 + 2 * 12.3333, 20 + 2 * 5.66667},
                     {22, 44}});
  EXPECT_EQ(pen.elements().back().type, cg::Path::ElementType::Close);
  // The rectangle is twice as high as wide, yet y stays at 7.91667: only the width sets the scale.
  expectPoints(expandGlyphPath(cg::Rect(0, 0, 20, 40)),
               {{5, 7.91667}, {10, 12.91667}, {15, 7.91667}});
  const auto remove = points(removeGlyphPath(cg::Rect(0, 0, 48, 48)));
  ASSERT_GE(remove.size(), 2u);
  // The circle comes first and may add points of its own, so the bar is read from the end: 8, 16
  // and 12 grid units, doubled.
  EXPECT_EQ(remove[remove.size() - 2], (cg::Point{16, 24}));
  EXPECT_EQ(remove.back(), (cg::Point{32, 24}));
  EXPECT_EQ(kRemoveGlyph.grid, 24);
  EXPECT_EQ(kPenGlyph.strokeWidth, 0.8);
  expectPoints(checkShapePath(cg::Rect(5, 5, 36, 18)), {{9, 9}, {15.3, 12.15}, {28.5, 5.625}});
}

TEST(HandleImage, OneTemplateImagePerSizeWithItsKey) {
  struct Case {
    cg::Size size;
    std::string key;
  };
  for (const Case& c : {Case{{16, 11}, "16.0x11.0"}, Case{{10.5, 3}, "10.5x3.0"},
                        Case{{0.1, 2}, "0.1x2.0"}}) {
    EXPECT_EQ(handleSizeKey(c.size), c.key);
  }
  const auto a = handleImage({16, 11});
  ASSERT_TRUE(a);
  EXPECT_EQ(a, handleImage({16, 11}));
  EXPECT_NE(a, handleImage({30, 11}));
  EXPECT_EQ(a->renderingMode(), ui::Image::RenderingMode::alwaysTemplate);
  EXPECT_EQ(a->size(), (cg::Size{16, 11}));
}

// Alpha of the grip at a point, in points.
uint8_t alphaAt(const ui::Image& image, double x, double y) {
  // Points become pixels through the image's scale. Rows follow one another with four bytes per
  // pixel, alpha being the fourth.
  const int64_t px = int64_t(x * image.scale()), py = int64_t(y * image.scale());
  return image.pixels()[size_t((py * image.pixelWidth() + px) * 4 + 3)];
}

TEST(HandleImage, LinesAreAtMostSixteenPointsAndCentred) {
  struct Case {
    double width;
    double from, to;  // where the lines run
  };
  // Width 10 is under the 16-point limit, so the lines fill it; width 30 leaves (30 - 16) / 2 = 7
  // on each side.
  for (const Case& c : {Case{10, 0, 10}, Case{30, 7, 23}}) {
    SCOPED_TRACE(c.width);
    const auto image = handleImage({c.width, 11});
    ASSERT_TRUE(image);
    // The lines lie at the middle, 5.5, and 3.5 above and below it.
    for (double y : {2.0, 5.5, 9.0}) {
      EXPECT_GT(alphaAt(*image, c.from + 0.5, y), 0);
      EXPECT_GT(alphaAt(*image, c.to - 0.5, y), 0);
      // Only the wider image has room to the left of the lines.
      if (c.from > 1) {
        EXPECT_EQ(alphaAt(*image, c.from - 1, y), 0);
      }
    }
    EXPECT_EQ(alphaAt(*image, c.width / 2, 3.75), 0);  // between the lines
  }
}

}  // namespace
}  // namespace mirvok
