/*
 * Checks composition edits by playing them back: a generated clip whose red level tells its frames
 * apart is cut, reordered and stretched, and the frames that come out are identified by colour.
 * The image generator tests which source frame shows at a given time, while the reader counts the
 * frames in the whole result. Further tests cover refused insertions and edits made directly on a
 * track.
 */
#include "platform/av/MutableComposition.h"

#include <gtest/gtest.h>

#include "platform/av/AssetImageGenerator.h"
#include "platform/av/AssetReader.h"
#include "platform/av/TestClips.h"
#include "platform/graphics/TestImages.h"

namespace av {
namespace {

// Turns the red level at one pixel back into a frame number: a level of 136 gives (136 - 16) / 6 =
// 20. Rounding absorbs colour errors of less than half a step, about 3 levels.
int frameAt(const cg::Image& image) {
  const float red = cg::test::pixelAt(image, 40, 40)[0] * 255.0f;
  return int(std::lround((red - 16.0f) / 6.0f));
}

// Each test gets a freshly written clip in its own temporary directory.
class MutableCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = dir_.file("clip.mov");
    ASSERT_EQ(test::writeClip(path), AssetWriter::Status::completed);  // 30 frames at 30 fps
    clip_ = Asset::make(fnd::URL::fileURL(path));
  }
  // Reads the asset to its end through a video composition made from its own properties and
  // returns the time of each frame delivered. It also expects the reader to finish as completed,
  // so a read that fails midway cannot pass as a short result.
  std::vector<Time> frameTimes(const AssetRef& asset) {
    auto reader = AssetReader::make(asset);
    auto out = AssetReaderVideoCompositionOutput::make(asset->tracksWithMediaType(MediaType::video),
                                                       cg::PixelBuffer::Format::BGRA32);
    out->setVideoComposition(VideoComposition::makeWithPropertiesOfAsset(asset));
    reader->addOutput(out);
    EXPECT_TRUE(reader->startReading());
    std::vector<Time> times;
    while (SampleBufferRef s = out->copyNextSampleBuffer()) times.push_back(s->presentationTimeStamp());
    EXPECT_EQ(reader->status(), AssetReader::Status::completed);
    return times;
  }
  test::TempDir dir_;
  std::shared_ptr<Asset> clip_;
};

TEST_F(MutableCompositionTest, InsertedRangesPlayInOrder) {
  auto composition = MutableComposition::make();
  // Frames 20–29, then frames 0–9.
  composition->insertTimeRange({Time(0, 1), Time(1, 3)}, *clip_, Time::zero());
  // Inserted second but at zero too, so it pushes the first range back by 1/3 s.
  composition->insertTimeRange({Time(2, 3), Time(1, 3)}, *clip_, Time::zero());
  // Two ranges of 1/3 s each.
  EXPECT_EQ(composition->duration(), Time(2, 3));
  auto video = composition->tracksWithMediaType(MediaType::video);
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0]->naturalSize(), (cg::Size{64, 48}));
  // The insertion point lies on a segment boundary, so nothing was split and each insertion is
  // still one segment.
  ASSERT_EQ(video[0]->segments().size(), 2u);

  auto generator = AssetImageGenerator::make(composition);
  // With no tolerance on either side the generator has to return the frame for the exact time, not
  // a nearby one.
  generator->setRequestedTimeToleranceBefore(Time::zero());
  generator->setRequestedTimeToleranceAfter(Time::zero());
  struct Case {
    Time at;
    // The cases take the first and last frame of the first range, then the first and a middle
    // frame of the second, so a join that is off by one frame shows up.
    int frame;
  } cases[] = {{Time(0, 30), 20}, {Time(9, 30), 29}, {Time(10, 30), 0}, {Time(15, 30), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.seconds());
    EXPECT_EQ(frameAt(*generator->copyCGImage(c.at)), c.frame);
  }
  // 2/3 s at 30 frames a second.
  EXPECT_EQ(frameTimes(composition).size(), 20u);
}

