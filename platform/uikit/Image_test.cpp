#include "platform/uikit/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ui {
namespace {

// A shared BGRA bitmap is drawn as it is and read as RGBA; a picture made from RGBA bytes is
// drawn from a BGRA copy made once, which its copies share.
TEST(Image, SharedBitmapsAreDrawnAsTheyAre) {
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

  // A shared bitmap already in the picture's form is handed out as it is, with its orientation.
  auto rgbaBitmap = cg::Image::make(2, 2, 8, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                                    std::make_shared<const std::vector<uint8_t>>(rgba));
  const auto turned = Image::sharing(rgbaBitmap, 1, Image::Orientation::right);
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->cgImage(), rgbaBitmap);
  EXPECT_EQ(turned->orientation(), Image::Orientation::right);
  EXPECT_EQ(turned->size(), cg::Size(2, 2));
  EXPECT_EQ(turned->pixels(), rgba);

  const auto made = Image::make(2, 2, rgba);
  const auto drawn = made->drawingBitmap();
  EXPECT_EQ(drawn->format(), cg::PixelFormat::bgra8());
  EXPECT_EQ(std::vector<uint8_t>(drawn->row(0), drawn->row(0) + 8),
            std::vector<uint8_t>(bgra.begin(), bgra.begin() + 8));
  EXPECT_EQ(made->drawingBitmap(), drawn);
  const auto tinted = made->withRenderingMode(Image::RenderingMode::alwaysTemplate);
  EXPECT_EQ(tinted->drawingBitmap(), drawn);
  // A template is tinted through the alpha.
  const auto mask = tinted->templateMask();
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->row(1)[0], 0);
  EXPECT_EQ(mask->row(1)[1], 255);
}

}  // namespace
}  // namespace ui
