/*
 * Checks the grain's seed numbers, its unit for several widths, and rendered frames over a flat
 * grey picture. The rendering tests compare float pixels, so equal seeds must match exactly and
 * different seeds must differ by more than one 8-bit step. Because the input has no detail or
 * colour, any variation or tint in the output comes from the grain.
 */
#include "render/video/FilmGrainEffect.h"

#include <gtest/gtest.h>

#include "platform/coreimage/TestSupport.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

using ci::test::renderFloats;

// A middle tone, as a soft-light blend leaves pure black and pure white unchanged and would hide
// the grain.
ci::Image grey(int w, int h) {
  return ci::test::floatImage(w, h, [](int, int) { return std::array<float, 4>{0.4f, 0.4f, 0.4f, 1}; });
}

TEST(VideoGrainEffect, PlacementNumbersOfTheSeed) {
  const auto a = VideoGrainEffect::placementNumbers(1234);
  EXPECT_EQ(a, VideoGrainEffect::placementNumbers(1234));
  const auto b = VideoGrainEffect::placementNumbers(1235);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(a[i], 0.0f);
    EXPECT_LT(a[i], 1.0f);
    // Neighbouring seeds must differ in each number, or the grain of successive seeds would seem
    // to stand still in one direction.
    EXPECT_GT(std::abs(a[i] - b[i]), 1e-3f) << i;
  }
  // Seed 0, k = 2: SplitMix64 mixing of 0x3C6EF372FE94F82A, its top 24 bits.
  std::uint64_t z = 0x3C6EF372FE94F82Aull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // Dividing by 2^24 is exact for a 24-bit number, so plain equality is right here.
  EXPECT_EQ(VideoGrainEffect::placementNumbers(0)[0], float(z >> 40) / 16777216.0f);
}

// The first two are width / 800, and 720 stays under the 1000-pixel limit. The last is a
// quarter-scale preview of a 1920-pixel source.
TEST(VideoGrainEffect, GrainUnitGrowsWithWideSources) {
  EXPECT_DOUBLE_EQ(VideoGrainEffect::grainUnit(3840, 1), 4.8);
  EXPECT_DOUBLE_EQ(VideoGrainEffect::grainUnit(1920, 1), 2.4);
  EXPECT_DOUBLE_EQ(VideoGrainEffect::grainUnit(720, 1), 1);
  EXPECT_DOUBLE_EQ(VideoGrainEffect::grainUnit(480, 0.25f), 0.25 * 2.4);
}

TEST(VideoGrainEffect, SameSeedSamePictureOtherSeedOther) {
  VideoGrainEffect effect;
  VideoEffectValues v;
  v.grainAmount = 0.8f;
  const cg::Rect r(0, 0, 24, 16);
  // One effect runs through all three colours, so each new colour must replace the kept base,
  // while the repeated seed reuses it.
  for (int color : {0, 1, 2}) {
    SCOPED_TRACE(color);
    v.grainColor = color;
    const auto one = renderFloats(effect.apply(grey(24, 16), 5, v), r);
    EXPECT_EQ(ci::test::maxDiff(one, renderFloats(effect.apply(grey(24, 16), 5, v), r)), 0);
    EXPECT_GT(ci::test::maxDiff(one, renderFloats(effect.apply(grey(24, 16), 6, v), r)), 1.0f / 255);
    // Guards against a grain that does nothing, which would pass the equality check above.
    EXPECT_GT(ci::test::maxDiff(one, renderFloats(grey(24, 16), r)), 1.0f / 255);
    // Made ahead for these frames, or for others, the grain is the same.
    for (const cg::Rect ahead : {r, cg::Rect(0, 0, 32, 16)}) {
      // A new object starts with an empty cache, so what it draws can depend only on what was
      // prepared here. The 32-pixel extent doesn't match the frame's, which forces the base to be
      // remade.
      VideoGrainEffect prepared;
      prepared.prepare(ahead, v);
      EXPECT_EQ(ci::test::maxDiff(one, renderFloats(prepared.apply(grey(24, 16), 5, v), r)), 0);
    }
  }
}

TEST(VideoGrainEffect, ColourGrainIsColouredMonoIsNot) {
  VideoGrainEffect effect;
  VideoEffectValues v;
  v.grainAmount = 1;
  const cg::Rect r(0, 0, 24, 16);
  // Gives the largest gap between a pixel's highest and lowest channel, which is 0 for pure grey.
  auto chroma = [&](int color) {
    v.grainColor = color;
    const auto out = renderFloats(effect.apply(grey(24, 16), 3, v), r);
    float m = 0;
    for (std::size_t i = 0; i < out.size(); i += 4)
      m = std::max(m, std::max({out[i], out[i + 1], out[i + 2]}) -
                          std::min({out[i], out[i + 1], out[i + 2]}));
    return m;
  };
  EXPECT_GT(chroma(2), 0.02f);
  // Leaves room for rounding in the filters and the blend.
  EXPECT_LT(chroma(1), 1e-3f);
}

TEST(VideoGrainEffect, NoAmountOrNoExtentIsThePicture) {
  VideoGrainEffect effect;
  VideoEffectValues v;
  const ci::Image frame = grey(8, 8);
  // Comparing nodes shows that the very same image comes back, not just one that renders alike.
  EXPECT_EQ(effect.apply(frame, 1, v).node(), frame.node());
  v.grainAmount = 1;
  EXPECT_TRUE(effect.apply(ci::Image::empty(), 1, v).isEmpty());
}

}  // namespace
}  // namespace mirvok
