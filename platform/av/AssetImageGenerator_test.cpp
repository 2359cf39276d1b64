/*
 * Checks the image generator against clips whose content is known in advance. Most tests use a
 * 64x48 clip that encodes the frame number in its red level, so a returned picture tells which
 * frame it came from. Others write their own clips to cover conversion widths, rotation and
 * reordered frames. Exact-frame tests set both tolerances to zero, because the infinite default
 * may return an earlier frame.
 */
#include "platform/av/AssetImageGenerator.h"

#include <future>

#include <gtest/gtest.h>

#include "platform/av/TestClips.h"
#include "platform/av/internal/VideoDecoder.h"
#include "platform/graphics/TestImages.h"
#include "platform/foundation/testdata/Waiting.h"

namespace av {
namespace {

// Frame number of a numbered clip's picture, read from its red level at (x, y).
int frameAt(const cg::Image& image, size_t x, size_t y) {
  // Frame n is painted with red 16 + 6n, so a level of 76 reads as frame 10. Steps of six let
  // rounding absorb coding errors of less than three levels.
  const float red = cg::test::pixelAt(image, x, y)[0] * 255.0f;
  return int(std::lround((red - 16.0f) / 6.0f));
}

class AssetImageGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("clip.mov");
    ASSERT_EQ(test::writeClip(path_, clip_), AssetWriter::Status::completed);
    asset_ = Asset::make(fnd::URL::fileURL(path_));
  }
  test::TempDir dir_;
  test::ClipOptions clip_;
  std::string path_;
  std::shared_ptr<Asset> asset_;
};

TEST_F(AssetImageGeneratorTest, ZeroToleranceGivesTheExactFrame) {
  auto generator = AssetImageGenerator::make(asset_);
  generator->setRequestedTimeToleranceBefore(Time::zero());
  generator->setRequestedTimeToleranceAfter(Time::zero());
  // 21/60 lies between frame 10 at 20/60 and frame 11 at 22/60, so frame 10 is still on screen.
  // 599/600 falls just before the end, in frame 29. 5 s and -1 s lie outside the clip and clamp to
  // its last and first frames.
  struct Case {
    Time at;
    int frame;
  } cases[] = {{Time::zero(), 0},     {Time(10, 30), 10},  {Time(21, 60), 10},
               {Time(599, 600), 29},  {Time(17, 30), 17},  {Time(5, 1), 29},
               {Time(-1, 1), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.seconds());
    Time actual;
    cg::ImageRef image = generator->copyCGImage(c.at, &actual);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 64u);
    EXPECT_EQ(image->height(), 48u);
    // The point (40, 40) is clear of the white top-left quarter, which would hide the red level.
    EXPECT_EQ(frameAt(*image, 40, 40), c.frame);
    // The time reported is the frame's own: asking for 21/60 gives 10/30.
    EXPECT_EQ(actual, Time(c.frame, 30));
  }
}

TEST_F(AssetImageGeneratorTest, FramesOfEveryWidthAreConvertedToTheirLastColumn) {
  // The fast converter once left the last four columns of some widths black.
  for (int w : {180, 420, 426, 172, 360}) {
    SCOPED_TRACE(w);
    const std::string file = dir_.file("w" + std::to_string(w) + ".mov");
    ASSERT_TRUE(test::ffmpeg("-f lavfi -i color=c=0x60a040:size=" + std::to_string(w) +
                             "x64:rate=30:duration=0.2 -c:v libx264 -pix_fmt yuv420p \"" + file +
                             "\""));
    // The clip is one flat colour that is far from black, so a black column can only come from the
    // conversion.
    EXPECT_EQ(test::blackColumns(Asset::make(fnd::URL::fileURL(file)), Time(1, 30)), 0);
  }
}

