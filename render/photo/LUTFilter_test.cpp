/*
 * Checks the lookup filter and the colour cube against lookup pictures generated in code. One
 * helper builds an identity or inverting table, another a small opaque pattern, and the tests
 * compare results with values worked out from those formulas.
 */
#include "render/photo/LUTFilter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/photo/ColorCube.h"

namespace mirvok {
namespace {

// A 512 × 512 lookup picture mapping every colour to its inverse (or itself).
std::shared_ptr<const ui::Image> lookup(bool invert) {
  std::vector<uint8_t> px(512 * 512 * 4);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Tiles run left to right, then down, and the tile number is the blue step. At x = 70, y =
      // 130 the tile is 2 * 8 + 1 = 17, so the uninverted colour is red 24, green 8, blue 69.
      const int k = (y / 64) * 8 + x / 64;
      const uint8_t v[3] = {uint8_t(std::lround((x % 64) * 255.0 / 63)),
                            uint8_t(std::lround((y % 64) * 255.0 / 63)),
                            uint8_t(std::lround(k * 255.0 / 63))};
      for (int c = 0; c < 3; ++c) px[(y * 512 + x) * 4 + c] = invert ? 255 - v[c] : v[c];
      px[(y * 512 + x) * 4 + 3] = 255;
    }
  return ui::Image::make(512, 512, std::move(px));
}

std::shared_ptr<const ui::Image> picture(int w, int h, double scale = 1) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int i = 0; i < w * h; ++i) {
    px[i * 4] = uint8_t(i * 7 % 256), px[i * 4 + 1] = uint8_t(i * 3 % 256);
    // Opaque alpha makes premultiplied and straight colours equal, so the inverse of a byte is
    // simply 255 minus it.
    px[i * 4 + 2] = uint8_t(i % 256), px[i * 4 + 3] = 255;
  }
  return ui::Image::make(w, h, std::move(px), scale);
}

TEST(LUTFilter, VolumeIsClampedAndMixesTheLookup) {
  const auto src = picture(9, 5);
  struct Case {
    float volume;
    bool inverted;  // expect the lookup colours (else the picture's own)
  };
  // Volumes out of range must act like the nearest bound, 1.5 like 1 and -0.5 like 0, and NaN must
  // act like 0.
  for (const Case& c :
       {Case{0, false}, Case{1, true}, Case{1.5f, true}, Case{-0.5f, false}, Case{NAN, false}}) {
    SCOPED_TRACE(c.volume);
    LUTFilter f(src);
    const auto out = f.applyLookup(lookup(true), c.volume);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->pixelWidth(), 9);
    for (size_t i = 0; i < out->pixels().size(); ++i) {
      const int expected = i % 4 == 3   ? 255
                           : c.inverted ? 255 - src->pixels()[i]
                                        : src->pixels()[i];
      ASSERT_NEAR(int(out->pixels()[i]), expected, 2) << i;  // texture round trip
    }
  }
}

TEST(LUTFilter, RendersAtPixelSizeAndKeepsThePictureWithoutALookup) {
  // 3001 × 1801 pixels at scale 3 are 1000.33 × 600.33 points; the result keeps every pixel.
  const auto src = picture(31, 19, 3);
  const auto out = lookupFiltered(src, lookup(false), 1);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixelWidth(), 31);
  EXPECT_EQ(out->pixelHeight(), 19);
  // Comparing pointers proves that the same image object comes back rather than an equal copy.
  EXPECT_EQ(lookupFiltered(src, nullptr, 1).get(), src.get());
  const auto empty = ui::Image::make(0, 0, {});
  EXPECT_EQ(lookupFiltered(src, empty, 1).get(), src.get());
}

TEST(ColorCube, TilesBecomeBlueSteps) {
  const auto data = ColorCube::cubeData(*lookup(false), 64, cg::ColorSpace::sRGB());
  ASSERT_TRUE(data);
  ASSERT_EQ(data->size(), 4194304u);  // 262,144 entries of four floats
  const float* f = reinterpret_cast<const float*>(data->data());
  // Red varies fastest, then green, then blue, with four floats to an entry.
  auto entry = [f](int r, int g, int b) { return f + (size_t(b) * 64 * 64 + g * 64 + r) * 4; };
  EXPECT_EQ(entry(0, 0, 0)[2], 0.0f);                // top-left tile: blue step 0
  EXPECT_NEAR(entry(0, 0, 1)[2], 4 / 255.0f, 1e-6);  // the tile to its right: step 1
  EXPECT_NEAR(entry(63, 10, 9)[0], 1.0f, 1e-6);
  // Green step 10 was stored as round(10 * 255 / 63) = 40, so the cube is expected to hold 40 /
  // 255 and not 10 / 63.
  EXPECT_NEAR(entry(63, 10, 9)[1], 40 / 255.0f, 1e-6);
  EXPECT_EQ(entry(5, 5, 5)[3], 1.0f);
  // No cube may come back for a dimension of 0, for a picture of half the height, or for a
  // dimension of 60 with 64-step tiles.
  EXPECT_FALSE(ColorCube::cubeData(*lookup(false), 0, cg::ColorSpace::sRGB()));
  EXPECT_FALSE(ColorCube::cubeData(*picture(512, 256), 64, cg::ColorSpace::sRGB()));
  EXPECT_FALSE(ColorCube::cubeData(*lookup(false), 60, cg::ColorSpace::sRGB()));
}

}  // namespace
}  // namespace mirvok
