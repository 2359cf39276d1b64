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

}  // namespace
}  // namespace mirvok