TEST_F(AssetImageGeneratorTest, MaximumSizeKeepsTheAspectRatio) {
  auto generator = AssetImageGenerator::make(asset_);
  struct Case {
    cg::Size maximum;
    size_t w, h;
  } cases[] = {{{32, 32}, 32, 24}, {{480, 480}, 64, 48}, {{0, 12}, 16, 12}};
  // 32x32 halves the picture, as the width is the tighter limit. 480x480 leaves it alone, since
  // images are not enlarged. With the width unset, a height of 12 gives 12/48 = 0.25 and so 16x12.
  for (const Case& c : cases) {
    generator->setMaximumSize(c.maximum);
    cg::ImageRef image = generator->copyCGImage(Time(1, 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), c.w);
    EXPECT_EQ(image->height(), c.h);
  }
}

TEST_F(AssetImageGeneratorTest, PreferredTransformTurnsThePicture) {
  const std::string rotated = dir_.file("rot.mov");
  test::ClipOptions clip;
  // The matrix sends (x, y) to (48 - y, x); the 48 moves the turned picture back to non-negative
  // coordinates, giving 48x64.
  clip.transform = {0, 1, -1, 0, 48, 0};  // a quarter turn clockwise
  ASSERT_EQ(test::writeClip(rotated, clip), AssetWriter::Status::completed);
  auto generator = AssetImageGenerator::make(Asset::make(fnd::URL::fileURL(rotated)));
  // Without the setting the picture comes out as stored, 64 wide.
  cg::ImageRef plain = generator->copyCGImage(Time::zero());
  EXPECT_EQ(plain->width(), 64u);
  generator->setAppliesPreferredTrackTransform(true);
  cg::ImageRef upright = generator->copyCGImage(Time::zero());
  ASSERT_EQ(upright->width(), 48u);
  ASSERT_EQ(upright->height(), 64u);
  // The white top-left quarter of the source is now at the top right.
  EXPECT_GT(cg::test::pixelAt(*upright, 44, 2)[2], 0.9f);
  // This point comes from (2, 46) in the source, near the bottom left, outside the white quarter.
  // Blue tells the two apart.
  EXPECT_LT(cg::test::pixelAt(*upright, 2, 2)[2], 0.5f);
}

TEST_F(AssetImageGeneratorTest, CompositionHandlerShapesTheImage) {
  auto composition = VideoComposition::makeWithAsset(
      asset_, [](const std::shared_ptr<AsynchronousCIImageFilteringRequest>& request) {
        request->finishWithImage(request->sourceImage().applyingFilter("CIColorInvert"), nullptr);
      });
  auto generator = AssetImageGenerator::make(asset_);
  generator->setVideoComposition(composition);
  cg::ImageRef image = generator->copyCGImage(Time::zero());
  ASSERT_NE(image, nullptr);
  EXPECT_LT(cg::test::pixelAt(*image, 2, 2)[0], 0.3f);  // white became dark

  auto failing = VideoComposition::makeWithAsset(
      asset_, [](const std::shared_ptr<AsynchronousCIImageFilteringRequest>& request) {
        request->finishWithError(std::make_shared<fnd::Error>("no look"));
      });
  generator->setVideoComposition(failing);
  // The error the handler gave to finishWithError has to reach the caller as an exception, not as
  // an empty image.
  EXPECT_THROW(generator->copyCGImage(Time::zero()), fnd::Error);
}

