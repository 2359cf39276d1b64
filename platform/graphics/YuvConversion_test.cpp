/*
 * Runs bgraToYuv420 and yuv420RowToBgra on small synthetic pictures. Fixed BT.709 numbers check
 * solid and mixed blocks, odd-sized pictures are compared with even ones padded by repetition, and
 * the way back to BGRA is checked both against known colours and against itself one pixel at a
 * time. Widths such as 18, 34 and 37 leave a remainder after groups of eight pixels, so the end of
 * a row is covered as well as its middle.
 */
#include "platform/graphics/YuvConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace cg {
namespace {

// Red gives Y = 16 + 219 × 0.2126 ≈ 63 and Cr = 128 + 112 = 240, the top of the chroma range. The
// expected values are ints, so a failed comparison prints them as numbers.
struct Colour {
  std::uint8_t r, g, b;
  int y, u, v;  // BT.709, limited range
};

// A picture of 2 × 2 blocks, one colour each, 18 pixels wide so rows end past whole vectors.
TEST(YuvConversion, BlocksOfOneColourGiveTheirBt709Values) {
  const Colour colours[] = {
      {255, 255, 255, 235, 128, 128}, {0, 0, 0, 16, 128, 128},   {255, 0, 0, 63, 102, 240},
      {0, 255, 0, 173, 42, 26},       {0, 0, 255, 32, 240, 118}, {128, 128, 128, 126, 128, 128},
  };
  // 18 pixels take 72 bytes and the stride is 80, so a converter that stepped by width instead of
  // stride would drift into the 0xee padding from the second row on.
  const int width = 18, height = 4, stride = width * 4 + 8;
  std::vector<std::uint8_t> bgra(std::size_t(stride) * height, 0xee);
  // Nine blocks to a block row, taken modulo six colours: the second block row starts at 9 % 6 =
  // 3, green, so blocks above each other differ and a mixed-up chroma row shows.
  const auto colourAt = [&](int x, int y) { return colours[(y / 2 * (width / 2) + x / 2) % 6]; };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Colour c = colourAt(x, y);
      std::uint8_t* p = &bgra[std::size_t(y) * stride + std::size_t(x) * 4];
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 255;
    }
  std::vector<std::uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
  bgraToYuv420(bgra.data(), stride, width, height,
               {y.data(), width, u.data(), width / 2, v.data(), width / 2});
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) {
      const Colour c = colourAt(x, row);
      EXPECT_EQ(y[std::size_t(row) * width + x], c.y) << x << "," << row;
      // A block has one chroma sample, so it is compared once, at the block's top left pixel; luma
      // is compared at all four.
      if (row % 2 == 0 && x % 2 == 0) {
        const std::size_t k = std::size_t(row / 2) * (width / 2) + std::size_t(x / 2);
        EXPECT_EQ(u[k], c.u) << x << "," << row;
        EXPECT_EQ(v[k], c.v) << x << "," << row;
      }
    }
}

TEST(YuvConversion, ChromaIsTheMeanOfItsFourPixels) {
  // Red and blue pixels in each 2 × 2 block, two of each; alpha does not count.
  const int width = 34, height = 2;
  std::vector<std::uint8_t> bgra(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &bgra[(std::size_t(y) * width + std::size_t(x)) * 4];
      // A checkerboard puts one red and one blue pixel in each row and column of a block, so
      // averaging just two neighbours would pass too, but taking a single pixel would not.
      const bool red = (x + y) % 2 == 0;
      p[0] = red ? 0 : 255, p[1] = 0, p[2] = red ? 255 : 0, p[3] = std::uint8_t(x * 7);
    }
  std::vector<std::uint8_t> y(width * height), u(width / 2), v(width / 2);
  bgraToYuv420(bgra.data(), width * 4, width, height,
               {y.data(), width, u.data(), width / 2, v.data(), width / 2});
  // Half of red's and half of blue's: (102 + 240) / 2, (240 + 118) / 2 before rounding.
  for (int k = 0; k < width / 2; ++k) {
    EXPECT_EQ(u[std::size_t(k)], 171) << k;
    EXPECT_EQ(v[std::size_t(k)], 179) << k;
  }
  // Luma is not averaged: the red pixel at column 0 keeps 63 and the blue one beside it 32.
  EXPECT_EQ(y[0], 63);
  EXPECT_EQ(y[1], 32);
}

