/*
 * Renders a small ramp frame through each tone effect, and the grain effect, and compares pixel
 * statistics before and after. A table pairs each effect with one value to move and a check on the
 * direction of the change; a single loop runs it. The tests after it pin down edge cases that the
 * table leaves out, such as negative, out-of-range or single-value moves.
 */
#include "render/video/ToneEffects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/coreimage/TestSupport.h"
#include "render/video/FilmGrainEffect.h"

namespace mirvok {
namespace {

using ci::test::renderFloats;

// An opaque 9 × 7 frame: a horizontal ramp in red, a vertical one in green, blue mid-grey.
ci::Image frame() {
  // Red runs from 0.1 to 0.74 and green from 0.15 to 0.75. This leaves headroom at both ends, and
  // the differing channels give saturation and contrast something to act on.
  return ci::test::floatImage(9, 7, [](int x, int y) {
    return std::array<float, 4>{0.1f + 0.08f * x, 0.15f + 0.1f * y, 0.4f, 1};
  });
}

const cg::Rect kRect(0, 0, 9, 7);

struct Stats {
  float mean[3] = {0, 0, 0};
  float spread = 0;      // mean |luma − mean luma|
  float chroma = 0;      // mean max − min channel
};

// Expects four floats per pixel, so the 9 × 7 frame gives 252 floats and n = 63. An empty vector
// leaves all results at zero.
Stats stats(const std::vector<float>& v) {
  Stats s;
  const std::size_t n = v.size() / 4;
  std::vector<float> luma(n);
  float lumaMean = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float* p = &v[i * 4];
    for (int c = 0; c < 3; ++c) s.mean[c] += p[c] / n;
    // Rec. 709 weights; they add up to 1, so a grey pixel's luma equals its channel value.
    luma[i] = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    lumaMean += luma[i] / n;
    // Zero for a grey pixel, which is what full desaturation is checked against.
    s.chroma += (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]})) / n;
  }
  // Needs a second pass, because the mean is known only after the first.
  for (float l : luma) s.spread += std::abs(l - lumaMean) / n;
  return s;
}

// make gives each case a fresh effect, so no state leaks between cases. A null moved asks only for
// a visible change, without a direction.
struct Case {
  const char* name;
  std::function<std::shared_ptr<VideoEffect>()> make;
  std::function<void(VideoEffectValues&)> move;
  std::function<bool(const Stats& before, const Stats& after)> moved;
};

// The thresholds leave a margin below the expected change. Brightness 0.6 means a gain of 1.4 and
// must lift red by more than 1.3; −1 means 0.75 and must bring green below 0.9.
const Case kCases[] = {
    {"exposure up", [] { return std::make_shared<VideoExposureEffect>(); },
     [](auto& v) { v.brightness = 0.6f; },
     [](const Stats& a, const Stats& b) { return b.mean[0] > a.mean[0] * 1.3f; }},
    {"exposure down", [] { return std::make_shared<VideoExposureEffect>(); },
     [](auto& v) { v.brightness = -1; },
     [](const Stats& a, const Stats& b) { return b.mean[1] < a.mean[1] * 0.9f; }},
    {"contrast", [] { return std::make_shared<VideoContrastEffect>(); },
     [](auto& v) { v.contrast = 1.5f; },
     [](const Stats& a, const Stats& b) { return b.spread > a.spread * 1.1f; }},
    {"saturation", [] { return std::make_shared<VideoSaturationEffect>(); },
     [](auto& v) { v.saturation = 0; },
     [](const Stats&, const Stats& b) { return b.chroma < 0.01f; }},
    {"vibrance", [] { return std::make_shared<VideoVibranceEffect>(); },
     [](auto& v) { v.vibrance = 1; },
     [](const Stats& a, const Stats& b) { return b.chroma > a.chroma * 1.02f; }},
    {"shadows", [] { return std::make_shared<VideoHighlightShadowEffect>(); },
     [](auto& v) { v.shadow = 0.8f; },
     [](const Stats& a, const Stats& b) { return b.mean[1] > a.mean[1] + 0.005f; }},
    {"sharpen", [] { return std::make_shared<VideoSharpenEffect>(); },
     [](auto& v) { v.sharpen = 2; }, nullptr},
    {"vignette", [] { return std::make_shared<VideoVignetteEffect>(); },
     [](auto& v) { v.vignette = 1; },
     [](const Stats& a, const Stats& b) { return b.mean[0] < a.mean[0] - 0.005f; }},
    // A frame taken as shot under 4000 K light is corrected towards blue.
    {"white balance 4000 K", [] { return std::make_shared<VideoWhiteBalanceEffect>(); },
     [](auto& v) { v.whiteBalance = 4000; },
     [](const Stats& a, const Stats& b) {
       // The ratio of blue to red isolates the colour shift from a change in overall level.
       return b.mean[2] / b.mean[0] > a.mean[2] / a.mean[0];
     }},
    {"colour tone warm", [] { return std::make_shared<VideoColorToneEffect>(); },
     [](auto& v) { v.colorToneID = 1; },
     [](const Stats& a, const Stats& b) {
       // Tone 1 has far more red than blue (227 against 122), so the gap between the two means
       // must widen.
       return b.mean[0] - b.mean[2] > a.mean[0] - a.mean[2] + 0.01f;
     }},
    {"grain", [] { return std::make_shared<VideoGrainEffect>(); },
     [](auto& v) { v.grainAmount = 1; }, nullptr},
};

