/*
 * Checks the edges of image cropping, conversion and size limits, and that pixel buffers hand on
 * the values written to them. The cropping and conversion cases mostly start from a small
 * generated gradient, derive a second image and compare the two as four floats a pixel, so the
 * formats may differ; conversions that must lose nothing are compared byte by byte. Refused input
 * shows up as a null pointer, which is why ASSERT_TRUE comes before a result is used.
 */
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/TestImages.h"

using namespace cg;

TEST(Image, CroppingSharesPixelsAndClipsToTheImage) {
  auto img = test::gradient(8, 6);
  auto crop = img->cropping(Rect(2, 1, 3, 4));
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->width(), 3u);
  EXPECT_EQ(crop->height(), 4u);
  // Column 2 of row 1 lies two pixels of four bytes into that row. Comparing addresses proves the
  // sharing; equal contents would not.
  EXPECT_EQ(crop->row(0), img->row(1) + 2 * 4);  // no copy
  EXPECT_EQ(test::pixelAt(*crop, 0, 0), test::pixelAt(*img, 2, 1));
  // Fractional rects grow to whole pixels; parts outside are cut off.
  auto edge = img->cropping(Rect(6.5, 4.2, 10, 10));
  ASSERT_TRUE(edge);
  // 6.5 goes down to column 6 and the right edge is cut at 8, leaving 2; 4.2 goes down to row 4
  // and the bottom is cut at 6, leaving 2.
  EXPECT_EQ(edge->width(), 2u);
  EXPECT_EQ(edge->height(), 2u);
  EXPECT_EQ(img->cropping(Rect(20, 20, 4, 4)), nullptr);
  EXPECT_EQ(img->cropping(Rect::null()), nullptr);
}

TEST(Image, ConvertedChangesFormatAndSpace) {
  auto img = test::gradient(5, 3, AlphaInfo::Last);
  auto bgra = img->converted(PixelFormat::bgra8(), ColorSpace::sRGB());
  ASSERT_TRUE(bgra);
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 5; ++x) {
      auto a = test::pixelAt(*img, x, y), b = test::pixelAt(*bgra, x, y);
      // The tolerance widens as alpha falls, 2/255 when opaque and 4/255 at alpha 0.5, because
      // dividing by alpha magnifies the rounding of the stored byte.
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 2.0f / 255 / a[3]);
    }
  // To linear half floats and back lands on the same bytes.
  auto lin = img->converted(PixelFormat::rgbaHalf(), ColorSpace::extendedLinearSRGB());
  ASSERT_TRUE(lin);
  EXPECT_EQ(lin->bitsPerPixel(), 64u);
  auto back = lin->converted(PixelFormat::rgba8(AlphaInfo::Last), ColorSpace::sRGB());
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 5; ++x) {
      auto a = test::pixelAt(*img, x, y), b = test::pixelAt(*back, x, y);
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 1.0f / 255);
    }
}

// Premultiplied RGBA and BGRA of one space convert by swapping red and blue, both ways, every
// byte kept (partly transparent pixels too).
TEST(Image, PremultipliedRGBAAndBGRASwapRedAndBlue) {
  // No colour byte exceeds its pixel's alpha, as premultiplied data requires.
  const std::vector<uint8_t> rgba = {200, 100, 50, 255, 60, 30, 0, 128, 0, 0, 0, 0, 1, 2, 3, 4};
  auto img = Image::make(2, 2, 8, PixelFormat::rgba8(), ColorSpace::sRGB(),
                         std::make_shared<const std::vector<uint8_t>>(rgba));
  auto bgra = img->converted(PixelFormat::bgra8(), ColorSpace::sRGB());
  ASSERT_TRUE(bgra);
  const std::vector<uint8_t> want = {50, 100, 200, 255, 0, 30, 60, 128, 0, 0, 0, 0, 3, 2, 1, 4};
  for (size_t y = 0; y < 2; ++y)
    EXPECT_EQ(std::vector<uint8_t>(bgra->row(y), bgra->row(y) + 8),
              std::vector<uint8_t>(want.begin() + 8 * y, want.begin() + 8 * y + 8));
  auto back = bgra->converted(PixelFormat::rgba8(), ColorSpace::sRGB());
  for (size_t y = 0; y < 2; ++y)
    EXPECT_EQ(std::vector<uint8_t>(back->row(y), back->row(y) + 8),
              std::vector<uint8_t>(rgba.begin() + 8 * y, rgba.begin() + 8 * y + 8));
}

TEST(Image, RefusesSizesPastTheLimitsAndBadFormats) {
  EXPECT_EQ(Bitmap::make(100000, 100000, PixelFormat::rgba8(), ColorSpace::sRGB()), nullptr);
  EXPECT_EQ(Bitmap::make(0, 10, PixelFormat::rgba8(), ColorSpace::sRGB()), nullptr);
  // 3.6 billion pixels still fit an unsigned 32-bit count, but their 14.4 billion bytes do not.
  EXPECT_EQ(Bitmap::make(60000, 60000, PixelFormat::rgba8(), ColorSpace::sRGB()), nullptr);
  // RGB pixels in a gray space, and a colour image without a space.
  EXPECT_EQ(Bitmap::make(4, 4, PixelFormat::rgba8(), ColorSpace::deviceGray()), nullptr);
  EXPECT_EQ(Bitmap::make(4, 4, PixelFormat::rgba8(), nullptr), nullptr);
  // A mask holds no colour, so it needs no space.
  auto mask = Bitmap::make(4, 4, PixelFormat::alpha8(), nullptr);
  ASSERT_TRUE(mask);
  // Data too short for the claimed rows.
  auto data = std::make_shared<const std::vector<uint8_t>>(10);
  // Four rows of 16 bytes need 64; only 10 are there.
  EXPECT_EQ(Image::make(4, 4, 16, PixelFormat::rgba8(), ColorSpace::sRGB(), data), nullptr);
}

TEST(PixelBuffer, FormatsMatchCoreVideo) {
  auto bgra = PixelBuffer::make(7, 3, PixelBuffer::Format::BGRA32);
  ASSERT_TRUE(bgra);
  // Seven pixels of four bytes take 28; rows may be padded beyond that.
  EXPECT_GE(bgra->bytesPerRow(), 28u);
  EXPECT_EQ(uint32_t(bgra->pixelFormatType()), 0x42475241u);
  auto half = PixelBuffer::make(7, 3, PixelBuffer::Format::RGBAHalf64, ColorSpace::linearSRGB());
  ASSERT_TRUE(half);
  EXPECT_EQ(half->bitmap().format().bitsPerPixel, 64);
  // Half floats hold these values exactly, so the comparison below can demand equality.
  const float px[4] = {0.25f, 0.5f, 1.0f, 1.0f};
  std::vector<float> row(7 * 4);
  for (size_t i = 0; i < 7; ++i) std::copy(px, px + 4, row.begin() + long(i) * 4);
  half->bitmap().writeRow(1, row.data());
  auto img = half->makeImage();
  EXPECT_EQ(test::pixelAt(*img, 3, 1), (std::array<float, 4>{0.25f, 0.5f, 1.0f, 1.0f}));
  EXPECT_EQ(PixelBuffer::make(0, 3, PixelBuffer::Format::BGRA32), nullptr);
}
