/*
 * Checks sizing, look blending, seeds, cropping and frame-rate reduction on small pictures whose
 * pixel values can be worked out by hand, then the effect chain's configuration. Most frame tests
 * set up a Fixture's holder, call renderFrame with a hand-built FrameContext and read back the
 * first pixel or what the probe effect recorded. No asset or composition is needed for this. Tests
 * about successive frames must keep one FrameContext, because the cached bucket and the blend
 * buffer live in its state.
 */
#include "render/video/VideoFramePipeline.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/coreimage/TestSupport.h"
#include "platform/coreimage/Value.h"
#include "render/photo/RenderContext.h"
#include "render/video/VideoEffectChain.h"

namespace mirvok {
namespace {

using ci::test::renderFloats;

// Red, green and blue are equal and alpha is 1, so the tests can check red alone.
ci::Image constant(float v, int w = 8, int h = 6) {
  return ci::test::floatImage(w, h, [v](int, int) { return std::array<float, 4>{v, v, v, 1}; });
}

// Reads at the image's own corner instead of at (0, 0), so a moved image still gives a pixel
// inside it.
std::array<float, 4> firstPixel(const ci::Image& image) {
  const auto e = image.extent();
  const auto v = renderFloats(image, cg::Rect(e.minX(), e.minY(), 1, 1));
  return {v[0], v[1], v[2], v[3]};
}

// A look that turns every pixel to opaque white.
class WhiteLook final : public VideoFilterApplying {
 public:
  // A constant colour has an infinite extent. Without the crop applyVideoLook would take the
  // result as undrawable and return the frame unchanged.
  ci::Image applyToVideoFrame(const ci::Image& frame) const override {
    return ci::Image::constantColor(ci::Color::white()).cropped(frame.extent());
  }
};

// Records what the frame passes in and counts its calls; adds 0.1 to red.
class ProbeEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues&) override {
    ++calls;
    lastSeed = seed;
    lastTime = time;
    // Has to be read during the call, since renderFrame sets the scale back to 1 once the effects
    // are done.
    lastScale = RenderContext::currentScale();
    return image.applyingFilter("CIColorMatrix", {{"inputBiasVector", ci::Vector(0.1, 0, 0, 0)}});
  }
  int calls = 0;
  std::uint64_t lastSeed = 0;
  av::Time lastTime;
  float lastScale = 0;
};

// Holder and probe are shared by all frames of one test; the holder's settings can be updated
// between frames.
struct Fixture {
  std::shared_ptr<FilterHolder> holder = FilterHolder::make();
  std::shared_ptr<ProbeEffect> probe = std::make_shared<ProbeEffect>();
  FrameContext frame(std::optional<cg::Size> preview = std::nullopt,
                     std::optional<double> duration = std::nullopt) {
    // Each call makes a new FrameRateState, so a test that calls frame() again starts with no
    // cached bucket and an empty buffer.
    return {holder, ci::Context::make(), preview, std::make_shared<FrameRateState>(), duration};
  }
};

