/*
 * Renders small synthetic frames through single effects and checks how the pixels change, then
 * checks the order of the whole chain. A table pairs effects with a change of values and, for
 * some, a test of the direction in which the pixels should move; separate tests cover radii,
 * thresholds, resolution levels and smoothing. That an effect leaves a frame alone is checked
 * either by pixel difference or by comparing nodes, which shows that the input itself came back.
 * Values come with each call, but the exposure pulse also remembers earlier frames, so the order
 * of its calls matters.
 */
#include "render/video/VideoEffectChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/coreimage/TestSupport.h"
#include "render/photo/RenderContext.h"
#include "render/video/BlurGlowEffects.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/DustParticlesEffect.h"
#include "render/video/FilmGrainEffect.h"
#include "render/video/FrameOverlayEffect.h"
#include "render/video/HSLEffects.h"
#include "render/video/RetroEffects.h"
#include "render/video/RoundedFrameClipEffect.h"
#include "render/video/ShoulderEffects.h"
#include "render/video/SourceTimecodeEffect.h"

namespace mirvok {
namespace {

using ci::test::maxDiff;
using ci::test::renderFloats;

constexpr int kW = 32, kH = 24;
const cg::Rect kRect(0, 0, kW, kH);

// An opaque 32 × 24 frame: colour ramps with a bright 6 × 6 patch near the centre, so blurs,
// glows and fringes have edges and highlights to act on.
ci::Image frame() {
  return ci::test::floatImage(kW, kH, [](int x, int y) {
    const bool patch = x >= 13 && x < 19 && y >= 9 && y < 15;
    if (patch) return std::array<float, 4>{0.98f, 0.95f, 0.9f, 1};
    return std::array<float, 4>{0.05f + 0.025f * x, 0.1f + 0.02f * y, 0.6f - 0.015f * x, 1};
  });
}

// The buffer holds four floats per pixel, so channel 0 is red, 2 is blue and 3 is alpha. An empty
// buffer would give NaN.
float meanOf(const std::vector<float>& v, int channel) {
  float m = 0;
  for (std::size_t i = channel; i < v.size(); i += 4) m += v[i];
  return m / float(v.size() / 4);
}

// Mean |difference| between neighbouring pixels along rows: falls as a frame is blurred.
float roughness(const std::vector<float>& v) {
  // Left as a sum over 24 rows, 31 neighbour pairs and 3 channels: frames of the same size compare
  // without a division. Alpha is not counted, and `v` must cover exactly kRect.
  float r = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 1; x < kW; ++x)
      for (int c = 0; c < 3; ++c) r += std::abs(v[(y * kW + x) * 4 + c] - v[(y * kW + x - 1) * 4 + c]);
  return r;
}

// One row of the table: how to build the effect, which values to set, and how the frame should
// respond. `moved` may be null; then the test asks for a visible change of any kind.
struct Case {
  const char* name;
  std::function<std::shared_ptr<VideoEffect>()> make;
  std::function<void(VideoEffectValues&)> move;
  std::function<bool(const std::vector<float>& before, const std::vector<float>& after)> moved;
};

// Returns the base type, so that every effect class fits the same std::function in the table and
// the same vector in the order test.
template <class E>
std::shared_ptr<VideoEffect> make() {
  return std::make_shared<E>();
}

// The glow rows use a radius of 3 instead of the defaults 10 and 25, which are large against a
// frame of 32 × 24. The blue lightness row sets slot 17 (band 5, third value) to 40, down from the
// neutral 100. The exposure pulse names no direction, since its offsets depend on the seed.
const Case kCases[] = {
    {"film blur", make<VideoFilmBlurEffect>, [](auto& v) { v.filmBlur = 6; },
     [](auto& a, auto& b) { return roughness(b) < roughness(a); }},
    {"out of focus", make<VideoNoFocusEffect>, [](auto& v) { v.focus = 4; },
     [](auto& a, auto& b) { return roughness(b) < roughness(a) * 0.8f; }},
    {"vintage glow", make<VideoVintageGlowEffect>,
     [](auto& v) { v.smearIntensity = 1, v.smearRadius = 3; },
     [](auto& a, auto& b) { return meanOf(b, 1) > meanOf(a, 1); }},
    {"halation", make<VideoHalationEffect>,
     [](auto& v) { v.halationAmount = 1, v.halationSpread = 3; },
     // The glow is red-orange: red gains more than blue.
     [](auto& a, auto& b) { return meanOf(b, 0) - meanOf(a, 0) > meanOf(b, 2) - meanOf(a, 2); }},
    {"chromatic aberration", make<VideoChromaticEffect>, [](auto& v) { v.chromatic = 6; }, nullptr},
    {"chroma bleed", make<VideoChromaticEffect>,
     [](auto& v) { v.chromatic = 20, v.chromaticID = 2; }, nullptr},
    {"red-blue fringe", make<VideoChromaticEffect>,
     [](auto& v) { v.chromatic = 20, v.chromaticID = 3; }, nullptr},
    {"shoulder", make<VideoShoulderEffect>, [](auto& v) { v.shoulder = 1; },
     // Highlights come down towards the shoulder; shadows stay.
     [](auto& a, auto& b) { return meanOf(b, 0) < meanOf(a, 0); }},
    {"exposure pulse", make<VideoExposurePulseEffect>, [](auto& v) { v.exposurePulse = 1; },
     nullptr},
    {"hsl blue lightness", make<VideoHSLEffect>, [](auto& v) { v.hsl[5 * 3 + 2] = 40; },
     [](auto& a, auto& b) { return meanOf(b, 2) < meanOf(a, 2); }},
    {"skin tone", make<VideoSkinToneEffect>, [](auto& v) { v.skinTone = 0.1f; }, nullptr},
};

TEST(VideoEffects, BlurChromaticAndKernelEffectsAreNeutralAtRestAndMoveAsNamed) {
  const auto before = renderFloats(frame(), kRect);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto effect = c.make();
    // Default values may change a pixel by at most one 8-bit step. The moved frame below has to
    // differ by more than that same step, so an effect that does nothing fails. Both calls use one
    // object, so the second also runs after whatever the first left cached.
    EXPECT_LE(maxDiff(renderFloats(effect->apply(frame(), 7, {}), kRect), before), 1.0f / 255);
    VideoEffectValues values;
    c.move(values);
    // Cropped because a blur or glow can return an image that reaches beyond the frame.
    const auto after = renderFloats(effect->apply(frame(), 7, values).cropped(kRect), kRect);
    EXPECT_GT(maxDiff(after, before), 1.0f / 255);
    if (c.moved) {
      EXPECT_TRUE(c.moved(before, after));
    }
  }
}