TEST(VideoEffects, NeutralReturnsTheFrameAndAMoveChangesItAsNamed) {
  const auto before = renderFloats(frame(), kRect);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto effect = c.make();
    // Default values must be neutral for each effect in the table; a new value with an active
    // default would fail here.
    const VideoEffectValues neutral;
    // Within one 8-bit step: the neutral path returns its input.
    EXPECT_LE(ci::test::maxDiff(renderFloats(effect->apply(frame(), 7, neutral), kRect), before),
              1.0f / 255);
    VideoEffectValues values;
    c.move(values);
    const auto after = renderFloats(effect->apply(frame(), 7, values), kRect);
    // The bound is the tolerance of the neutral check, so a rounding difference cannot pass as an
    // effect.
    EXPECT_GT(ci::test::maxDiff(after, before), 1.0f / 255);
    if (c.moved) {
      EXPECT_TRUE(c.moved(stats(before), stats(after)));
    }
  }
}

TEST(VideoExposureEffect, GainFollowsBrightness) {
  // 1 + 1.5 / 1.5 = 2 above zero and 1 − 0.25 = 0.75 below it.
  EXPECT_FLOAT_EQ(tone::exposureGain(1.5f), 2.0f);
  EXPECT_FLOAT_EQ(tone::exposureGain(-1), 0.75f);
  EXPECT_FLOAT_EQ(tone::exposureGain(0), 1.0f);
}

TEST(VideoHighlightShadowEffect, OnlyAShadowOrHighlightMoveRunsTheFilter) {
  VideoHighlightShadowEffect effect;
  const auto before = renderFloats(frame(), kRect);
  VideoEffectValues v;
  v.shadow = 0.3f;
  EXPECT_GT(ci::test::maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect), before), 0);
  v.shadow = 0;
  // Exact equality holds because the neutral path hands back the frame itself.
  EXPECT_EQ(ci::test::maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect), before), 0);
}

TEST(VideoVignetteEffect, NegativeVignetteIsOff) {
  VideoVignetteEffect effect;
  VideoEffectValues v;
  // Checks that the sign is not ignored: a negative value must not darken the edges.
  v.vignette = -0.5f;
  EXPECT_EQ(ci::test::maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect),
                              renderFloats(frame(), kRect)),
            0);
}

TEST(VideoWhiteBalanceEffect, TintAloneRunsTheFilter) {
  VideoWhiteBalanceEffect effect;
  VideoEffectValues v;
  // The temperature keeps its default, so the change can only come from the tint.
  v.tint = 10;
  EXPECT_GT(ci::test::maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect),
                              renderFloats(frame(), kRect)),
            1.0f / 255);
}

TEST(VideoColorToneEffect, IntensityIsHeldToZeroOne) {
  VideoColorToneEffect effect;
  VideoEffectValues v;
  v.colorToneID = 2;
  v.colorToneIntensity = 1.7f;
  const auto over = renderFloats(effect.apply(frame(), 0, v), kRect);
  v.colorToneIntensity = 1;
  // Both intensities clamp to 1 and build the same filters, so the results must match exactly.
  EXPECT_EQ(ci::test::maxDiff(over, renderFloats(effect.apply(frame(), 0, v), kRect)), 0);
  v.colorToneIntensity = -0.2f;  // a transparent layer: soft light of nothing
  // Intensity 0 still runs the blend because the id is not 0, hence a tolerance of one 8-bit step
  // instead of equality.
  EXPECT_LE(ci::test::maxDiff(renderFloats(effect.apply(frame(), 0, v), kRect),
                              renderFloats(frame(), kRect)),
            1.0f / 255);
  EXPECT_EQ(tone::colorToneColor(9), ci::Color::black());
}

}  // namespace
}  // namespace mirvok