// The tenth case has a true ratio of 96 / 1920 = 0.05, which is below the lower limit; the
// 4000-wide preview would enlarge the frame and is held to 1.
TEST(VideoFramePipeline, PreviewScale) {
  struct Case {
    const char* name;
    std::optional<cg::Size> preview;
    cg::Rect extent;
    float expected;
  } cases[] = {
      {"export", std::nullopt, {0, 0, 1920, 1080}, 1},
      {"quarter", cg::Size{480, 270}, {0, 0, 1920, 1080}, 0.25f},
      {"wider than the source", cg::Size{4000, 3000}, {0, 0, 1920, 1080}, 1},
      {"held to a tenth", cg::Size{96, 54}, {0, 0, 1920, 1080}, 0.1f},
      {"empty frame", cg::Size{480, 270}, cg::Rect::null(), 1},
      {"infinite frame", cg::Size{480, 270}, cg::Rect::infinite(), 1},
      {"one pixel wide", cg::Size{480, 270}, {0, 0, 1, 1080}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(previewScale(c.preview, c.extent), c.expected);
  }
}

TEST(VideoFramePipeline, ClampedPreviewSizeHoldsEachDimension) {
  // The width comes from the source and the height from the preview, as each side takes the
  // smaller value on its own.
  EXPECT_EQ(clampedPreviewSize(cg::Size{800, 200}, cg::Size{640, 360}), (cg::Size{640, 200}));
  EXPECT_FALSE(clampedPreviewSize(std::nullopt, cg::Size{640, 360}));
  EXPECT_FALSE(clampedPreviewSize(cg::Size{800, 200}, std::nullopt));
  // A source width of exactly 1 is refused, because the width has to be greater than 1.
  EXPECT_FALSE(clampedPreviewSize(cg::Size{800, 200}, cg::Size{1, 360}));
}

// With the crop box as large as the view, the crop covers the whole picture, so the expected size
// follows from the source alone.
VideoCrop wholeViewCrop(cg::Size view) {
  VideoCrop c;
  c.cropBoxSize = view;
  c.imageViewBoundsSize = view;
  return c;
}

TEST(VideoFramePipeline, RenderSizes) {
  const cg::Size source{1920, 1080}, own{1920, 1080};
  FrameSettings plain;
  FrameSettings cropped;
  // 390 × 219.375 has the same 16:9 shape as the source, so the crop cuts nothing off.
  cropped.crop = wholeViewCrop({390, 219.375});
  cropped.cropSourcePixelSize = source;
  FrameSettings odd = cropped;
  // Sides that are neither whole nor even show the rounding of a crop: 1081.4 is expected as 1082,
  // whereas the uncropped path would round it down to 1080.
  odd.cropSourcePixelSize = cg::Size{1081.4, 607.6};
  odd.crop = wholeViewCrop({1081.4, 607.6});
  FrameSettings cropWithoutSource = cropped;
  // Without the source pixel size no crop target comes out, and the composition's own size is
  // used.
  cropWithoutSource.cropSourcePixelSize.reset();
  struct Case {
    const char* name;
    const FrameSettings* settings;
    std::optional<cg::Size> preview;
    cg::Size expected;
  } cases[] = {
      {"export without crop", &plain, std::nullopt, own},
      {"preview without crop", &plain, cg::Size{480, 270}, {480, 270}},
      {"crop without a source size", &cropWithoutSource, std::nullopt, own},
      {"whole-view crop, export", &cropped, std::nullopt, {1920, 1080}},
      {"whole-view crop, preview", &cropped, cg::Size{960, 540}, {960, 540}},
      {"odd crop exports even", &odd, std::nullopt, {1082, 608}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compositionRenderSize(*c.settings, c.preview, source, own), c.expected);
  }
}

TEST(VideoFramePipeline, LookIntensity) {
  const ci::Image frame = constant(0.2f);
  const WhiteLook look;
  // At 0.5 the white look covers half of the 0.2 frame: 0.5 × 1 + 0.5 × 0.2 = 0.6. 0.9995 lies
  // above the 0.999 limit and gives the pure look; negative and NaN intensities leave the frame at
  // 0.2.
  struct Case {
    float intensity;
    float expected;  // the red of a frame of 0.2 under a white look
  } cases[] = {{1, 1}, {0.9995f, 1}, {0.5f, 0.6f}, {0, 0.2f}, {-1, 0.2f}, {NAN, 0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    EXPECT_NEAR(firstPixel(applyVideoLook(look, frame, c.intensity))[0], c.expected, 1e-4);
  }
}

TEST(VideoFramePipeline, LookCodes) {
  for (const char* code : {"BR01", "BW03", "NOE02", "MDY04", "WG01", "VI06", "CFLM09", "FLM07", "CH03"}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(videoFilter(code));
  }
  // BW09 is one past the last BW code, and bw01 shows that case matters.
  for (const char* code : {"NO FILTER", "", "BW09", "bw01", "TEST01"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(videoFilter(code));
  }
}

TEST(VideoFramePipeline, UnknownLookLeavesTheFrameUnlooked) {
  Fixture f;
  // videoFilter returns null here, so current is empty and renderFrame skips the look.
  f.holder->update([](FrameSettings& s) { s.current = videoFilter("NOT A LOOK"); });
  const ci::Image frame = ci::test::patternImage(8, 6);
  // A difference of exactly 0 is expected: without preview, crop, effects or target rate the
  // source is returned as it came.
  EXPECT_EQ(ci::test::maxDiff(renderFloats(renderFrame(frame, av::Time(0, 600), f.frame()),
                                           {0, 0, 8, 6}),
                              renderFloats(frame, {0, 0, 8, 6})),
            0);
}

TEST(VideoFramePipeline, FrameGetsLookThenEffectsAtThePreviewScale) {
  Fixture f;
  f.holder->update([&](FrameSettings& s) {
    s.current = std::make_shared<WhiteLook>();
    s.intensity = 0.5f;
    s.effects = {f.probe};
  });
  // A 20-wide preview of a 40-wide frame gives the scale 0.5, which the probe has to see.
  const ci::Image out = renderFrame(constant(0.2f, 40, 20), av::Time(90, 600), f.frame(cg::Size{20, 10}));
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 20, 10));
  EXPECT_NEAR(firstPixel(out)[0], 0.7f, 1e-3);  // half white over 0.2, then +0.1
  EXPECT_FLOAT_EQ(f.probe->lastScale, 0.5f);
  // The scale must not outlast the frame.
  EXPECT_FLOAT_EQ(RenderContext::currentScale(), 1.0f);
  EXPECT_EQ(f.probe->lastTime, av::Time(90, 600));
}

TEST(VideoFramePipeline, BeforeAfterShowsScaleOnly) {
  Fixture f;
  f.holder->update([&](FrameSettings& s) {
    s.current = std::make_shared<WhiteLook>();
    s.effects = {f.probe};
    // Look and effect stay set, so the unchanged 0.2 and the zero calls below show that this flag
    // alone bypasses them.
    s.showOriginal = true;
  });
  const ci::Image out = renderFrame(constant(0.2f, 40, 20), av::Time(0, 600), f.frame(cg::Size{20, 10}));
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 20, 10));
  EXPECT_NEAR(firstPixel(out)[0], 0.2f, 1e-4);
  EXPECT_EQ(f.probe->calls, 0);
}