TEST(VideoEffects, RadiiFollowTheRenderScale) {
  // The radius is multiplied by the scale, rounded and kept from going below 0: 10 × 0.25 = 2.5
  // gives 3, 1.5 gives 2, -4 gives 0, and 0.4 × 0.25 = 0.1 gives 0.
  struct {
    double radius;
    float scale;
    double expected;
  } const cases[] = {{10, 0.25f, 3}, {10, 1, 10}, {1.5, 1, 2}, {-4, 1, 0}, {2 * 0.2, 0.25f, 0}};
  for (const auto& c : cases) EXPECT_EQ(blur::scaledRadius(c.radius, c.scale), c.expected);

  // Chromatic 2 in style 3 on a quarter-size preview blurs by round(0.1) = 0: the frame.
  VideoChromaticEffect effect;
  VideoEffectValues v;
  v.chromatic = 2, v.chromaticID = 3;
  // The scale stays set after the call that uses it, so it is put back to 1 once the output is
  // rendered; otherwise the reference render and later tests would run at a quarter.
  RenderContext::setCurrentScale(0.25f);
  const auto out = renderFloats(effect.apply(frame(), 0, v), kRect);
  RenderContext::setCurrentScale(1);
  EXPECT_EQ(maxDiff(out, renderFloats(frame(), kRect)), 0);
}

TEST(VideoEffects, VintageGlowAtZeroIntensityIgnoresTheRadius) {
  VideoVintageGlowEffect effect;
  VideoEffectValues v;
  v.smearRadius = 10, v.smearIntensity = 0;
  EXPECT_EQ(maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect), renderFloats(frame(), kRect)),
            0);
}

