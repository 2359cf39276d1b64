#include "Model/PictureBitmaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace mirvok {
namespace {

// A fresh bitmap in the picture's form becomes the picture's pixels without a copy; any other
// form is converted, and both read the same premultiplied sRGB pixels.
TEST(PictureBitmaps, FreshBitmapsAreSharedOnlyInThePictureForm) {
  const std::vector<uint8_t> rgba = {30, 20, 10, 255, 60, 50, 40, 255, 0, 0, 0, 0, 90, 80, 70, 255};
  const std::vector<uint8_t> bgra = {10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0, 70, 80, 90, 255};
  const struct {
    cg::PixelFormat format;
    const std::vector<uint8_t>& bytes;
    bool shared;
  } cases[] = {{cg::PixelFormat::rgba8(), rgba, true}, {cg::PixelFormat::bgra8(), bgra, false}};
  for (const auto& c : cases) {
    auto bitmap = cg::Image::make(2, 2, 8, c.format, cg::ColorSpace::sRGB(),
                                  std::make_shared<const std::vector<uint8_t>>(c.bytes));
    ASSERT_TRUE(bitmap);
    const auto picture = makePicture(bitmap, 2, ui::Image::Orientation::left);
    ASSERT_TRUE(picture);
    EXPECT_EQ(cgImage(*picture) == bitmap, c.shared);
    EXPECT_EQ(picture->pixels(), rgba);
    EXPECT_EQ(picture->scale(), 2);
    EXPECT_EQ(picture->orientation(), ui::Image::Orientation::left);
  }
  EXPECT_EQ(makePicture(cg::ImageRef()), nullptr);
}

// RGBX is shared as opaque RGBA when every skipped byte is 0xFF, as decoders fill it; any other
// filler is not alpha, and the picture gets a copy with opaque alpha.
TEST(PictureBitmaps, RGBXIsSharedOnlyWhenItsSkippedBytesAreFull) {
  for (const uint8_t filler : {uint8_t(255), uint8_t(0), uint8_t(254)}) {
    SCOPED_TRACE(int(filler));
    const std::vector<uint8_t> rgbx = {30, 20, 10, 255, 60, 50, 40, filler};
    auto bitmap =
        cg::Image::make(2, 1, 8, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                        cg::ColorSpace::sRGB(), std::make_shared<const std::vector<uint8_t>>(rgbx));
    ASSERT_TRUE(bitmap);
    const auto picture = makePicture(bitmap);
    ASSERT_TRUE(picture);
    EXPECT_EQ(cgImage(*picture)->bytes() == bitmap->bytes(), filler == 255);
    EXPECT_EQ(cgImage(*picture)->format(), cg::PixelFormat::rgba8());
    EXPECT_EQ(picture->pixels(), (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
  }
}

}  // namespace
}  // namespace mirvok
