/*
 * Checks the slot arithmetic on its own, then runs the generator on clips written to a temporary
 * folder. Frames come back on the main queue, so the tests run the main run loop until enough have
 * arrived or a time limit passes.
 */
#include "video/VideoTrimThumbnailGenerator.h"
#include "platform/foundation/testdata/Waiting.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/av/TestClips.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

TEST(TrimThumbnailSlotsTest, EvenlySpacedMiddlesMapBackToTheirSlots) {
  const auto times = VideoTrimThumbnailGenerator::slotTimes(10, 8);
  ASSERT_EQ(times.size(), 8u);
  for (int64_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Slots are 1.25 s wide. Both 0.625 s (375/600) and 1.25 s (750/600) are whole ticks, so the
    // times come out exact.
    EXPECT_DOUBLE_EQ(times[size_t(i)].seconds(), 0.625 + 1.25 * double(i));
    EXPECT_EQ(times[size_t(i)].timescale(), 600);
    EXPECT_EQ(VideoTrimThumbnailGenerator::slotIndex(times[size_t(i)].seconds(), 10, 8), i);
  }
  // Times outside the clip clamp to the first and last slot.
  EXPECT_EQ(VideoTrimThumbnailGenerator::slotIndex(-3, 10, 8), 0);
  EXPECT_EQ(VideoTrimThumbnailGenerator::slotIndex(50, 10, 8), 7);
  EXPECT_TRUE(VideoTrimThumbnailGenerator::slotTimes(10, 0).empty());
}

class TrimThumbnailTest : public ::testing::Test {
 protected:
  // Returns once `expected` different slots have arrived or the wait is over; a repeated slot
  // overwrites its entry and is not counted twice.
  std::map<int64_t, cg::ImageRef> run(VideoTrimThumbnailGenerator& generator,
                                      const std::string& file, int64_t count, size_t expected,
                                      double wait = fnd::test::kWaitBound) {
    std::map<int64_t, cg::ImageRef> got;
    generator.generate(fnd::URL::fileURL(file), count, {120, 80},
                       [&](int64_t slot, cg::ImageRef image) { got[slot] = image; });
    fnd::RunLoop::main().runUntil([&] { return got.size() >= expected; }, wait);
    return got;
  }
  av::test::TempDir dir_;
};

TEST_F(TrimThumbnailTest, EverySlotArrivesUprightWithinTheMaximumSize) {
  av::test::ClipOptions portrait;
  portrait.width = 64;
  portrait.height = 32;
  portrait.frames = 20;
  portrait.fps = 2;  // 10 s
  // A quarter turn: (x, y) goes to (32 - y, x), so the 64 by 32 frame shows as 32 by 64. The 32
  // shifts it back to non-negative coordinates.
  portrait.transform = {0, 1, -1, 0, 32, 0};
  ASSERT_EQ(av::test::writeClip(dir_.file("p.mov"), portrait), av::AssetWriter::Status::completed);
  VideoTrimThumbnailGenerator generator;
  const auto got = run(generator, dir_.file("p.mov"), 8, 8);
  ASSERT_EQ(got.size(), 8u);
  for (const auto& [slot, image] : got) {
    SCOPED_TRACE(slot);
    // Fails if the track transform is ignored, as the stored frame is wider than high.
    EXPECT_LT(image->width(), image->height());
    EXPECT_LE(image->height(), 80u);
  }
}

TEST_F(TrimThumbnailTest, NothingArrivesForNoSlotsOrAnUnreadableSource) {
  ASSERT_EQ(av::test::writeClip(dir_.file("a.mov")), av::AssetWriter::Status::completed);
  VideoTrimThumbnailGenerator generator;
  // Expecting one frame that must not come makes each run last its full half second.
  EXPECT_TRUE(run(generator, dir_.file("a.mov"), 0, 1, 0.5).empty());
  EXPECT_TRUE(run(generator, dir_.file("missing.mov"), 8, 1, 0.5).empty());
}

TEST_F(TrimThumbnailTest, OnlyTheLatestGenerationDelivers) {
  ASSERT_EQ(av::test::writeClip(dir_.file("a.mov")), av::AssetWriter::Status::completed);
  // The width of 32 marks frames from this clip, so the final loop can tell which source each came
  // from.
  ASSERT_EQ(av::test::writeClip(dir_.file("b.mov"), {.width = 32, .height = 16}),
            av::AssetWriter::Status::completed);
  VideoTrimThumbnailGenerator generator;
  std::vector<size_t> widths;
  generator.generate(fnd::URL::fileURL(dir_.file("a.mov")), 4, {120, 80},
                     [&](int64_t, cg::ImageRef image) { widths.push_back(image->width()); });
  generator.generate(fnd::URL::fileURL(dir_.file("b.mov")), 4, {120, 80},
                     [&](int64_t, cg::ImageRef image) { widths.push_back(image->width()); });
  fnd::RunLoop::main().runUntil([&] { return widths.size() >= 4; }, fnd::test::kWaitBound);
  // Drains what is still queued, so that a late frame from the first run would push the count past
  // 4.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(widths.size(), 4u);
  for (size_t w : widths) EXPECT_EQ(w, 32u);
}

}  // namespace
}  // namespace mirvok
