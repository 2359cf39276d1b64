/*
 * Checks how pixel formats map to channel positions and how rows convert between straight RGBA
 * floats and stored bytes. Each conversion test derives a layout from a format, then passes it to
 * packRow and unpackRow, so a wrong layout also shows up as wrong pixels.
 */
#include "platform/graphics/PixelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace cg;

TEST(PixelFormat, LayoutsPlaceChannelsAsCoreGraphicsDoes) {
  struct Case {
    const char* name;
    PixelFormat format;
    int r, g, b, a;
  };
  const Case cases[] = {
      {"RGBA premultiplied last", PixelFormat::rgba8(AlphaInfo::PremultipliedLast), 0, 1, 2, 3},
      {"ARGB premultiplied first", PixelFormat::rgba8(AlphaInfo::PremultipliedFirst), 1, 2, 3, 0},
      {"BGRA (first, little 32)", PixelFormat::bgra8(), 2, 1, 0, 3},
      {"RGBX", PixelFormat::rgba8(AlphaInfo::NoneSkipLast), 0, 1, 2, -1},
      {"XRGB", PixelFormat::rgba8(AlphaInfo::NoneSkipFirst), 1, 2, 3, -1},
      {"RGhA", PixelFormat::rgbaHalf(), 0, 1, 2, 3},
      {"float RGBA", PixelFormat::rgbaFloat(), 0, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto l = PixelLayout::of(c.format, 3);
    // Stops the test here, because dereferencing an empty optional below would be undefined.
    ASSERT_TRUE(l);
    EXPECT_EQ(l->color[0], c.r);
    EXPECT_EQ(l->color[1], c.g);
    EXPECT_EQ(l->color[2], c.b);
    EXPECT_EQ(l->alpha, c.a);
  }
  // 24 bits cannot hold RGBA; 12-bit components do not exist.
  EXPECT_FALSE(PixelLayout::of({8, 24, {AlphaInfo::PremultipliedLast}}, 3));
  // 48 bits have room for three 12-bit colours, so only the component size can cause this refusal.
  EXPECT_FALSE(PixelLayout::of({12, 48, {AlphaInfo::None}}, 3));
}

TEST(PixelFormat, PackThenUnpackRoundTripsEveryFormat) {
  const float straight[8] = {0.2f, 0.4f, 0.6f, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f};
  const PixelFormat formats[] = {PixelFormat::rgba8(AlphaInfo::Last), PixelFormat::bgra8(),
                                 PixelFormat::rgba16(AlphaInfo::PremultipliedLast),
                                 PixelFormat::rgbaHalf(), PixelFormat::rgbaFloat()};
  for (const PixelFormat& f : formats) {
    SCOPED_TRACE(f.bitsPerPixel);
    auto l = *PixelLayout::of(f, 3);
    std::vector<uint8_t> buf(2 * f.bytesPerPixel());
    // With premultiplied 8-bit storage, 0.4 at alpha 0.5 becomes 0.2 × 255 = 51 over alpha 128,
    // and reads back as about 0.398.
    packRow(l, straight, buf.data(), 2);
    float back[8];
    unpackRow(l, buf.data(), back, 2);
    // 8-bit premultiplied storage loses up to 1/255 ÷ alpha.
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(back[i], straight[i], 2.5f / 255) << i;
  }
}

TEST(PixelFormat, PremultipliedStorageMultipliesColourByAlpha) {
  auto l = *PixelLayout::of(PixelFormat::bgra8(), 3);
  const float px[4] = {1.0f, 0.5f, 0.0f, 0.5f};
  uint8_t out[4];
  packRow(l, px, out, 1);
  EXPECT_EQ(out[0], 0);    // B
  // 0.25 × 255 = 63.75 rounds to 64; truncation would give 63.
  EXPECT_EQ(out[1], 64);   // G = 0.5 × 0.5
  EXPECT_EQ(out[2], 128);  // R = 1 × 0.5
  EXPECT_EQ(out[3], 128);  // A
  // Alpha 0 unpacks to zero colour, not NaN.
  const uint8_t clear[4] = {0, 0, 0, 0};
  float back[4];
  unpackRow(l, clear, back, 1);
  for (float v : back) EXPECT_EQ(v, 0.0f);
}

TEST(PixelFormat, HalfFloatConversionIsExactOnRepresentableValues) {
  // The last three are the largest finite half, the smallest normal one and the smallest subnormal
  // one.
  for (float v : {0.0f, 1.0f, -2.5f, 0.5f, 65504.0f, 6.1035156e-05f, 5.9604645e-08f})
    EXPECT_EQ(halfToFloat(floatToHalf(v)), v) << v;
  // Pins the bit pattern, since a round trip alone would pass if both directions shared the same
  // mistake.
  EXPECT_EQ(floatToHalf(1.0f), 0x3c00);
  EXPECT_TRUE(std::isinf(halfToFloat(floatToHalf(1e6f))));
  EXPECT_TRUE(std::isnan(halfToFloat(floatToHalf(std::nanf("")))));
}

TEST(PixelFormat, NonFiniteValuesPackToTheRangeEnds) {
  auto l = *PixelLayout::of(PixelFormat::rgba8(AlphaInfo::Last), 3);
  // Converting NaN or an out-of-range float to an integer is undefined in C++, so packing has to
  // bound values first.
  const float px[4] = {std::nanf(""), INFINITY, -INFINITY, 1};
  uint8_t out[4];
  packRow(l, px, out, 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 0);
}