TEST_F(AssetImageGeneratorTest, BatchAnswersEveryTimeInOrder) {
  auto generator = AssetImageGenerator::make(asset_);
  generator->setRequestedTimeToleranceBefore(Time::zero());
  generator->setRequestedTimeToleranceAfter(Time::zero());
  // Filled on the queue's thread without a lock: the handler calls come one after another from a
  // single block, and the promise hands the finished vector to the test thread.
  std::vector<std::pair<Time, int>> answers;
  std::promise<void> done;
  const std::vector<Time> times = {Time(0, 1), Time(15, 30), Time(29, 30)};
  generator->generateCGImagesAsynchronously(
      times, [&](Time requested, cg::ImageRef image, Time, AssetImageGenerator::Result result,
                 ErrorRef) {
        // -1 matches no frame number, so a failed or cancelled image shows up in the comparisons
        // below.
        answers.push_back({requested, result == AssetImageGenerator::Result::succeeded && image
                                          ? frameAt(*image, 40, 40)
                                          : -1});
        if (answers.size() == times.size()) done.set_value();
      });
  ASSERT_TRUE(fnd::test::ready(done.get_future(), "every image answered"));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (std::pair<Time, int>{Time(0, 1), 0}));
  EXPECT_EQ(answers[1], (std::pair<Time, int>{Time(15, 30), 15}));
  EXPECT_EQ(answers[2], (std::pair<Time, int>{Time(29, 30), 29}));
}

// Every exact seek in clips with reordered frames gives the frame a full decode has on screen
// there, with its picture: at a steady rate, and with gaps between frames.
TEST(AssetImageGeneratorClipTest, ExactSeeksMatchAFullDecode) {
  test::TempDir dir;
  // The second filter drops frames 20 to 26 and 50 to 52, 10 of the 90, so some frames stay on
  // screen much longer than 1/30 s.
  struct Case {
    const char* name;
    const char* filter;
  } cases[] = {{"steady", "null"},
               {"gaps", "select='not(between(n\\,20\\,26))*not(between(n\\,50\\,52))'"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".mp4");
    // Variable frame rate output keeps the gaps; a constant rate would fill them with repeated
    // frames.
    ASSERT_TRUE(test::ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=30:duration=3 -vf \"" +
                             std::string(c.filter) +
                             "\" -fps_mode vfr -c:v libx264 -preset veryfast -g 30 "
                             "-pix_fmt yuv420p \"" + path + "\""));
    // The reference is a plain front-to-back decode, which involves no seeking.
    std::vector<VideoDecoder::Frame> all;
    VideoDecoder decoder(path, 1);
    while (std::optional<VideoDecoder::Frame> f = decoder.next()) all.push_back(std::move(*f));
    ASSERT_GT(all.size(), 60u);

    auto generator = AssetImageGenerator::make(Asset::make(fnd::URL::fileURL(path)));
    generator->setRequestedTimeToleranceBefore(Time::zero());
    generator->setRequestedTimeToleranceAfter(Time::zero());
    // Forward, then backward through the clip, so the kept decoder seeks both ways.
    std::vector<int> ticks;
    // Ticks are sixtieths of a second, so even ones fall on a frame's time at the steady rate and
    // odd ones halfway between two.
    for (int k = 0; k < 180; k += 7) ticks.push_back(k);
    for (int k = 176; k > 0; k -= 11) ticks.push_back(k);
    for (int k : ticks) {
      const Time t(k, 60);
      SCOPED_TRACE(k);
      // Finds the last frame not after t. In the clip with gaps, tick 42 is 21/30 s, where frame
      // 21 was dropped, so frame 19 is expected.
      size_t want = 0;
      while (want + 1 < all.size() && !(t < all[want + 1].time)) ++want;
      Time actual;
      cg::ImageRef image = generator->copyCGImage(t, &actual);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(actual, all[want].time);
      const cg::PixelBuffer& ref = *all[want].image;
      for (size_t y : {8u, 40u}) {
        for (size_t x : {10u, 50u, 90u}) {
          const uint8_t* px = ref.baseAddress() + y * ref.bytesPerRow() + x * 4;
          const auto got = cg::test::pixelAt(*image, x, y);
          // The reference stores blue first while pixelAt gives red first, hence the crossed
          // indices. One level of difference is allowed for rounding.
          EXPECT_NEAR(got[0] * 255.0f, px[2], 1.0f);
          EXPECT_NEAR(got[2] * 255.0f, px[0], 1.0f);
        }
      }
    }
  }
}

}  // namespace
}  // namespace av