TEST_F(MutableCompositionTest, SlowMotionStretchesTheRange) {
  auto composition = MutableComposition::make();
  composition->insertTimeRange({Time::zero(), clip_->duration()}, *clip_, Time::zero());
  // The middle third (frames 10–19) at a quarter speed.
  composition->scaleTimeRange({Time(1, 3), Time(1, 3)}, Time(4, 3));
  // 1/3 s before the range, 4/3 s for the stretched part and 1/3 s after it.
  EXPECT_EQ(composition->duration(), Time(2, 1));
  const auto times = frameTimes(composition);
  EXPECT_EQ(times.size(), 60u);  // 2 s at the track's frame duration
  auto generator = AssetImageGenerator::make(composition);
  generator->setRequestedTimeToleranceBefore(Time::zero());
  generator->setRequestedTimeToleranceAfter(Time::zero());
  struct Case {
    Time at;
    // Inside the stretch each source frame lasts four output frames. Output 13 is 3/4 of a frame
    // in and still shows 10, output 14 is a whole frame in and shows 11, and output 49 is 39/4 =
    // 9.75 frames in and shows 19. From output 50 on, normal speed resumes at frame 20.
    int frame;
  } cases[] = {{Time(5, 30), 5}, {Time(10, 30), 10}, {Time(13, 30), 10}, {Time(14, 30), 11},
               {Time(49, 30), 19}, {Time(50, 30), 20}, {Time(59, 30), 29}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.seconds());
    EXPECT_EQ(frameAt(*generator->copyCGImage(c.at)), c.frame);
  }
}

TEST_F(MutableCompositionTest, BadInsertionsThrow) {
  auto composition = MutableComposition::make();
  // The range starts at 5 s, beyond the end of the one-second clip.
  EXPECT_THROW(composition->insertTimeRange({Time(5, 1), Time(1, 1)}, *clip_, Time::zero()), AVError);
  EXPECT_THROW(composition->insertTimeRange({Time::zero(), Time::zero()}, *clip_, Time::zero()), AVError);
  auto missing = Asset::make(fnd::URL::fileURL(dir_.file("missing.mov")));
  // The file does not exist, so the asset's load error is rethrown as an AVError before any track
  // is looked at.
  EXPECT_THROW(composition->insertTimeRange({Time::zero(), Time(1, 1)}, *missing, Time::zero()), AVError);
  // An audio track is made by hand because the composition's own insertion picks a target of the
  // matching type and would not reach this check.
  auto audio = composition->addMutableTrack(MediaType::audio);
  EXPECT_THROW(audio->insertTimeRange({Time::zero(), Time(1, 1)},
                                      *clip_->tracksWithMediaType(MediaType::video)[0], Time::zero()),
               AVError);
}

}  // namespace
}  // namespace av

namespace av {
namespace {

// Edits go through the track, not the composition, so the duration can only be right if the track
// reports its changes to its owner.
TEST(MutableCompositionTrackEdits, TheCompositionsDurationFollowsItsTracks) {
  test::TempDir dir;
  ASSERT_EQ(test::writeClip(dir.file("clip.mov")), AssetWriter::Status::completed);  // 1 s
  const auto clip = Asset::make(fnd::URL::fileURL(dir.file("clip.mov")));
  auto composition = MutableComposition::make();
  auto track = composition->addMutableTrack(MediaType::video);
  track->insertTimeRange({Time::zero(), clip->duration()}, *clip->tracksWithMediaType(MediaType::video)[0],
                         Time::zero());
  EXPECT_EQ(composition->duration(), clip->duration());
  // Scaling the whole track leaves one segment, twice as long.
  track->scaleTimeRange({Time::zero(), clip->duration()}, Time(2, 1));
  EXPECT_EQ(composition->duration(), Time(2, 1));
}

}  // namespace
}  // namespace av