TEST(VideoHalationEffect, NothingAboveTheThresholdLeavesTheFrame) {
  // The brightest pixel is 0.45 red, 0.4 green and 0.3 blue, so nothing here reaches the glow's
  // threshold even at full amount.
  const auto dim = ci::test::floatImage(8, 6, [](int x, int y) {
    return std::array<float, 4>{0.1f + 0.05f * x, 0.2f + 0.04f * y, 0.3f, 1};
  });
  VideoHalationEffect effect;
  VideoEffectValues v;
  v.halationAmount = 1;
  const cg::Rect r(0, 0, 8, 6);
  EXPECT_LE(maxDiff(renderFloats(effect.apply(dim, 0, v).cropped(r), r), renderFloats(dim, r)),
            1e-5f);
}

TEST(VideoHalationEffect, ZeroGlowSaturationGlowsGrey) {
  VideoHalationEffect effect;
  VideoEffectValues v;
  v.halationAmount = 1, v.halationSpread = 3;
  const auto before = renderFloats(frame(), kRect);
  const auto tinted = renderFloats(effect.apply(frame(), 0, v).cropped(kRect), kRect);
  v.glowSaturation = 0;
  const auto grey = renderFloats(effect.apply(frame(), 0, v).cropped(kRect), kRect);
  // How much more red than blue the glow added, as channel means. Measuring the gain over the
  // unchanged frame takes out the frame's own colours.
  auto redOverBlue = [&](const std::vector<float>& after) {
    return (meanOf(after, 0) - meanOf(before, 0)) - (meanOf(after, 2) - meanOf(before, 2));
  };
  EXPECT_GT(redOverBlue(tinted), redOverBlue(grey) + 1e-4f);
}

