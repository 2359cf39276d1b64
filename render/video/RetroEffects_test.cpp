/*
 * Renders small synthetic frames through the retro, interlace and dust effects and compares the
 * float pixels with the input. The first test walks a table that pairs an effect factory with the
 * values selecting it, so a new row gets the off, wrong-choice, faint and repeat checks together.
 * The later tests cover what the table doesn't: dropout timing, the frame the interlace comb keeps
 * between calls, and the odds the dust draws from its seed.
 */
#include "render/video/RetroEffects.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/coreimage/TestSupport.h"
#include "render/video/DustParticlesEffect.h"

namespace mirvok {
namespace {

using ci::test::maxDiff;
using ci::test::renderFloats;

constexpr int kW = 48, kH = 32;
const cg::Rect kRect(0, 0, kW, kH);

// An opaque frame with stripes and ramps, so row shifts, fringes and blocks show.
ci::Image frame() {
  return ci::test::floatImage(kW, kH, [](int x, int y) {
    // Red flips every 3 pixels, green climbs to 0.72 at row 31 and blue falls to 0.33 at column
    // 47, so the colours stay inside 0…1 and no change is hidden by clipping.
    const float stripe = (x / 3) % 2 ? 0.7f : 0.2f;
    return std::array<float, 4>{stripe, 0.1f + 0.02f * y, 0.8f - 0.01f * x, 1};
  });
}

// One row of the table. `make` builds a new effect on each call, so no state passes between rows;
// `select` sets the choice and full strength on default values. Time and seed are zero unless the
// row gives them, as film noise does with 0.5 s and seed 300.
struct Case {
  const char* name;
  std::function<std::shared_ptr<VideoEffect>()> make;
  std::function<void(VideoEffectValues&)> select;
  av::Time time = av::Time(0, 600);
  std::uint64_t seed = 0;
};

template <class E>
std::shared_ptr<VideoEffect> make() {
  return std::make_shared<E>();
}

const Case kCases[] = {
    {"VHS signal", make<VideoVHSSignalEffect>, [](auto& v) { v.displayID = 2, v.displayIntensity = 1; }},
    {"old camcorder", make<VideoOldCamcorderEffect>,
     [](auto& v) { v.displayID = 7, v.displayIntensity = 1; }},
    {"rainbow", make<VideoRainbowEffect>, [](auto& v) { v.displayID = 8, v.displayIntensity = 1; }},
    {"softness", make<VideoSoftnessEffect>, [](auto& v) { v.displayID = 5, v.displayIntensity = 1; }},
    {"DV details", make<VideoDVDetailsEffect>,
     [](auto& v) { v.displayID = 4, v.displayIntensity = 1; }},
    {"compression", make<VideoCompressionEffect>,
     [](auto& v) { v.archiveID = 4, v.archiveIntensity = 1; }},
    {"film noise", make<VideoNoiseEffect>, [](auto& v) { v.archiveID = 5, v.archiveIntensity = 1; },
     av::Time(300, 600), 300},
    {"DV dropout", make<VideoDVDropoutEffect>,
     [](auto& v) { v.archiveID = 3, v.archiveIntensity = 1; }},
};

TEST(RetroEffects, OffOrNeutralReturnsTheFrameAndSelectedChangesIt) {
  const auto before = renderFloats(frame(), kRect);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto effect = c.make();
    EXPECT_EQ(maxDiff(renderFloats(effect->apply(frame(), c.seed, c.time, {}), kRect), before), 0);
    VideoEffectValues v;
    c.select(v);
    // Another choice of the same family leaves the frame.
    VideoEffectValues other = v;
    // Only the family the case uses is moved to another choice, and the strength stays at 1, so an
    // unchanged frame here is due to the choice alone.
    other.displayID = v.displayID ? 1 : 0;
    other.archiveID = v.archiveID ? 6 : 0;
    EXPECT_EQ(maxDiff(renderFloats(effect->apply(frame(), c.seed, c.time, other), kRect), before), 0);
    VideoEffectValues faint = v;
    faint.displayIntensity = v.displayID ? 0.0005f : faint.displayIntensity;
    faint.archiveIntensity = v.archiveID ? 0.0005f : faint.archiveIntensity;
    // These two switch on at any strength above 0, so 0.0005 still counts as on for them; for the
    // others it lies below the 0.001 limit. The std::string makes this compare text, not pointers.
    if (c.name != std::string("softness") && c.name != std::string("DV details")) {
      EXPECT_EQ(maxDiff(renderFloats(effect->apply(frame(), c.seed, c.time, faint), kRect), before),
                0);
    }
    const auto after = renderFloats(effect->apply(frame(), c.seed, c.time, v).cropped(kRect), kRect);
    // More than one 8-bit step, so rounding noise can't pass for an effect.
    EXPECT_GT(maxDiff(after, before), 1.0f / 255);
    // The same inputs give the same picture.
    EXPECT_EQ(maxDiff(after, renderFloats(c.make()->apply(frame(), c.seed, c.time, v).cropped(kRect),
                                          kRect)),
              0);
  }
}

TEST(RetroEffects, SeedFractionAndNoiseSeed) {
  // Only the low 16 bits count: 0x12340000 has none set and gives 0 like seed 0, while 0xFFFF
  // gives 65535 / 65535 = 1.
  EXPECT_EQ(retro::seedFraction(0x12340000), retro::seedFraction(0));
  EXPECT_FLOAT_EQ(retro::seedFraction(0xFFFF), 1.0f);
  EXPECT_EQ(retro::noiseSeed(0), 0);
  // The remainder tops out at 15 999 999, below 2^24, so a float holds it exactly and can't round
  // up to the limit.
  EXPECT_LT(retro::noiseSeed(123456789), 16000000);
}

TEST(RetroEffects, DropoutsShowInTheFirstThirtiethOfEachSlot) {
  VideoDVDropoutEffect effect;
  VideoEffectValues v;
  v.archiveID = 3, v.archiveIntensity = 1;
  const auto before = renderFloats(frame(), kRect);
  struct {
    double seconds;
    bool changes;
  } const cases[] = {{0.0, true}, {0.04, false}, {0.0834, true}, {-0.5, false}};
  // 0.04 s is past the first 1/30 s of slot 0, and 0.0834 s is just inside slot 1, which starts at
  // 1/12 s. -0.5 s falls exactly on a twelfth, so it is the negative time, not the phase, that
  // must keep the frame unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    const auto out = renderFloats(
        effect.apply(frame(), 0, av::Time::withSeconds(c.seconds, 600000), v).cropped(kRect), kRect);
    EXPECT_EQ(maxDiff(out, before) > 0, c.changes);
  }
  // A slot is one pattern, whatever frame of it is asked.
  const auto a = retro::dropoutPattern(1, kRect, 1), b = retro::dropoutPattern(1, kRect, 1);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.rects, b.rects);
  // Both vectors are expected at the full 60 entries whatever the count; entries beyond the live
  // ones are zero, as the last rect of slot 1 is below.
  EXPECT_EQ(a.rects.size(), 60u);
  EXPECT_EQ(a.params.size(), 60u);
  EXPECT_NE(retro::dropoutPattern(2, kRect, 1).rects, a.rects);
  EXPECT_EQ(a.rects[59], ci::Vector(0, 0, 0, 0));
  // A small strength: all 80 count draws miss in most slots.
  int empty = 0;
  for (int slot = 0; slot < 40; ++slot) empty += retro::dropoutPattern(slot, kRect, 0.002f).count == 0;
  EXPECT_GT(empty, 30);
}

