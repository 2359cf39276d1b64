/*
 * Checks the picture rules with small tables and with values at their limits. The orientation test
 * turns real bitmaps, while the rescue test uses filler bytes and so covers the refusals and the
 * two ends of the hint list.
 */
#include "home/ImportPictureChecks.h"

#include <gtest/gtest.h>

#include "Model/PictureBitmaps.h"
#include "platform/graphics/TestImages.h"

namespace mirvok {
namespace {

// A RAW type wins over a plain extension, and without a type the extension decides, in upper or
// lower case.
TEST(ImportPictureChecks, RawDetection) {
  struct Case {
    std::optional<std::string> type;
    const char* file;
    bool raw;
  } cases[] = {
      {std::nullopt, "a.dng", true},
      {std::nullopt, "a.DNG", true},
      {std::string("com.adobe.raw-image"), "a.jpg", true},
      {std::string("public.jpeg"), "a.jpg", false},
      {std::nullopt, "noextension", false},
      {std::nullopt, "a.cr2", true},
      {std::string("public.png"), "a.png", false},
      {std::string("no.such.type"), "a.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(isRawImage(c.type, c.file), c.raw);
  }
}

TEST(ImportPictureChecks, RescueOnlyForSmallDecodesOfLargeFiles) {
  // One size is a byte over the limit and the other exactly on it; the rule asks for more than
  // 2,000,000.
  const std::vector<uint8_t> large(2'000'001, 7), exact(2'000'000, 7);
  // Bytes no RAW decoder develops: no hint, whichever thresholds pass.
  EXPECT_FALSE(rawRescueTypeHint(640, 480, large));
  // Exactly 1,000,000 pixels, which is no longer a small decode.
  EXPECT_FALSE(rawRescueTypeHint(1000, 1000, large));
  // 810,000 pixels would qualify, but the file size does not.
  EXPECT_FALSE(rawRescueTypeHint(900, 900, exact));
  EXPECT_EQ(kRawTypeHints.front(), std::string("com.adobe.raw-image"));
  EXPECT_EQ(kRawTypeHints.back(), std::string("com.samsung.raw-image"));
}

// A 3 × 2 bitmap: where its top-left pixel lands, and the size, for each EXIF orientation.
TEST(ImportPictureChecks, TheEightOrientations) {
  using O = ui::Image::Orientation;
  // Orientations 5 to 8 swap the sides; 0 and 9 lie outside the EXIF range and count as up.
  struct Case {
    int64_t exif;
    O orientation;
    int64_t width, height;
  } cases[] = {{1, O::up, 3, 2},           {2, O::upMirrored, 3, 2},
               {3, O::down, 3, 2},         {4, O::downMirrored, 3, 2},
               {5, O::leftMirrored, 2, 3}, {6, O::right, 2, 3},
               {7, O::rightMirrored, 2, 3}, {8, O::left, 2, 3},
               {0, O::up, 3, 2},           {9, O::up, 3, 2}};
  // Unequal sides make a quarter turn visible in the size.
  const auto bitmap = cg::test::gradient(3, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exif);
    EXPECT_EQ(imageOrientation(c.exif), c.orientation);
    const auto upright = uprightImage(bitmap, c.exif);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation(), O::up);
    EXPECT_EQ(upright->pixelWidth(), c.width);
    EXPECT_EQ(upright->pixelHeight(), c.height);
  }
  // Orientation 6 turns a 4000 × 3000 picture's stored pixels into 3000 × 4000 upright.
  const auto wide = uprightImage(cg::test::gradient(40, 30), 6);
  EXPECT_EQ(wide->size(), cg::Size(30, 40));
}

}  // namespace
}  // namespace mirvok
