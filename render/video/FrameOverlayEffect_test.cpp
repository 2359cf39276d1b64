/*
 * Renders a 64 × 36 synthetic frame through the overlay effect in each of its roles and compares
 * the result with the input. Where a frame must pass through untouched the tests compare image
 * nodes; where a look must show they compare rendered floats. An instance keeps its reader
 * position and its last shake between calls, so the order of calls within a test matters and each
 * test makes its own effects.
 */
#include "render/video/FrameOverlayEffect.h"

#include <gtest/gtest.h>

#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

using ci::test::maxDiff;
using ci::test::renderFloats;
using Role = VideoFrameOverlayEffect::Role;

constexpr int kW = 64, kH = 36;
const cg::Rect kRect(0, 0, kW, kH);

// Red rises with x, green with y, and blue jumps on every fifth diagonal, so a shift along either
// axis changes pixels. Red peaks at 0.05 + 0.012 · 63 ≈ 0.81 and green at 0.8, so nothing clips.
ci::Image frame() {
  return ci::test::floatImage(kW, kH, [](int x, int y) {
    return std::array<float, 4>{0.05f + 0.012f * x, 0.1f + 0.02f * y, (x + y) % 5 ? 0.3f : 0.7f, 1};
  });
}

// Archive row 6 at full intensity, the one catalogue row that has a clip.
VideoEffectValues noiseTwo() {
  VideoEffectValues v;
  v.archiveID = 6;
  v.archiveIntensity = 1;
  return v;
}

TEST(VideoFrameOverlayEffect, NoneRowsAndProceduralArchiveRowsPassThrough) {
  auto archive = VideoFrameOverlayEffect::make(Role::archive);
  VideoEffectValues v;
  const ci::Image none = frame();
  // Equal nodes prove that the very image came back; equal pixels would also accept a needless
  // recipe around it.
  EXPECT_EQ(archive->apply(none, 0, av::Time(0, 600), v).node(), none.node());
  v.archiveID = 5;  // "Noise I" is a kernel effect, not a clip
  EXPECT_FALSE(archive->rowFor(v));
  EXPECT_EQ(archive->readerOpenCount(), 0);
  auto frames = VideoFrameOverlayEffect::make(Role::frame);
  v.frameID = 7;  // the timecode row is burned in elsewhere
  const ci::Image f = frame();
  EXPECT_EQ(frames->apply(f, 0, av::Time(0, 600), v).node(), f.node());
}

TEST(VideoFrameOverlayEffect, TheClipFollowsTheTimeWrapsAndReopensOnAJumpBack) {
  auto archive = VideoFrameOverlayEffect::make(Role::archive);
  const auto v = noiseTwo();
  const ci::Image f = frame();
  const auto shown = renderFloats(archive->apply(f, 0, av::Time(0, 600), v).cropped(kRect), kRect);
  // 1 / 255 is one step of an 8-bit channel, so the change is more than rounding noise.
  EXPECT_GT(maxDiff(shown, renderFloats(f, kRect)), 1.0f / 255);
  const double d = archive->overlayDurationSec();
  // The steps below read at 0.5 s and need a clip longer than that.
  ASSERT_GT(d, 1);
  EXPECT_EQ(archive->readerOpenCount(), 1);

  // Forward: one reader. A time 1 ms behind the last picture is that picture.
  const auto a = archive->overlayFrame(0.5);
  ASSERT_TRUE(a);
  EXPECT_EQ(archive->overlayFrame(0.499)->node(), a->node());
  EXPECT_EQ(archive->readerOpenCount(), 1);
  // Well behind it: the reader reopens there.
  ASSERT_TRUE(archive->overlayFrame(0.1));
  // 0.1 lies 0.4 s behind the last request, far over the limit of 1.5 frame durations (62.5 ms for
  // a clip at 24 pictures a second).
  EXPECT_EQ(archive->readerOpenCount(), 2);

  // Past the clip's end the composition time wraps: the same picture as fmod(t, d).
  auto wrapped = VideoFrameOverlayEffect::make(Role::archive);
  auto plain = VideoFrameOverlayEffect::make(Role::archive);
  VideoEffectValues still = v;
  // `overlayFrame` takes no values and so can't choose a row. The two calls to `at` below run
  // `apply` first, which selects the clip; their pixels are dropped.
  const auto at = [&](const std::shared_ptr<VideoFrameOverlayEffect>& e, double t) {
    return renderFloats(e->apply(f, 0, av::Time::withSeconds(t, 600000), still).cropped(kRect), kRect);
  };
  // Loop variation turns each pass differently, so compare the raw clip pictures.
  (void)at(wrapped, 0);
  (void)at(plain, 0);
  // For a clip of 4 s this is fmod(4.25, 4) = 0.25, the time asked of `plain`.
  const auto late = wrapped->overlayFrame(std::fmod(d + 0.25, d));
  const auto early = plain->overlayFrame(0.25);
  ASSERT_TRUE(late && early);
  EXPECT_EQ(maxDiff(renderFloats(*late, late->extent()), renderFloats(*early, early->extent())), 0);
  // Opacity below 0.001 reads nothing.
  auto faint = VideoFrameOverlayEffect::make(Role::archive);
  still.archiveIntensity = 0.0005f;
  EXPECT_EQ(faint->apply(f, 0, av::Time(0, 600), still).node(), f.node());
  // A still render never shows the clip.
  EXPECT_EQ(archive->apply(f, 0, v).node(), f.node());
  // Lets work queued on the main loop finish while the effects are still alive.
  fnd::RunLoop::main().runUntilIdle();
}