TEST(VideoInterlaceEffect, TheFirstFrameIsItselfAndLaterFramesComb) {
  EXPECT_EQ(VideoInterlaceEffect::orientation(6), VideoInterlaceEffect::Orientation::horizontal);
  EXPECT_EQ(VideoInterlaceEffect::orientation(8), VideoInterlaceEffect::Orientation::vertical);
  EXPECT_EQ(VideoInterlaceEffect::orientation(3), std::nullopt);
  const auto h = VideoInterlaceEffect::Orientation::horizontal;
  // 1080 / 480 = 2.25 rounds to 2 lines; 100 / 480 rounds to 0 and is raised to 1.
  EXPECT_EQ(VideoInterlaceEffect::lineSize(cg::Rect(0, 0, 1920, 1080), h), 2);
  EXPECT_EQ(VideoInterlaceEffect::lineSize(cg::Rect(0, 0, 100, 100), h), 1);

  // One instance serves all the calls below, because the comb mixes in the frame kept from the
  // call before; their order matters. At 32 rows a band is one line, so bands alternate by single
  // rows.
  VideoInterlaceEffect effect;
  VideoEffectValues v;
  v.distortionID = 6, v.distortionIntensity = 1;
  const auto dark = ci::test::floatImage(kW, kH, [](int, int) { return std::array<float, 4>{0.1f, 0.1f, 0.1f, 1}; });
  const auto light = ci::test::floatImage(kW, kH, [](int, int) { return std::array<float, 4>{0.9f, 0.9f, 0.9f, 1}; });
  EXPECT_LE(maxDiff(renderFloats(effect.apply(dark, 0, v), kRect), renderFloats(dark, kRect)), 1e-3f);
  const auto combed = renderFloats(effect.apply(light, 0, v), kRect);
  // Odd rows show the previous, dark frame; even rows the light one.
  EXPECT_NEAR(ci::test::px(combed, kW, 3, 0)[0], 0.9f, 1e-3f);
  EXPECT_NEAR(ci::test::px(combed, kW, 3, 1)[0], 0.1f, 1e-3f);
  // Off drops the previous frame: switched on again, the first frame shows no comb.
  v.distortionID = 3;
  (void)effect.apply(dark, 0, v);
  v.distortionID = 6;
  // Had the off call stored its dark frame, the odd rows would read 0.1 here instead of 0.9.
  EXPECT_LE(maxDiff(renderFloats(effect.apply(light, 0, v), kRect), renderFloats(light, kRect)), 1e-3f);
}

