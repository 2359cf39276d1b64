/*
 * Checks the timecode text on its own, then drives one effect object through off, on, faint, half,
 * off and on again. The later expectations rest on the state left by the earlier calls, so their
 * order matters.
 */
#include "render/video/SourceTimecodeEffect.h"

#include <gtest/gtest.h>

#include "platform/coreimage/TestSupport.h"

namespace mirvok {
namespace {

using ci::test::maxDiff;
using ci::test::renderFloats;

TEST(VideoSRCTCEffect, TimecodeText) {
  // The second case carries minutes into hours: 59 + 43 = 102 minutes, or 01:42. The third passes
  // 100 hours and wraps to 00.
  struct {
    std::int64_t minute;
    double seconds;
    const char* text;
  } const cases[] = {{17, 4.523, "SRC TC: 00:17:04:52"},
                     {59, 43 * 60, "SRC TC: 01:42:00:00"},
                     {0, 100 * 3600 + 1.5, "SRC TC: 00:00:01:50"},
                     {3, 0, "SRC TC: 00:03:00:00"}};
  for (const auto& c : cases) EXPECT_EQ(VideoSRCTCEffect::timecodeText(c.minute, c.seconds), c.text);
}

TEST(VideoSRCTCEffect, StartMinuteLivesWhileOnAndTheBoxFollowsTheStrength) {
  int picks = 0;
  // Returns 10, 20, 30 and so on, so the start minute tells how often a run has begun.
  VideoSRCTCEffect effect([&] { return std::int64_t(++picks * 10); });
  const auto frame = ci::test::floatImage(200, 120, [](int, int) { return std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}; });
  const cg::Rect r(0, 0, 200, 120);
  VideoEffectValues v;
  // The same node means that the frame came back without a filter added.
  EXPECT_EQ(effect.apply(frame, 0, av::Time(600, 600), v).node(), frame.node());
  EXPECT_FALSE(effect.startMinute());
  v.frameID = 7;
  const auto full = renderFloats(effect.apply(frame, 0, av::Time(600, 600), v), r);
  EXPECT_EQ(effect.startMinute(), 10);
  EXPECT_GT(maxDiff(full, renderFloats(frame, r)), 0.2f);
  (void)effect.apply(frame, 0, av::Time(1200, 600), v);
  EXPECT_EQ(effect.startMinute(), 10);  // kept while on
  // Too faint to draw, yet the run goes on; had it ended here, the last pick below would be 30
  // instead of 20.
  v.edgeInset = 0.0005f;
  EXPECT_EQ(maxDiff(renderFloats(effect.apply(frame, 0, av::Time(600, 600), v), r),
                    renderFloats(frame, r)),
            0);
  v.edgeInset = 0.5f;
  const auto half = renderFloats(effect.apply(frame, 0, av::Time(600, 600), v), r);
  EXPECT_GT(maxDiff(half, renderFloats(frame, r)), 0.1f);
  EXPECT_LT(maxDiff(half, renderFloats(frame, r)), maxDiff(full, renderFloats(frame, r)));
  // The effect sees the switch only through a rendered frame, hence the discarded apply calls.
  v.frameID = 0;
  (void)effect.apply(frame, 0, av::Time(600, 600), v);
  v.frameID = 7;
  (void)effect.apply(frame, 0, av::Time(600, 600), v);
  EXPECT_EQ(effect.startMinute(), 20);  // a new run picks again
  // A still render takes the seed as a time at 600 a second: seed 0 shows zero seconds.
  EXPECT_GT(maxDiff(renderFloats(effect.apply(frame, 0, v), r), renderFloats(frame, r)), 0.1f);
}

}  // namespace
}  // namespace mirvok
