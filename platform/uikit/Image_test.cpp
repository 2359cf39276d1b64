#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ui {
namespace {

// A shared BGRA bitmap is drawn as it is and read as RGBA; a picture made from RGBA bytes is
// converted for drawing once, into the same pixels in the drawing form.
TEST(Image, SharedBitmapsAreDrawnAsTheyAreAndOthersConvertOnce) {
  const std::vector<uint8_t> bgra = {10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 0, 70, 80, 90, 255};
  auto bitmap = cg::Image::make(2, 2, 8, cg::PixelFormat::bgra8(), cg::ColorSpace::sRGB(),
                                std::make_shared<const std::vector<uint8_t>>(bgra));
  ASSERT_TRUE(bitmap);
  const auto shared = Image::sharing(bitmap, 2);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->drawingBitmap(), bitmap);  // no copy
  EXPECT_EQ(shared->size(), cg::Size(1, 1));
  const std::vector<uint8_t> rgba = {30, 20, 10, 255, 60, 50, 40, 255, 0, 0, 0, 0, 90, 80, 70, 255};
  EXPECT_EQ(shared->pixels(), rgba);
  EXPECT_EQ(shared->cgImage()->format(), cg::PixelFormat::rgba8());
  EXPECT_EQ(Image::sharing(nullptr), nullptr);

  const auto made = Image::make(2, 2, rgba);
  const auto drawn = made->drawingBitmap();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(made->drawingBitmap(), drawn);  // kept
  EXPECT_EQ(made->withRenderingMode(Image::RenderingMode::alwaysTemplate)->drawingBitmap(), drawn);
  EXPECT_EQ(drawn->format(), cg::PixelFormat::bgra8());
  for (size_t y = 0; y < 2; ++y)
    EXPECT_EQ(std::vector<uint8_t>(drawn->row(y), drawn->row(y) + 8),
              std::vector<uint8_t>(bgra.begin() + 8 * y, bgra.begin() + 8 * y + 8));
}

}  // namespace
}  // namespace ui
