#include "ui/ImageRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace mirvok {
namespace {

std::shared_ptr<const ui::Image> solid(int64_t w, int64_t h, double scale = 1) {
  return ui::Image::make(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255), scale);
}

TEST(ImageRedraw, RotationGivesTheFlooredBoundingBox) {
  const float quarter = float(std::numbers::pi / 2);
  struct Case {
    float angle;
    cg::Size expected;
  } cases[] = {{0, {100, 50}}, {quarter, {50, 100}}, {-quarter, {50, 100}},
               {float(std::numbers::pi), {100, 50}}, {float(std::numbers::pi / 4), {106, 106}}};
  auto image = solid(100, 50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    auto turned = rotated(*image, c.angle);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->size(), c.expected);
    EXPECT_TRUE(turned->cgImage());
  }
  // The scale is kept: a 2x picture of 50 by 25 points turns into 25 by 50 points.
  auto retina = rotated(*solid(100, 50, 2), quarter);
  EXPECT_EQ(retina->scale(), 2);
  EXPECT_EQ(retina->size(), (cg::Size{25, 50}));
}

TEST(ImageRedraw, NoImageForNonFiniteAnglesOrEmptyResults) {
  auto image = solid(100, 50);
  for (float angle : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    EXPECT_FALSE(rotated(*image, angle));
  // A picture thinner than a point at its scale floors to nothing.
  EXPECT_FALSE(rotated(*solid(1, 1, 3), 0));
}

TEST(ImageRedraw, BitmapBackedImagesComeBackAsTheyAre) {
  auto image = solid(4, 3, 2);
  EXPECT_EQ(cgImageBacked(image), image);
  EXPECT_FALSE(cgImageBacked(nullptr));
  // A symbol has no bitmap: it comes back drawn into one, at its size and scale.
  auto symbol = ui::Image::systemNamed("xmark");
  auto drawn = cgImageBacked(symbol);
  ASSERT_TRUE(drawn);
  EXPECT_NE(drawn, symbol);
  EXPECT_TRUE(drawn->cgImage());
  EXPECT_EQ(drawn->size(), symbol->size());
  EXPECT_EQ(drawn->scale(), symbol->scale());
}

TEST(ImageRedraw, FilledImagesResolveTheirColour) {
  const ui::Color dynamic(ui::RGBA{1, 0, 0, 1}, ui::RGBA{0, 0, 1, 1});
  auto dark = filledImage(dynamic, {1, 4}, 2, {ui::UserInterfaceStyle::dark, 2});
  ASSERT_TRUE(dark);
  EXPECT_EQ(dark->pixelWidth(), 2);
  EXPECT_EQ(dark->pixelHeight(), 8);
  EXPECT_EQ(dark->pixels()[0], 0);
  EXPECT_EQ(dark->pixels()[2], 255);
}

}  // namespace
}  // namespace mirvok
