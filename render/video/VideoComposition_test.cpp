/*
 * Tests the video composition from the outside: frames of a generated clip are pulled through an
 * image generator, and hand-made requests are sent straight to the composition's handler. The
 * settings reach the composition through a FilterHolder, which the last test updates from one
 * thread while another renders.
 */
#include "render/video/VideoFramePipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/av/AssetImageGenerator.h"
#include "platform/av/TestClips.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/graphics/TestImages.h"
#include "render/video/VideoEffectChain.h"

namespace mirvok {
namespace {

class VideoCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("clip.mov");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a missing
    // clip.
    ASSERT_EQ(av::test::writeClip(path_, {}), av::AssetWriter::Status::completed);
    asset_ = av::Asset::make(fnd::URL::fileURL(path_));
  }

  // The composed frame at `frame` (30 fps) as a bitmap.
  cg::ImageRef frameAt(const std::shared_ptr<av::VideoComposition>& composition, int frame) {
    auto generator = av::AssetImageGenerator::make(asset_);
    // With zero tolerance on both sides the generator must return the exact frame; otherwise it
    // may pick a nearby one, and comparisons between compositions would mix frames.
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    generator->setVideoComposition(composition);
    return generator->copyCGImage(av::Time(frame, 30));
  }

  av::test::TempDir dir_;
  std::string path_;
  av::AssetRef asset_;
};

TEST_F(VideoCompositionTest, EveryFrameIsEditedAtTheRenderSize) {
  // This holder is never configured. Its composition gives the unedited reference through the same
  // decoding and rendering path, so a difference comes from the edits.
  auto plainHolder = FilterHolder::make();
  auto holder = FilterHolder::make();
  VideoEffectValues values;
  values.brightness = 0.6f;
  values.saturation = 0.5f;
  values.grainAmount = 0.3f;
  VideoEffectChain::configure(*holder, values, 0, VideoEffectChain::makeEffects());
  const auto plain = makeVideoComposition(asset_, plainHolder, nullptr);
  const auto edited = makeVideoComposition(asset_, holder, nullptr);
  EXPECT_EQ(edited->renderSize(), (cg::Size{64, 48}));
  EXPECT_EQ(edited->frameDuration(), av::Time(1, 30));
  for (int i : {0, 7, 29}) {
    SCOPED_TRACE(i);
    const auto before = frameAt(plain, i);
    const auto after = frameAt(edited, i);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->width(), 64u);
    EXPECT_EQ(after->height(), 48u);
    // Brighter in the flat (non-white) part of the frame.
    EXPECT_GT(cg::test::pixelAt(*after, 40, 40)[1], cg::test::pixelAt(*before, 40, 40)[1] + 0.05f);
  }
}

TEST_F(VideoCompositionTest, PreviewIsClampedAndAtMostThirtyFramesPerSecond) {
  FrameSettings settings;
  // The clip is 64 × 48, so the width of 32 is kept and the height of 100 is held to 48.
  settings.previewRenderSize = cg::Size{32, 100};
  auto holder = FilterHolder::make(settings);
  const auto composition = makeVideoComposition(asset_, holder, nullptr);
  EXPECT_EQ(composition->renderSize(), (cg::Size{32, 48}));
  EXPECT_EQ(composition->frameDuration(), av::Time(1, 30));
  const auto image = frameAt(composition, 3);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 32u);
}

// One thread moves two sliders as fast as it can while another renders frames through the
// composition's handler: every frame equals the frame of one configuration written.
TEST_F(VideoCompositionTest, SliderRaceRendersOnlyWrittenConfigurations) {
  auto holder = FilterHolder::make();
  VideoEffectChain::configure(*holder, {}, 0, VideoEffectChain::makeEffects());
  const auto composition = makeVideoComposition(asset_, holder, ci::Context::make());
  const ci::Image source = ci::test::patternImage(8, 6);
  const cg::Rect r(0, 0, 8, 6);
  // The source and time are fixed, so the holder's settings are the only thing that can change the
  // result.
  auto render = [&] {
    auto request = std::make_shared<av::AsynchronousCIImageFilteringRequest>(
        source, av::Time(0, 600), cg::Size{8, 6});
    composition->handler()(request);
    return ci::test::renderFloats(*request->wait().image, r);
  };

  // The writer sets brightness b with contrast 1 + b in one update, then contrast back to 1.
  const float brightness[] = {0, 0.3f, 0.6f, 0.9f};
  // Lists (0, 1) twice, then (0.3, 1.3), (0.3, 1), (0.6, 1.6), (0.6, 1), (0.9, 1.9) and (0.9, 1).
  // A torn read such as brightness 0.3 with contrast 1.6 is in none of them.
  std::vector<std::pair<float, float>> written;
  for (float b : brightness) written.insert(written.end(), {{b, 1 + b}, {b, 1}});
  std::vector<std::vector<float>> expected;
  // The references are rendered before the slider thread starts. The loop leaves the holder at
  // (0.9, 1), a listed pair, so a frame rendered before the slider's first update matches too.
  for (const auto& [b, c] : written) {
    holder->update([&](FrameSettings& s) {
      s.values.brightness = b;
      s.values.contrast = c;
    });
    expected.push_back(render());
  }

  std::atomic<bool> stop = false;
  std::thread slider([&] {
    for (int i = 0; !stop; ++i) {
      const float b = brightness[i % 4];
      // Both values change inside one update, which must appear to the renderer as a single step.
      holder->update([b](FrameSettings& s) {
        s.values.brightness = b;
        s.values.contrast = 1 + b;
      });
      holder->update([](FrameSettings& s) { s.values.contrast = 1; });
    }
  });
  for (int frame = 0; frame < 80; ++frame) {
    const auto got = render();
    // An exact match is required, as a tolerance could hide a mixture of close settings. EXPECT
    // rather than ASSERT lets the loop reach the join: returning early would destroy a joinable
    // thread and terminate the program.
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [&](const auto& e) { return ci::test::maxDiff(got, e) == 0; }))
        << "frame " << frame;
  }
  // Must come before the join, since the slider loop ends only on this flag.
  stop = true;
  slider.join();
}

}  // namespace
}  // namespace mirvok