// The time 1234/600 makes the unpinned seed 1234, clearly apart from the pinned 4242.
TEST(VideoFramePipeline, PinnedSeedHoldsPreviewsOnly) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> pinned;
    bool preview;
    std::uint64_t expected;
  } cases[] = {{"preview, pinned", 4242, true, 4242},
               {"preview, playing", std::nullopt, true, 1234},
               {"export ignores the pin", 4242, false, 1234}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.holder->update([&](FrameSettings& s) {
      s.effects = {f.probe};
      s.pinnedFrameSeed = c.pinned;
    });
    // The preview is as large as the 8 × 6 frame, so the scale is 1 in both cases; having a
    // preview size at all is what lets the pin count.
    const auto frame = c.preview ? f.frame(cg::Size{8, 6}) : f.frame();
    (void)renderFrame(constant(0.2f), av::Time(1234, 600), frame);
    EXPECT_EQ(f.probe->lastSeed, c.expected);
  }
}

TEST(VideoFramePipeline, CropCutsTheFrameToTheTargetSize) {
  Fixture f;
  f.holder->update([](FrameSettings& s) {
    // The box covers half the view's width and its full height, so an 80 × 40 source gives 40 ×
    // 40.
    VideoCrop half;
    half.cropBoxSize = {40, 40};
    half.imageViewBoundsSize = {80, 40};
    s.crop = half;
    s.cropSourcePixelSize = cg::Size{80, 40};
  });
  const ci::Image out = renderFrame(constant(0.3f, 80, 40), av::Time(0, 600), f.frame());
  // The cut picture has to start at the origin again.
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 40, 40));
  EXPECT_NEAR(firstPixel(out)[0], 0.3f, 1e-4);
}

