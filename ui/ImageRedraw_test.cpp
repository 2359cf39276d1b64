/*
 * Checks sizes, scales and single pixels of the redrawn images. Sources are mostly solid opaque
 * bitmaps, so an alpha of 255 means the picture covers a point and 0 means the canvas was left
 * bare. Expected factors and sizes are worked out by hand, and null results are tested beside the
 * successful ones.
 */
#include "ui/ImageRedraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace mirvok {
namespace {

// w and h are pixels, so the size in points is these divided by scale. Filling every byte with 255
// makes the picture opaque white.
std::shared_ptr<const ui::Image> solid(int64_t w, int64_t h, double scale = 1) {
  return ui::Image::make(w, h, std::vector<uint8_t>(size_t(w * h * 4), 255), scale);
}

// x and y are points and are multiplied by the scale to find the pixel. Pixels take four bytes in
// rows of pixelWidth, with alpha as the fourth.
uint8_t alphaAt(const ui::Image& image, double x, double y) {
  const int64_t px = int64_t(x * image.scale()), py = int64_t(y * image.scale());
  return image.pixels()[size_t((py * image.pixelWidth() + px) * 4 + 3)];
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
  // One pixel at scale 3 is a third of a point, so even an angle of 0 gives a floored side of 0
  // and no image.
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
  // Compares pointers: an image that has a bitmap is passed through, not copied.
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
  // The dark variant is blue, hence a first byte of 0 and a third of 255. One by four points at
  // scale 2 gives 2 by 8 pixels.
  auto dark = filledImage(dynamic, {1, 4}, 2, {ui::UserInterfaceStyle::dark, 2});
  ASSERT_TRUE(dark);
  EXPECT_EQ(dark->pixelWidth(), 2);
  EXPECT_EQ(dark->pixelHeight(), 8);
  EXPECT_EQ(dark->pixels()[0], 0);
  EXPECT_EQ(dark->pixels()[2], 255);
}

TEST(ImageRedraw, AspectFillCoversTheTargetCroppingTheLongerSide) {
  struct Case {
    int64_t w, h;
    cg::Size target;
    double scale;
  };
  // The scale is the larger side ratio: 38/1, then 38/50 = 0.76, then 20/40 = 0.5.
  for (const Case& c : {Case{1, 1, {30, 38}, 38}, Case{100, 50, {30, 38}, 0.76},
                        Case{40, 80, {20, 20}, 0.5}}) {
    SCOPED_TRACE(c.scale);
    double s = 0;
    const auto filled = aspectFilledImage(*solid(c.w, c.h), c.target, 2, &s);
    EXPECT_NEAR(s, c.scale, 1e-12);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), c.target);
    EXPECT_EQ(filled->pixelWidth(), int64_t(c.target.width * 2));
    // Covered everywhere, corners included.
    EXPECT_EQ(alphaAt(*filled, 0, 0), 255);
    // Half a point in from the far corner is the last pixel at scale 2: (30 - 0.5) * 2 = 59 of 0
    // to 59.
    EXPECT_EQ(alphaAt(*filled, c.target.width - 0.5, c.target.height - 0.5), 255);
  }
}

TEST(ImageRedraw, PreviewsFitOrFillAndFallBackToThePlaceholder) {
  const auto placeholder = placeholderImage({1, 1});
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->size(), (cg::Size{2, 2}));
  // An image object without area has to take the same path as a null pointer.
  const auto empty = ui::Image::make(0, 0, {});
  for (const auto& missing : {std::shared_ptr<const ui::Image>(), empty}) {
    for (const auto& preview :
         {filledPreview(missing, {40, 30}), fittedPreview(missing, {40, 30})}) {
      ASSERT_TRUE(preview);
      EXPECT_EQ(preview->pixels(), placeholderImage({40, 30})->pixels());
    }
  }
  const auto wide = solid(100, 50, 2);
  const auto fitted = fittedPreview(wide, {40, 40});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size(), (cg::Size{40, 40}));
  EXPECT_EQ(fitted->scale(), 2);
  // 100 by 50 pixels at scale 2 are 50 by 25 points, fitted at 0.8 to 40 by 20. The picture starts
  // at y = 10, so 0.5 lies in the clear band.
  EXPECT_EQ(alphaAt(*fitted, 20, 0.5), 0);  // letterboxed above and below
  EXPECT_EQ(alphaAt(*fitted, 20, 20), 255);
  const auto filled = filledPreview(wide, {40, 40});
  ASSERT_TRUE(filled);
  // Filling uses 40/25 = 1.6 instead, so the same point is covered.
  EXPECT_EQ(alphaAt(*filled, 20, 0.5), 255);
}

}  // namespace
}  // namespace mirvok
