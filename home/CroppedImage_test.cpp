#include "home/CroppedImage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Context.h"

namespace mirvok {
namespace {

// A w × h picture whose every pixel differs: red by column, green by row.
std::shared_ptr<const ui::Image> picture(int64_t w, int64_t h, double scale = 1,
                                         ui::Image::Orientation o = ui::Image::Orientation::up) {
  std::vector<uint8_t> rgba(size_t(w * h * 4));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* p = &rgba[size_t((y * w + x) * 4)];
      p[0] = uint8_t(20 + x * 40);
      p[1] = uint8_t(20 + y * 40);
      p[2] = 90;
      p[3] = 255;
    }
  return ui::Image::make(w, h, std::move(rgba), scale, o);
}

std::vector<uint8_t> rgbaBytes(const cg::Image& image) {
  const auto converted = image.converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  std::vector<uint8_t> out;
  for (size_t y = 0; y < converted->height(); ++y)
    out.insert(out.end(), converted->row(y), converted->row(y) + converted->width() * 4);
  return out;
}

// The whole picture, as shown in `size` points, neither moved nor zoomed.
CropperState wholePicture(cg::Size size, int64_t orientation = 0) {
  CropperState s;
  s.viewFrame = cg::Rect(0, 0, 390, 600);
  s.imageOrientationRawValue = orientation;
  s.cropBoxFrame = cg::Rect(0, 0, size.width, size.height);
  s.imageViewBoundsSize = size;
  return s;
}

TEST(CroppedImageTest, PicturesThatCannotBeCutComeBackAsTheyAre) {
  struct Case {
    const char* name;
    std::shared_ptr<const ui::Image> image;
    CropperState state;
  };
  auto narrowView = wholePicture({8, 6});
  narrowView.viewFrame = cg::Rect(0, 0, 1, 600);
  auto noBox = wholePicture({8, 6});
  noBox.cropBoxFrame = cg::Rect(0, 0, 0, 6);
  auto badTurn = wholePicture({8, 6});
  badTurn.imageOrientationRawValue = 9;
  auto infinite = wholePicture({8, 6});
  infinite.cropBoxFrame = cg::Rect(0, 0, 8, 1e-300);  // the width at its proportions is not finite
  auto tiny = wholePicture({8, 6});
  tiny.imageViewBoundsSize = {8000, 6000};  // well under one pixel
  const std::vector<Case> cases = {
      {"a 1 × 1 picture", picture(1, 1), wholePicture({1, 1})},
      {"a view 1 point wide", picture(8, 6), narrowView},
      {"an empty crop box", picture(8, 6), noBox},
      {"an orientation outside 0…7", picture(8, 6), badTurn},
      {"an output that is not finite", picture(8, 6), infinite},
      {"an output under one pixel", picture(8, 6), tiny},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(croppedImage(c.image, c.state), c.image);
  }
}

TEST(CroppedImageTest, OutputsAreHeldToTheLimitsAtTheCropsProportions) {
  // Limits scaled down 100 times keep the test's bitmaps small; the rule is the same.
  const CropOutputLimits limits{128, 512};
  struct Case {
    const char* name;
    cg::Size crop;
    cg::Size expected;
  };
  const std::vector<Case> cases = {
      {"a panorama", {60000, 1000}, {512, 8}},
      {"a large square", {20000, 20000}, {128, 128}},
      {"a tall strip", {1000, 60000}, {8, 512}},
      {"within the limits", {100, 50}, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture is as many points as the crop: 60 × 1 pixels at a scale of 1/1000 and so on.
    const double scale = 1.0 / 1000;
    auto image = picture(int64_t(std::round(c.crop.width * scale)), int64_t(std::round(c.crop.height * scale)),
                         scale);
    if (c.crop.width < 1000 || c.crop.height < 1000) image = picture(int64_t(c.crop.width), int64_t(c.crop.height));
    const auto out = croppedImage(image, wholePicture(c.crop), limits);
    ASSERT_NE(out, image);
    EXPECT_EQ(out->pixelWidth(), int64_t(c.expected.width));
    EXPECT_EQ(out->pixelHeight(), int64_t(c.expected.height));
    EXPECT_EQ(out->orientation(), ui::Image::Orientation::up);
  }
}

TEST(CroppedImageTest, EveryOrientationIsCutFromTheUprightPicture) {
  // A 4 × 2 picture shown in each orientation: the stored pixels that land at the top-left and
  // top-right corners of the upright picture, as the EXIF orientations define them.
  struct Case {
    int raw;
    cg::Size shown;
    int leftX, leftY, rightX, rightY;
  };
  const std::vector<Case> cases = {
      {0, {4, 2}, 0, 0, 3, 0},  // up
      {1, {4, 2}, 3, 1, 0, 1},  // down
      {2, {2, 4}, 3, 0, 3, 1},  // left
      {3, {2, 4}, 0, 1, 0, 0},  // right
      {4, {4, 2}, 3, 0, 0, 0},  // up, mirrored
      {5, {4, 2}, 0, 1, 3, 1},  // down, mirrored
      {6, {2, 4}, 0, 0, 0, 1},  // left, mirrored
      {7, {2, 4}, 3, 1, 3, 0},  // right, mirrored
  };
  const auto source = picture(4, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const auto out = croppedImage(source, wholePicture(c.shown, c.raw));
    ASSERT_NE(out, source);
    ASSERT_EQ(out->pixelWidth(), int64_t(c.shown.width));
    ASSERT_EQ(out->pixelHeight(), int64_t(c.shown.height));
    const auto bytes = rgbaBytes(*out->cgImage());
    const size_t right = size_t(out->pixelWidth() - 1) * 4;
    EXPECT_EQ(bytes[0], 20 + 40 * c.leftX);
    EXPECT_EQ(bytes[1], 20 + 40 * c.leftY);
    EXPECT_EQ(bytes[right], 20 + 40 * c.rightX);
    EXPECT_EQ(bytes[right + 1], 20 + 40 * c.rightY);
  }
}

TEST(CroppedImageTest, CuttingTheRightHalfAndStraightening) {
  const auto source = picture(8, 4);
  // The box over the right half: the picture moved left by a quarter of its width.
  auto half = wholePicture({8, 4});
  half.cropBoxFrame = cg::Rect(0, 0, 4, 4);
  half.photoTranslation = {-2, 0};
  const auto right = croppedImage(source, half);
  ASSERT_EQ(right->pixelWidth(), 4);
  ASSERT_EQ(right->pixelHeight(), 4);
  const auto cut = rgbaBytes(*right->cgImage());
  const auto whole = rgbaBytes(*source->cgImage());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(cut[size_t((y * 4 + x) * 4)], whole[size_t((y * 8 + x + 4) * 4)]) << x << "," << y;

  // A small straighten keeps the box's size and turns the content.
  auto turned = wholePicture({8, 4});
  turned.angle = 0.05;
  const auto straightened = croppedImage(source, turned);
  EXPECT_EQ(straightened->pixelWidth(), 8);
  EXPECT_EQ(straightened->pixelHeight(), 4);
  EXPECT_NE(rgbaBytes(*straightened->cgImage()), whole);
}

TEST(CroppedImageTest, CutsPastTheCanvasSideAreDrawnInTilesAndJoined) {
  // 40000 × 20: red above the middle, blue below; its top half is cut.
  std::vector<uint8_t> rgba(size_t(40000) * 20 * 4);
  for (size_t y = 0; y < 20; ++y)
    for (size_t x = 0; x < 40000; ++x) {
      uint8_t* p = &rgba[(y * 40000 + x) * 4];
      p[0] = y < 10 ? 220 : 10, p[1] = 30, p[2] = y < 10 ? 10 : 220, p[3] = 255;
    }
  const auto strip = ui::Image::make(40000, 20, std::move(rgba), 1, ui::Image::Orientation::up);
  auto topHalf = wholePicture({40000, 20});
  topHalf.cropBoxFrame = cg::Rect(0, 0, 40000, 10);
  topHalf.photoTranslation = {0, 5};
  const auto top = croppedImage(strip, topHalf);
  ASSERT_TRUE(top);
  ASSERT_NE(top, strip);
  EXPECT_EQ(top->pixelWidth(), 40000);
  EXPECT_EQ(top->pixelHeight(), 10);
  const auto cut = rgbaBytes(*top->cgImage());
  for (size_t x : {size_t(0), size_t(16383), size_t(16384), size_t(32767), size_t(39999)})
    for (size_t y : {size_t(0), size_t(9)}) {
      const uint8_t* p = &cut[(y * 40000 + x) * 4];
      EXPECT_GT(p[0], 200) << x << "," << y;
      EXPECT_LT(p[2], 40) << x << "," << y;
    }

  // A panorama of 60000 × 1000 points comes out at the limits' 51200 × 853, every tile drawn.
  const auto panorama = croppedImage(picture(60, 1, 1.0 / 1000), wholePicture({60000, 1000}));
  ASSERT_TRUE(panorama);
  EXPECT_EQ(panorama->pixelWidth(), 51200);
  EXPECT_EQ(panorama->pixelHeight(), 853);
  const auto bitmap = panorama->cgImage();
  for (size_t x : {size_t(0), size_t(16384), size_t(32767), size_t(51199)}) {
    const uint8_t* p = bitmap->row(852) + x * 4;
    EXPECT_NE(p[0] | p[1] | p[2] | p[3], 0) << x;
  }
}

TEST(CroppedImageTest, ACutPastTheBitmapLimitsIsRefusedNotTheSource) {
  // 51200 × 51200 is past the pixels a bitmap may hold.
  const auto source = picture(64, 64, 1.0 / 800);
  const auto out =
      croppedImage(source, wholePicture({51200, 51200}), CropOutputLimits{51200, 51200});
  EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace mirvok