// Frames of a 60 fps source at 600 per second: frame i has the value i / 100.
ci::Image sourceFrame(int i) { return constant(i / 100.0f, 4, 4); }

TEST(VideoFramePipeline, FrameRateBucketsBlendTheLastHalfBucket) {
  Fixture f;
  f.holder->update([&](FrameSettings& s) {
    s.targetFPS = 12;
    s.effects = {f.probe};
  });
  // 1/60 s is below half a bucket, 1/24 s, so the frames are buffered. One context serves the
  // whole loop to carry the buffer on.
  const auto frame = f.frame(std::nullopt, 1.0 / 60);
  std::vector<float> red;
  for (int i = 0; i <= 9; ++i)
    red.push_back(firstPixel(renderFrame(sourceFrame(i), av::Time(i * 10, 600), frame))[0]);
  // Bucket 0 is frames 0…4, bucket 1 frames 5…9 (t in [1/12, 2/12)).
  EXPECT_EQ(f.probe->calls, 2);
  // Frame 5 renders the average of frames 3, 4, 5 (the last 1/24 s), plus the probe's 0.1.
  EXPECT_NEAR(red[5], 0.04f + 0.1f, 1e-4);
  // Frames 6 to 9 lie in the bucket frame 5 opened and get its cached output, although their own
  // pictures differ.
  for (int i = 6; i <= 9; ++i) EXPECT_FLOAT_EQ(red[i], red[5]) << i;
  // The first frame is alone in the buffer and is rendered unblended.
  EXPECT_NEAR(red[0], 0.0f + 0.1f, 1e-4);
}

TEST(VideoFramePipeline, SlowSourceIsNotBlended) {
  Fixture f;
  f.holder->update([](FrameSettings& s) { s.targetFPS = 24; });
  // 1/30 s is longer than half a bucket at 24 fps, 1/48 s, so nothing is buffered and each new
  // bucket shows its source frame as it is.
  const auto frame = f.frame(std::nullopt, 1.0 / 30);
  // 30 fps frames at 20 units: t = 0, 1/30, 2/30 … buckets 0, 0, 1, 2, 3, 4, 4.
  std::vector<float> red;
  for (int i = 0; i < 7; ++i)
    red.push_back(firstPixel(renderFrame(sourceFrame(i), av::Time(i * 20, 600), frame))[0]);
  // Frame 1 falls at 24/30 = 0.8, still bucket 0, and repeats frame 0.
  EXPECT_FLOAT_EQ(red[1], red[0]);
  EXPECT_NEAR(red[2], 0.02f, 1e-5);
  EXPECT_NEAR(red[3], 0.03f, 1e-5);
  // Frames 5 and 6 fall at 4.0 and 4.8, both in bucket 4.
  EXPECT_FLOAT_EQ(red[6], red[5]);
  EXPECT_TRUE(frame.state->motionBlurBuffer.empty());
}

TEST(VideoFramePipeline, ANewGenerationRendersTheBucketAgain) {
  Fixture f;
  f.holder->update([&](FrameSettings& s) {
    s.targetFPS = 12;
    s.effects = {f.probe};
  });
  const auto frame = f.frame(std::nullopt, 1.0 / 60);
  (void)renderFrame(sourceFrame(1), av::Time(10, 600), frame);
  (void)renderFrame(sourceFrame(2), av::Time(20, 600), frame);
  // Times 1/60 and 2/60 s both lie in bucket 0, so the second frame reuses the first one's output.
  EXPECT_EQ(f.probe->calls, 1);
  // The third frame, at 0.05 s, is still in bucket 0; the raised generation is what makes the
  // probe run again.
  f.holder->update([](FrameSettings& s) { ++s.cacheGeneration; });
  (void)renderFrame(sourceFrame(3), av::Time(30, 600), frame);
  EXPECT_EQ(f.probe->calls, 2);
  // The new generation also emptied the buffer, leaving just the frame rendered after it.
  EXPECT_EQ(frame.state->motionBlurBuffer.size(), 1u);
}

