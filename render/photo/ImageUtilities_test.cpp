/*
 * Checks the picture helpers on small solid or hand-made bitmaps whose expected sizes and bytes
 * can be worked out by hand. Several cases build their input with solidImage, passing a screen
 * scale of 1 so that points equal pixels, then read back the size, scale or raw RGBA bytes. The
 * tests share no state, but those that start from solidImage fail with it too. One case needs a
 * main screen of scale 3.
 */
#include "render/photo/ImageUtilities.h"

#include <gtest/gtest.h>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Screen.h"

namespace mirvok {
namespace {

TEST(ImageUtilities, ColoursFromHexText) {
  const struct {
    const char* text;
    std::optional<ui::RGBA> expected;
  } cases[] = {
      {"#ff00ff80", ui::RGBA{1, 0, 1, 128 / 255.0}},
      {" #FF00FF80 \n", ui::RGBA{1, 0, 1, 128 / 255.0}},
      {"FF00FF80", ui::RGBA{1, 0, 1, 128 / 255.0}},
      {"FF00FF", std::nullopt},
      {"#FF00FF8", std::nullopt},
      {"##FF00FF80", std::nullopt},
      {"#FF00FZ80", std::nullopt},  // not hexadecimal: no colour rather than a guess
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto colour = colorFromHex(c.text);
    // Presence is compared first, so a text that parses when it should be refused stops here,
    // before an empty expected value is read.
    ASSERT_EQ(colour.has_value(), c.expected.has_value());
    if (colour) {
      EXPECT_EQ(colour->rgba(), *c.expected);
    }
  }
}

TEST(ImageUtilities, HexTextDropsTheFraction) {
  // 0.5 × 255 = 127.5 is cut to 127, which is 7F; rounding would give 80.
  EXPECT_EQ(hexString(ui::Color(1, 0, 1, 0.5)), "#FF00FF7F");
  EXPECT_EQ(hexString(ui::Color(0.999, 0.5, 0.0, 1)), "#FE7F00FF");
  EXPECT_EQ(hexString(*colorFromHex("#12AB34CD")), "#12AB34CD");  // round trip
}

TEST(ImageUtilities, SolidPictureIsMadeAtTheScreenScale) {
  ASSERT_EQ(ui::Screen::main().scale, 3);
  auto image = solidImage(ui::Color(1, 0, 0, 1), {10, 10});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->scale(), 1);
  EXPECT_EQ(image->size(), (cg::Size{30, 30}));
  EXPECT_EQ(image->pixels()[0], 255);
  EXPECT_EQ(image->pixels()[1], 0);
  EXPECT_EQ(image->pixels()[3], 255);
}

TEST(ImageUtilities, ResizedNeedsAFinitePositiveSize) {
  auto image = solidImage(ui::Color(0, 1, 0, 1), {4, 2}, 1);
  auto big = resized(*image, {8, 6});
  ASSERT_TRUE(big);
  EXPECT_EQ(big->size(), (cg::Size{8, 6}));
  EXPECT_FALSE(resized(*image, {0, 6}));
  EXPECT_FALSE(resized(*image, {std::numeric_limits<double>::infinity(), 6}));
}

TEST(ImageUtilities, RotatedSizesTheBoundingBox) {
  auto image = solidImage(ui::Color(0, 0, 1, 1), {30, 10}, 1);
  // The float angles lie just past the quarter and half turn, which makes the exact box a hair
  // larger than 10 × 30, so rounding down still gives whole sides.
  EXPECT_EQ(rotatedPicture(*image, 1.5707964f)->size(), (cg::Size{10, 30}));
  EXPECT_EQ(rotatedPicture(*image, 3.1415927f)->size(), (cg::Size{30, 10}));
  // 45°: (30 + 10) × cos 45° = 28.28…, rounded down.
  EXPECT_EQ(rotatedPicture(*image, 0.7853982f)->size(), (cg::Size{28, 28}));
}

TEST(ImageUtilities, DrawingHonoursOrientation) {
  // 2 × 1 bitmap, red then blue; orientation right shows it 1 × 2 with red on top.
  std::vector<uint8_t> px{255, 0, 0, 255, 0, 0, 255, 255};
  auto image = ui::Image::make(2, 1, px, 1, ui::Image::Orientation::right);
  ASSERT_EQ(image->size(), (cg::Size{1, 2}));
  auto drawn = resized(*image, {1, 2});
  ASSERT_TRUE(drawn);
  // The result is one pixel wide: bytes 0 to 3 are the top pixel, 4 to 7 the bottom one.
  const auto& out = drawn->pixels();
  EXPECT_EQ(out[0], 255);  // top: red
  EXPECT_EQ(out[6], 255);  // bottom: blue
}

TEST(ImageUtilities, DisplayedImageRectIsAspectFitInWholePoints) {
  auto view = ui::ImageView::make(solidImage(ui::Color(1, 1, 1, 1), {400, 300}, 1));
  // Width limits the fit, since 333 / 400 is less than 500 / 300. The gap above, (500 - 249.75) /
  // 2 = 125.125, loses its fraction too.
  view->setFrame(cg::Rect(0, 0, 333, 500));
  auto rect = displayedImageRect(*view);
  ASSERT_TRUE(rect);
  // k = 333 / 400; 300 × k = 249.75.
  EXPECT_EQ(*rect, cg::Rect(0, 125, 333, 249));
  view->setFrame(cg::Rect(0, 0, 0, 500));
  EXPECT_FALSE(displayedImageRect(*view));
  EXPECT_FALSE(displayedImageRect(*ui::ImageView::make()));
}

TEST(ImageUtilities, LanczosScalesTheExtent) {
  auto image = ciImage(*solidImage(ui::Color(1, 1, 1, 1), {40, 20}, 1));
  auto scaled = lanczosScaled(image, 0.5);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->extent(), cg::Rect(0, 0, 20, 10));
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

TEST(ImageUtilities, RenderedKeepsTheReceiversScaleAndFallsBackToIt) {
  auto receiver =
      ui::Image::make(2, 2, std::vector<uint8_t>(16, 255), 2, ui::Image::Orientation::down);
  const ci::Image red = ciImage(*solidImage(ui::Color(1, 0, 0, 1), {6, 4}, 1));
  for (const auto& space :
       {cg::ColorSpaceRef(), cg::ColorSpace::sRGB(), cg::ColorSpace::itur2100HLG()}) {
    auto out = rendered(receiver, red, space);
    ASSERT_NE(out, receiver);
    EXPECT_EQ(out->pixelWidth(), 6);
    EXPECT_EQ(out->scale(), 2);
    EXPECT_EQ(out->orientation(), ui::Image::Orientation::down);
    // The HLG pass comes out in Display P3, where sRGB red has a red byte near 234, hence a bound
    // instead of 255.
    EXPECT_GT(out->pixels()[0], 200);
  }
  // One extent is empty and the other infinite, so neither can be rendered. Comparing pointers
  // shows that the receiver itself comes back, not a copy.
  EXPECT_EQ(rendered(receiver, ci::Image::empty(), nullptr), receiver);
  EXPECT_EQ(rendered(receiver, ci::Image::constantColor(ci::Color::white()), nullptr), receiver);
}

}  // namespace
}  // namespace mirvok