TEST(VideoDustParticlesEffect, TheSeedDecidesWhetherWhichAndWhere) {
  EXPECT_TRUE(VideoDustParticlesEffect::placement(0, 0.01f).shows);
  int shown = 0;
  for (std::uint64_t seed = 1; seed <= 2000; ++seed)
    shown += VideoDustParticlesEffect::placement(seed * 7919, 0.5f).shows;
  // The tolerance accepts 190 to 310 shown out of 2000. The seeds are fixed, so the count is the
  // same on every run.
  EXPECT_NEAR(shown / 2000.0, 0.125, 0.03);
  const auto a = VideoDustParticlesEffect::placement(42, 1), b = VideoDustParticlesEffect::placement(42, 1);
  EXPECT_EQ(a.pictureHash, b.pictureHash);
  EXPECT_EQ(a.u1, b.u1);
  EXPECT_FALSE(VideoDustParticlesEffect::lightImages().empty());
  EXPECT_FALSE(VideoDustParticlesEffect::darkImages().empty());

  // Seed 0 always shows dust: light dust brightens, dark dust darkens, off leaves the frame.
  const cg::Rect r(0, 0, 256, 160);
  const auto grey = ci::test::floatImage(256, 160, [](int, int) { return std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}; });
  const auto before = renderFloats(grey, r);
  auto mean = [](const std::vector<float>& v) {
    double m = 0;
    // Samples are four floats per pixel; stepping by 4 averages the first channel, which is enough
    // for a grey frame.
    for (std::size_t i = 0; i < v.size(); i += 4) m += v[i];
    return m / double(v.size() / 4);
  };
  VideoDustParticlesEffect effect;
  VideoEffectValues v;
  // Equal nodes mean the very input came back, a stricter check than equal pixels.
  EXPECT_EQ(effect.apply(grey, 0, v).node(), grey.node());
  v.archiveID = 1, v.archiveIntensity = 1;
  const auto light = renderFloats(effect.apply(grey, 0, v), r);
  EXPECT_GT(mean(light), mean(before) + 1e-4);
  v.archiveID = 2;
  const auto dark = renderFloats(effect.apply(grey, 0, v), r);
  EXPECT_LT(mean(dark), mean(before) - 1e-4);
  EXPECT_EQ(maxDiff(dark, renderFloats(effect.apply(grey, 0, v), r)), 0);
  // Below the 0.001 limit even seed 0, which otherwise always shows dust, must return the input.
  v.archiveIntensity = 0.0005f;
  EXPECT_EQ(effect.apply(grey, 0, v).node(), grey.node());
}

}  // namespace
}  // namespace mirvok
