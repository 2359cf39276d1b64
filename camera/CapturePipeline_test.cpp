/*
 * Checks the band arithmetic and the photo path on synthetic JPEGs whose colours encode the
 * position of each pixel. Because red follows the column and green the row, a test can read a few
 * pixels of the result and tell how the picture was turned or mirrored. The photo tests build
 * their input with sensorJPEG and shot, then run processCapturedPhoto with a real rendering
 * context. The live preview path is not exercised here.
 */
#include "camera/CapturePipeline.h"

#include <gtest/gtest.h>

#include "platform/graphics/ImageDestination.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// A sensor JPEG of w × h whose pixels tell their position, as the photo output delivers it.
fnd::Data sensorJPEG(size_t w, size_t h) {
  auto data = std::make_shared<std::vector<uint8_t>>(w * h * 4);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = data->data() + (y * w + x) * 4;
      // Red grows from 0 at the left to 255 at the right, green likewise from top to bottom. Both
      // sides must be at least 2, or the division is by zero.
      p[0] = uint8_t(x * 255 / (w - 1));
      p[1] = uint8_t(y * 255 / (h - 1));
      p[2] = uint8_t((x + y) % 2 ? 200 : 30);
      p[3] = 255;
    }
  auto bitmap = cg::Image::make(w, h, w * 4, cg::PixelFormat::rgba8(),
                                cg::ColorSpace::sRGB(), data);
  auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
  destination->addImage(bitmap);
  EXPECT_TRUE(destination->finalize());
  return destination->data();
}

// Expects four bytes per pixel and rows without padding; x and y must lie inside the image.
std::array<uint8_t, 4> pixel(const ui::Image& image, int64_t x, int64_t y) {
  std::array<uint8_t, 4> p{};
  std::copy_n(image.pixels().data() + size_t((y * image.pixelWidth() + x) * 4), 4, p.begin());
  return p;
}

// Generation and reviewing keep their defaults, since processCapturedPhoto reads just the position
// and the look.
CaptureSnapshot shot(av::CaptureDevicePosition position, std::string look = "NO FILTER") {
  CaptureSnapshot s;
  s.position = position;
  s.lookID = std::move(look);
  return s;
}

TEST(CapturePipeline, PortraitBandIsTheCentredNineBySixteenCut) {
  const struct {
    cg::Size size;
    cg::Rect band;
  } cases[] = {
      {{3024, 4032}, {378, 0, 2268, 4032}},  // a 4032 × 3024 sensor photo held upright
      {{4032, 3024}, {1165, 0, 1701, 3024}},
      {{9, 16}, {0, 0, 9, 16}},
      {{10, 40}, {0, 11, 10, 18}},
      {{1, 1}, {0, 0, 1, 1}},
      {{0, 5}, {}},
      {{7.9, 0.5}, {}},
  };
  // In the table, 1 × 1 counts as wider than 9:16, and its width of 0.56 rounds up to 1, so a tiny
  // picture still has a band.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
    EXPECT_EQ(portraitBand(c.size), c.band);
  }
}

TEST(CapturePipeline, EachOrientationAndCameraGivesTwoVersionsOfOneBand) {
  test::loadBundleOnce();
  // Stored as 96 × 64, the band is 64 * 9 / 16 = 36 wide. After a quarter turn the picture is 64 ×
  // 96 and the band 96 * 9 / 16 = 54 wide.
  const fnd::Data jpeg = sensorJPEG(96, 64);
  const auto context = ci::Context::make();
  const struct {
    uint32_t orientation;
    int64_t width, height;
  } cases[] = {
      {1, 36, 64}, {2, 36, 64}, {3, 36, 64}, {4, 36, 64},  // stored upright or flipped
      {5, 54, 96}, {6, 54, 96}, {7, 54, 96}, {8, 54, 96},  // a quarter turn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const auto back = processCapturedPhoto(jpeg, c.orientation, shot(av::CaptureDevicePosition::back, "BW01"), *context);
    const auto front = processCapturedPhoto(jpeg, c.orientation, shot(av::CaptureDevicePosition::front, "BW01"), *context);
    ASSERT_TRUE(back && front);
    for (const CaptureImage* photo : {&*back, &*front})
      for (const auto& version : {photo->originalImage, photo->processedImage}) {
        ASSERT_TRUE(version);
        EXPECT_EQ(version->pixelWidth(), c.width);
        EXPECT_EQ(version->pixelHeight(), c.height);
        // The turn is in the pixels themselves, so no orientation is left for a view to apply.
        EXPECT_EQ(version->orientation(), ui::Image::Orientation::up);
      }
    EXPECT_EQ(back->filter, "BW01");
    // The front camera's versions are the left-right mirrors of the back camera's.
    for (int64_t y : {int64_t(0), c.height / 2, c.height - 1})
      for (int64_t x : {int64_t(0), int64_t(5), c.width - 1}) {
        // Column 5 of a 36 wide front photo equals column 30 of the back one. This holds because
        // the margins beside the band are equal, 30 pixels on each side of 96 or 5 on each side of
        // 64.
        EXPECT_EQ(pixel(*front->originalImage, x, y), pixel(*back->originalImage, c.width - 1 - x, y));
        EXPECT_EQ(pixel(*front->processedImage, x, y),
                  pixel(*back->processedImage, c.width - 1 - x, y));
      }
    // The look changes the looked version only.
    EXPECT_NE(pixel(*back->processedImage, 3, 3), pixel(*back->originalImage, 3, 3));
  }
}

TEST(CapturePipeline, OrientationSixStandsTheSensorFrameUpright) {
  const auto photo = processCapturedPhoto(sensorJPEG(96, 64), 6, shot(av::CaptureDevicePosition::back),
                                          *ci::Context::make());
  ASSERT_TRUE(photo);
  // Turned a quarter clockwise: the sensor's left edge (red 0) is the picture's top, its top
  // edge (green 0) the picture's right.
  const auto top = pixel(*photo->originalImage, 27, 0);
  const auto bottom = pixel(*photo->originalImage, 27, 95);
  // Column 27 is the middle of the 54 wide band. Red would be 0 at the top and 255 at the bottom;
  // the limits leave room for JPEG loss.
  EXPECT_LT(top[0], 40);
  EXPECT_GT(bottom[0], 215);
  // Column 53 comes from sensor row 5, with green near 20, and column 0 from sensor row 58, with
  // green near 234.
  EXPECT_LT(pixel(*photo->originalImage, 53, 48)[1], pixel(*photo->originalImage, 0, 48)[1]);
  // No look: both versions are the same picture.
  EXPECT_EQ(photo->originalImage->pixels(), photo->processedImage->pixels());
}

TEST(CapturePipeline, UnusablePhotosAreDropped) {
  const auto context = ci::Context::make();
  const fnd::Data jpeg = sensorJPEG(16, 12);
  const auto back = shot(av::CaptureDevicePosition::back);
  // The first three calls use a good JPEG and fail on the orientation alone, with 0 and 9 just
  // outside the range. The last two have a valid orientation and fail on the data.
  EXPECT_FALSE(processCapturedPhoto(jpeg, std::nullopt, back, *context));
  EXPECT_FALSE(processCapturedPhoto(jpeg, 0, back, *context));
  EXPECT_FALSE(processCapturedPhoto(jpeg, 9, back, *context));
  EXPECT_FALSE(processCapturedPhoto(fnd::dataFromString("not a picture"), 6, back, *context));
  EXPECT_FALSE(processCapturedPhoto({}, 6, back, *context));
}

}  // namespace
}  // namespace mirvok