TEST(VideoLowResEffect, LevelsAndTheirLengths) {
  // The amount is rounded to a level first: 0.4 becomes 0, which has no length, and 2.5 becomes 3,
  // which gives 576. Levels above 6 use the last length, so 7.4 gives 240, while negative ones
  // give none.
  struct {
    float amount;
    std::optional<double> length;
  } const cases[] = {{0.4f, std::nullopt}, {1, 1080}, {2, 720}, {2.5f, 576}, {3, 576},
                     {4, 480},            {5, 360}, {6, 240}, {7.4f, 240}, {-1, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(shoulder::lowResolutionLength(c.amount), c.length);

  // A 540-high frame: levels 1 to 3 are not below it and leave it; level 4 scales it.
  const auto tall = ci::test::patternImage(960, 540);
  const cg::Rect r(0, 0, 960, 540);
  VideoLowResEffectV2 effect;
  VideoEffectValues v;
  for (float level : {1.0f, 2.0f, 3.0f}) {
    v.loRes = level;
    EXPECT_EQ(effect.apply(tall, 0, v).node(), tall.node()) << level;
  }
  v.loRes = 4;
  const ci::Image scaled = effect.apply(tall, 0, v);
  EXPECT_NE(scaled.node(), tall.node());
  // At a height of 480 the width would be 960 × 480 / 540 = 853.3, so the small size has to be
  // rounded. The result must still cover the full frame.
  EXPECT_EQ(scaled.extent(), r);
  // The rounded small size leaves no uncovered edge.
  const auto edge = renderFloats(scaled, cg::Rect(959, 0, 1, 540));
  // Index 3 is the alpha of the first pixel in the rightmost column, and the loop visits that
  // column's 540 rows; an uncovered edge would show as alpha near 0.
  for (std::size_t i = 3; i < edge.size(); i += 4) EXPECT_GT(edge[i], 0.4f);
}

TEST(VideoExposurePulseEffect, SeedsGiveRepeatableOffsetsAndJumpsRestartTheSmoothing) {
  const auto a = VideoExposurePulseEffect::rawOffsets(1234, 1);
  const auto b = VideoExposurePulseEffect::rawOffsets(1234, 1);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.bottom, b.bottom);
  const auto c = VideoExposurePulseEffect::rawOffsets(1235 * 20, 1);
  EXPECT_NE(a.bottom, c.bottom);

  // A pinned seed settles on one brightness: the smoothing converges to the raw offsets.
  VideoExposurePulseEffect pinned;
  VideoEffectValues v;
  v.exposurePulse = 1;
  // The smoothing lives in the object, so the repeats must go through the same one. Forty frames
  // bring it within 1e-6 of the raw offsets.
  for (int i = 0; i < 40; ++i) (void)pinned.apply(frame(), 1234, v);
  EXPECT_NEAR(pinned.lastOffsets().top, a.top, 1e-6f);
  EXPECT_NEAR(pinned.lastOffsets().bottom, a.bottom, 1e-6f);

  // A jump of 601 or more starts again from rest: 0.6 of the new offsets.
  (void)pinned.apply(frame(), 1234 + 601, v);
  const auto jumped = VideoExposurePulseEffect::rawOffsets(1234 + 601, 1);
  // Without the restart, the offsets settled at seed 1234 would still be mixed into this result.
  EXPECT_NEAR(pinned.lastOffsets().bottom, 0.6f * jumped.bottom, 1e-6f);

  // Strength at or below 0.001 resets and returns the frame.
  v.exposurePulse = 0.001f;
  const ci::Image f = frame();
  EXPECT_EQ(pinned.apply(f, 5, v).node(), f.node());
  EXPECT_EQ(pinned.lastOffsets().top, 0);
}

TEST(VideoHSLEffect, NeutralValuesReturnTheFrameItself) {
  const ci::Image f = frame();
  VideoHSLEffect hsl;
  VideoSkinToneEffect skin;
  // Stricter than the table's pixel test: with neutral values no new image may be built at all.
  EXPECT_EQ(hsl.apply(f, 0, {}).node(), f.node());
  EXPECT_EQ(skin.apply(f, 0, {}).node(), f.node());
}

TEST(VideoEffectChain, EffectsRunInTheChainOrder) {
  const auto effects = VideoEffectChain::makeEffects();
  using Role = VideoFrameOverlayEffect::Role;
  // Written out by hand rather than taken from makeEffects, so that a change of order there shows
  // up here.
  const std::vector<std::shared_ptr<VideoEffect>> order{
      make<VideoDVDetailsEffect>(),    make<VideoHSLEffect>(),         make<VideoSkinToneEffect>(),
      make<VideoExposureEffect>(),     make<VideoContrastEffect>(),    make<VideoSaturationEffect>(),
      make<VideoVibranceEffect>(),     make<VideoWhiteBalanceEffect>(),
      make<VideoHighlightShadowEffect>(), make<VideoSharpenEffect>(),  make<VideoColorToneEffect>(),
      make<VideoFilmBlurEffect>(),     make<VideoNoFocusEffect>(),     make<VideoSoftnessEffect>(),
      make<VideoChromaticEffect>(),    make<VideoVignetteEffect>(),    make<VideoVintageGlowEffect>(),
      make<VideoHalationEffect>(),     make<VideoShoulderEffect>(),    make<VideoExposurePulseEffect>(),
      make<VideoDVDropoutEffect>(),    make<VideoLowResEffectV2>(),    make<VideoCompressionEffect>(),
      VideoFrameOverlayEffect::make(Role::archive), VideoFrameOverlayEffect::make(Role::distortion),
      make<VideoInterlaceEffect>(),    make<VideoVHSSignalEffect>(),   make<VideoOldCamcorderEffect>(),
      make<VideoRainbowEffect>(),      make<VideoDustParticlesEffect>(), make<VideoNoiseEffect>(),
      VideoFrameOverlayEffect::make(Role::frame), make<VideoGrainEffect>(),
      make<VideoRoundedFrameClipEffect>(), make<VideoSRCTCEffect>()};
  // These must stop the test on failure, because the loop indexes both vectors by the size of one.
  ASSERT_EQ(effects.size(), 35u);
  ASSERT_EQ(order.size(), 35u);
  VideoEffectValues v;
  // Gives each overlay a row to show; the loop dereferences what rowFor returns, so these ids must
  // name existing rows.
  v.archiveID = 6, v.distortionID = 3, v.frameID = 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    const VideoEffect& got = *effects[i];
    const VideoEffect& want = *order[i];
    // typeid on a reference gives the type of the object behind it, not VideoEffect.
    EXPECT_EQ(typeid(got), typeid(want));
    // The three overlays: archive, distortion, frames, each showing its own row.
    if (auto* overlay = dynamic_cast<const VideoFrameOverlayEffect*>(&got)) {
      // The three overlays share one class, so the type check cannot tell them apart and the row's
      // category does. A type mismatch above does not end the loop; if `want` is no overlay, this
      // reference cast throws std::bad_cast.
      EXPECT_EQ(overlay->rowFor(v)->category,
                dynamic_cast<const VideoFrameOverlayEffect&>(want).rowFor(v)->category);
    }
  }
}

}  // namespace
}  // namespace mirvok