TEST(YuvConversion, AnOddLastColumnOrRowCountsTwice) {
  // Each odd picture converts as the even one that repeats its last column and row.
  for (const auto& [width, height] :
       {std::pair{3, 3}, std::pair{17, 2}, std::pair{2, 5}, std::pair{1, 1}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    // Rounds up to even: 3 × 3 becomes 4 × 4, 17 × 2 becomes 18 × 2, and 1 × 1 becomes a single
    // whole block.
    const int evenW = width + width % 2, evenH = height + height % 2;
    std::vector<std::uint8_t> odd(std::size_t(width) * height * 4),
        even(std::size_t(evenW) * evenH * 4);
    for (int y = 0; y < evenH; ++y)
      for (int x = 0; x < evenW; ++x) {
        // Clamping makes the padding: at width 3, column 3 of the even picture reads column 2
        // again.
        const int sx = std::min(x, width - 1), sy = std::min(y, height - 1);
        // The casts wrap on purpose of variety: column 16 of row 0 gives blue 592, stored as 80.
        const std::uint8_t px[4] = {std::uint8_t(sx * 37 + sy * 11), std::uint8_t(sx * 5 + 90),
                                    std::uint8_t(200 - sy * 23), 255};
        std::memcpy(&even[(std::size_t(y) * evenW + x) * 4], px, 4);
        if (x < width && y < height) std::memcpy(&odd[(std::size_t(y) * width + x) * 4], px, 4);
      }
    // Both pictures need the same chroma size, the odd one rounded up: 17 × 2 has 9 × 1 samples.
    const int cw = evenW / 2, ch = evenH / 2;
    std::vector<std::uint8_t> y1(std::size_t(width) * height), u1(std::size_t(cw) * ch),
        v1(u1.size());
    std::vector<std::uint8_t> y2(std::size_t(evenW) * evenH), u2(u1.size()), v2(u1.size());
    bgraToYuv420(odd.data(), width * 4, width, height,
                 {y1.data(), width, u1.data(), cw, v1.data(), cw});
    bgraToYuv420(even.data(), evenW * 4, evenW, evenH,
                 {y2.data(), evenW, u2.data(), cw, v2.data(), cw});
    EXPECT_EQ(u1, u2);
    EXPECT_EQ(v1, v2);
    // Luma is compared over the odd picture's area alone, each buffer indexed with its own width.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(y1[std::size_t(y) * width + x], y2[std::size_t(y) * evenW + x]) << x << "," << y;
  }
}

TEST(YuvConversion, FourTwoZeroRowsGiveBackTheirColours) {
  // The colours of the first test, each from its Y, Cb and Cr, within a level of its bytes.
  const Colour colours[] = {
      {255, 255, 255, 235, 128, 128}, {0, 0, 0, 16, 128, 128},   {255, 0, 0, 63, 102, 240},
      {0, 255, 0, 173, 42, 26},       {0, 0, 255, 32, 240, 118}, {128, 128, 128, 126, 128, 128},
  };
  for (const Colour& c : colours) {
    const std::uint8_t y = std::uint8_t(c.y), u = std::uint8_t(c.u), v = std::uint8_t(c.v);
    std::uint8_t bgra[4];
    yuv420RowToBgra(&y, &u, &v, 0, 1, bgra);
    // Limited-range bytes are coarser than full-range ones, so a round trip may miss by one level;
    // alpha is exact.
    EXPECT_NEAR(bgra[0], c.b, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(bgra[1], c.g, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_NEAR(bgra[2], c.r, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(bgra[3], 255);
  }
  // Eight at a time from an even column as one at a time; each pixel takes its pair's chroma.
  const int width = 37;
  std::vector<std::uint8_t> y(width), u((width + 1) / 2), v(u.size());
  // Luma climbs from 16 to 232 and both chroma ramps stay within 40 to 238, so neighbouring
  // samples differ and none wraps.
  for (int x = 0; x < width; ++x) y[std::size_t(x)] = std::uint8_t(16 + x * 6);
  for (std::size_t x = 0; x < u.size(); ++x)
    u[x] = std::uint8_t(40 + x * 11), v[x] = std::uint8_t(230 - x * 9);
  // Start 3 is the second pixel of its pair: it takes chroma sample 1, and pixel 4 begins the next
  // pair.
  for (const int from : {0, 2, 3}) {
    SCOPED_TRACE(from);
    std::vector<std::uint8_t> row(std::size_t(width - from) * 4), each(row.size());
    // The pointers stay at the start of the row and the column is passed separately, since the
    // function needs it to tell which chroma sample a pixel lies in.
    yuv420RowToBgra(y.data(), u.data(), v.data(), from, width - from, row.data());
    for (int x = from; x < width; ++x) {
      const std::uint8_t chroma[2] = {u[std::size_t(x / 2)], v[std::size_t(x / 2)]};
      // Here the pointer is already at the pixel and the column is 0, so the chosen chroma pair
      // sits at index 0.
      yuv420RowToBgra(&y[std::size_t(x)], &chroma[0], &chroma[1], 0, 1,
                      &each[std::size_t(x - from) * 4]);
    }
    EXPECT_EQ(row, each);
  }
}

}  // namespace
}  // namespace cg