TEST(VideoFramePipeline, ASeekEmptiesTheBuffer) {
  Fixture f;
  f.holder->update([](FrameSettings& s) { s.targetFPS = 12; });
  const auto frame = f.frame(std::nullopt, 1.0 / 60);
  for (int i = 0; i < 3; ++i) (void)renderFrame(sourceFrame(i), av::Time(i * 10, 600), frame);
  // More than 1.5 / 12 s later: only the new frame is kept.
  const float red = firstPixel(renderFrame(sourceFrame(50), av::Time(600, 600), frame))[0];
  // Frame 50 has the value 0.5; any of the earlier, darker frames in the blend would pull it down.
  EXPECT_NEAR(red, 0.5f, 1e-5);
  EXPECT_EQ(frame.state->motionBlurBuffer.size(), 1u);
}

TEST(VideoFramePipeline, BlendFramesWeighsEachFrameEqually) {
  EXPECT_TRUE(blendFrames({}).isEmpty());
  EXPECT_NEAR(firstPixel(blendFrames({constant(0.1f)}))[0], 0.1f, 1e-6);
  // The running average goes 0.1, then 0.15, then 0.15 × 2/3 + 0.6 × 1/3 = 0.3.
  EXPECT_NEAR(firstPixel(blendFrames({constant(0.1f), constant(0.2f), constant(0.6f)}))[0], 0.3f,
              1e-5);
  // A frame that does not overlap is skipped but still counts in the weights.
  const ci::Image away = constant(0.9f).transformed(cg::AffineTransform::translation(100, 0));
  // The last frame enters with 1/3, as the third of three: 0.2 × 2/3 + 0.8 × 1/3 = 0.4.
  const ci::Image out = blendFrames({constant(0.2f), away, constant(0.8f)});
  EXPECT_NEAR(firstPixel(out)[0], 0.4f, 1e-5);
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 8, 6));
}

// Steps outside the range and values that are not finite give no rate, and reduceFrameRate then
// passes frames through. A fractional step still gets a rate: 2.6 gives 16, between the 18 of step
// 2 and the 12 of step 4.
TEST(VideoEffectChain, TargetFPSOfTheFrameRateStep) {
  const std::pair<float, std::optional<int>> cases[] = {
      {0, std::nullopt}, {1, 24}, {2, 18}, {2.6f, 16}, {4, 12}, {5, 8}, {5.5f, std::nullopt},
      {-1, std::nullopt}, {NAN, std::nullopt}, {INFINITY, std::nullopt}};
  for (const auto& [step, fps] : cases) {
    SCOPED_TRACE(step);
    EXPECT_EQ(VideoEffectChain::targetFPS(step), fps);
  }
}

TEST(VideoEffectChain, ConfigurePublishesOneNewSnapshot) {
  auto holder = FilterHolder::make();
  // Taken before configure and checked after it, to show that a snapshot already handed out does
  // not change.
  const auto before = holder->snapshot();
  VideoEffectValues values;
  values.brightness = 0.5f;
  VideoEffectChain::configure(*holder, values, 4, VideoEffectChain::makeEffects());
  const auto after = holder->snapshot();
  EXPECT_EQ(before->cacheGeneration, 0);
  EXPECT_TRUE(before->effects.empty());
  // Values, rate and effects all change, yet the generation rises by just one; that rise makes
  // reduceFrameRate drop its cached output.
  EXPECT_EQ(after->cacheGeneration, 1);
  EXPECT_EQ(after->targetFPS, 12);
  EXPECT_EQ(after->values, values);
  EXPECT_FALSE(after->effects.empty());
  // Two sets never share an effect object.
  EXPECT_NE(VideoEffectChain::makeEffects().front(), VideoEffectChain::makeEffects().front());
}

}  // namespace
}  // namespace mirvok