TEST(VideoFrameOverlayEffect, CameraMotionMovesThePictureAndRestsAtZero) {
  struct {
    int distortionID;
    const char* name;
  } const cases[] = {{3, "Jitter I"}, {7, "Jitter II"}, {4, "Film Weave"}, {5, "Handheld"}};
  const auto before = renderFloats(frame(), kRect);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto effect = VideoFrameOverlayEffect::make(Role::distortion);
    VideoEffectValues v;
    v.distortionID = c.distortionID;
    v.distortionIntensity = 0.0005f;
    // 700 / 600 is about 1.17 s, away from time 0, and the seed isn't 0 either, so a look that
    // ignored its strength would move the picture here.
    EXPECT_EQ(maxDiff(renderFloats(effect->apply(frame(), 1234, av::Time(700, 600), v), kRect), before),
              0);
    v.distortionIntensity = 1;
    const auto moved = renderFloats(effect->apply(frame(), 1234, av::Time(700, 600), v), kRect);
    EXPECT_GT(maxDiff(moved, before), 1.0f / 255);
    // The frame edges never show: every pixel stays opaque.
    for (std::size_t i = 3; i < moved.size(); i += 4) ASSERT_NEAR(moved[i], 1, 1e-4);
  }
}

// The shake depends on the call before. `a` steps from seed 600 to 610 and is smoothed; `b` goes
// from 600 to 5610, past the limit of 600, and must match an instance with no history.
TEST(VideoFrameOverlayEffect, JitterSmoothsAndRestartsAfterAJump) {
  auto a = VideoFrameOverlayEffect::make(Role::distortion);
  auto b = VideoFrameOverlayEffect::make(Role::distortion);
  (void)a->jitter(frame(), 600, 1);
  (void)b->jitter(frame(), 600, 1);
  EXPECT_EQ(a->jitterShake().x, b->jitterShake().x);
  const auto first = a->jitterShake();
  (void)a->jitter(frame(), 610, 1);
  const auto smoothed = a->jitterShake();
  (void)b->jitter(frame(), 610 + 5000, 1);  // a jump of more than 600: from rest
  auto fresh = VideoFrameOverlayEffect::make(Role::distortion);
  (void)fresh->jitter(frame(), 610 + 5000, 1);
  EXPECT_EQ(b->jitterShake().y, fresh->jitterShake().y);
  EXPECT_NE(smoothed.y, first.y);
  (void)a->jitter(frame(), 620, 0);
  // Strength 0 clears the stored shake as well as leaving the picture in place.
  EXPECT_EQ(a->jitterShake().x, 0);
}

TEST(VideoFrameOverlayEffect, FilmGateLinesAndRoundedFringe) {
  // Rows 1 and 12 must draw even with inset 0, so an early return on zero strength would fail
  // here.
  struct {
    int frameID;
    float inset;
    const char* name;
  } const cases[] = {{1, 0, "35mm dividers at strength 0"}, {1, 1, "35mm"}, {9, 1, "8mm"},
                     {8, 1, "Rounded I fringe"}, {12, 0, "Overscan bar at strength 0"},
                     {12, 1, "Overscan"}};
  const auto before = renderFloats(frame(), kRect);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto effect = VideoFrameOverlayEffect::make(Role::frame);
    VideoEffectValues v;
    v.frameID = c.frameID;
    v.edgeInset = c.inset;
    const auto out = renderFloats(effect->apply(frame(), 0, av::Time(0, 600), v).cropped(kRect), kRect);
    EXPECT_GT(maxDiff(out, before), 1.0f / 255);
  }
}

TEST(VideoFrameOverlayEffect, ValueNoiseIsSmoothAndBounded) {
  // Steps of 0.37 land on differing fractions of a unit, from 0 to 4.81.
  for (double a = 0; a < 5; a += 0.37) {
    const double n = VideoFrameOverlayEffect::valueNoise(a, 23.7);
    EXPECT_GE(n, -1);
    EXPECT_LE(n, 1);
  }
  // The two arguments sit on either side of a whole number, where one unit hands over to the next;
  // a break in the curve would show as a jump.
  EXPECT_NEAR(VideoFrameOverlayEffect::valueNoise(2.0, 5), VideoFrameOverlayEffect::valueNoise(1.9999999, 5), 1e-5);
}

}  // namespace
}  // namespace mirvok
