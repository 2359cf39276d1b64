/*
 * Runs the adjustment chain on small generated pictures and checks the rendered pixels, mostly
 * against the same picture before the change. The shared scene is rendered to floats and wrapped
 * in a Stats, which gives single pixels, channel means and variances. A table drives one test that
 * switches on a single stage at a time, and the others cover log lines, the flow-mode switch, the
 * motion mask and preview scaling. User defaults outlive a test, so the one that sets a key
 * removes it again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/coreimage/TestSupport.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Image.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using ci::test::floatImage;
using ci::test::renderFloats;

// Stats::at and render assume this size, so a picture of another size has to be read with
// renderFloats directly, as the preview test does.
constexpr int W = 24, H = 16;
const cg::Rect kRect{{0, 0}, {double(W), double(H)}};

// Opaque colours with distinct channels: a red-green ramp, a bright band on the right.
ci::Image scene() {
  // Blue steps through 0.2, 0.3 and 0.4 from pixel to pixel. This fine pattern is what the blur
  // cases measure: smoothing it lowers the blue variance.
  return floatImage(W, H, [](int x, int y) {
    const float r = 0.05f + 0.6f * x / W, g = 0.05f + 0.5f * y / H, b = 0.2f + 0.1f * ((x + y) % 3);
    // The band starts at x = 18 and is bright enough to pass the halation threshold, which the
    // ramp never reaches. The edge between x = 17 and 18 serves the sharpen and fringe cases.
    if (x >= 18) return std::array<float, 4>{0.95f, 0.93f, 0.9f, 1};
    return std::array<float, 4>{r, g, b, 1};
  });
}

// Holds four floats a pixel, row by row, so channel c is found at every fourth value starting from
// c.
struct Stats {
  std::vector<float> v;
  std::array<float, 4> at(int x, int y) const { return ci::test::px(v, W, x, y); }
  float mean(int c) const {
    double s = 0;
    for (size_t i = c; i < v.size(); i += 4) s += v[i];
    return float(s / (v.size() / 4));
  }
  // The spread of one channel over the whole picture: blurring lowers it and contrast raises it.
  float variance(int c) const {
    const float m = mean(c);
    double s = 0;
    for (size_t i = c; i < v.size(); i += 4) s += (v[i] - m) * (v[i] - m);
    return float(s / (v.size() / 4));
  }
};

// Always reads the scene's own rectangle, so results stay comparable even when a blur or shift has
// enlarged the output's extent.
Stats render(const ci::Image& image) { return {renderFloats(image, kRect)}; }

// The distance between the largest and smallest colour channel, without alpha; a grey gives 0.
float chroma(const std::array<float, 4>& p) {
  return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
}

TEST(LAdjustmentsChain, NeutralValuesReturnTheImageItself) {
  const ci::Image in = scene();
  const auto a = LAdjustments::make();
  // Comparing node pointers is stricter than comparing pixels: it shows that no filter was added
  // at all.
  EXPECT_EQ(a->apply(in).node().get(), in.node().get());
  a->scale = 0.3;  // the render scale alone switches nothing on
  // The flag only changes the colour of the halation glow, so without halation it has nothing to
  // act on.
  a->isBlackAndWhiteFilterActive = true;
  EXPECT_EQ(a->apply(in).node().get(), in.node().get());
}

// One row of the table: a change made to otherwise neutral settings, and the effect it has to
// have.
struct StageCase {
  const char* name;
  std::function<void(LAdjustments&)> set;
  // Checks the output against the input.
  std::function<void(const Stats& in, const Stats& out)> check;
};

TEST(LAdjustmentsChain, EachStageMovesTheWayItsNameSays) {
  // Takes in the lines that the brightness cases make the chain print.
  fnd::LogCapture quiet;
  const std::vector<StageCase> cases = {
      {"hsl green saturation 0", [](LAdjustments& a) { a.hslGreenSaturation = 0; },
       [](const Stats& in, const Stats& out) {
         // A green-dominant pixel loses chroma; the bright band barely changes.
         EXPECT_LT(chroma(out.at(0, 15)), chroma(in.at(0, 15)) * 0.5f);
       }},
      {"skin tone", [](LAdjustments& a) { a.skinTone = 0.05f; },
       [](const Stats& in, const Stats& out) {
         // This pixel is about 0.45, 0.21, 0.2, so it lies in the red band, and turning its hue
         // towards orange raises green.
         EXPECT_GT(out.at(16, 5)[1], in.at(16, 5)[1] + 0.01f);  // red turns towards orange
       }},
      {"brightness 1.5 doubles", [](LAdjustments& a) { a.brightness = 1.5f; },
       [](const Stats& in, const Stats& out) {
         // The gain is 1 + 1.5 / 1.5 = 2. The pixel's red of 0.125 becomes 0.25, far from any
         // clipping.
         EXPECT_NEAR(out.at(3, 3)[0], in.at(3, 3)[0] * 2, 1e-3);
       }},
      {"brightness -4 is black", [](LAdjustments& a) { a.brightness = -4; },
       [](const Stats&, const Stats& out) { EXPECT_NEAR(out.mean(0), 0, 1e-4); }},
      {"saturation 0", [](LAdjustments& a) { a.saturation = 0; },
       [](const Stats&, const Stats& out) { EXPECT_LT(chroma(out.at(10, 8)), 0.01f); }},
      {"contrast", [](LAdjustments& a) { a.contrast = 1.5f; },
       [](const Stats& in, const Stats& out) { EXPECT_GT(out.variance(0), in.variance(0)); }},
      {"vibrance", [](LAdjustments& a) { a.vibrance = 1; },
       [](const Stats& in, const Stats& out) {
         // A nearly grey pixel, about 0.2, 0.24, 0.2, is used because vibrance acts most on muted
         // colours.
         EXPECT_GT(chroma(out.at(6, 6)), chroma(in.at(6, 6)));
       }},
      {"white balance", [](LAdjustments& a) { a.whiteBalance = 4000; },
       [](const Stats& in, const Stats& out) {
         // The ratio of blue to red is compared so that a mere change in brightness would not
         // pass.
         EXPECT_NE(out.mean(2) / out.mean(0), in.mean(2) / in.mean(0));
       }},
      {"highlights down", [](LAdjustments& a) { a.highlight = 0.2f; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.at(20, 8)[0], in.at(20, 8)[0]); }},
      {"shadows up", [](LAdjustments& a) { a.shadow = 1; },
       [](const Stats& in, const Stats& out) { EXPECT_GT(out.at(0, 0)[1], in.at(0, 0)[1]); }},
      {"sharpen", [](LAdjustments& a) { a.sharpen = 2; },
       [](const Stats& in, const Stats& out) {
         // Measures the step across the edge of the bright band, which sharpening has to widen.
         EXPECT_GT(std::fabs(out.at(17, 8)[1] - out.at(18, 8)[1]),
                   std::fabs(in.at(17, 8)[1] - in.at(18, 8)[1]));
       }},
      {"colour tone", [](LAdjustments& a) { a.colorToneID = 2; },
       [](const Stats& in, const Stats& out) {
         // Tone 2 has blue as its strongest channel and red as its weakest, so the gap between
         // their means has to grow.
         EXPECT_GT(out.mean(2) - out.mean(0), in.mean(2) - in.mean(0));  // towards blue
       }},
      {"film blur", [](LAdjustments& a) { a.filmBlur = 3; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.variance(2), in.variance(2)); }},
      {"focus", [](LAdjustments& a) { a.focus = 3; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.variance(2), in.variance(2)); }},
      {"motion", [](LAdjustments& a) { a.motionRadius = 6; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.variance(2), in.variance(2)); }},
      {"glow", [](LAdjustments& a) { a.smearIntensity = 0.6f; },
       [](const Stats& in, const Stats& out) { EXPECT_GT(out.mean(1), in.mean(1)); }},
      {"halation",
       [](LAdjustments& a) {
         a.halationAmount = 1;
         a.halationSpread = 3;
       },
       [](const Stats& in, const Stats& out) {
         // Red glow spills left of the bright band.
         EXPECT_GT(out.at(16, 8)[0] - in.at(16, 8)[0], out.at(16, 8)[2] - in.at(16, 8)[2]);
         // Needed beside the check above, which would also hold if both channels fell and blue
         // fell further.
         EXPECT_GT(out.at(16, 8)[0], in.at(16, 8)[0]);
       }},
      {"shoulder", [](LAdjustments& a) { a.shoulder = 1; },
       [](const Stats& in, const Stats& out) {
         EXPECT_LT(out.at(20, 8)[0], in.at(20, 8)[0]);
         // Exact equality: a dark value has to come through the shoulder untouched, not merely
         // close.
         EXPECT_EQ(out.at(0, 0)[0], in.at(0, 0)[0]);  // below the knee
       }},
      {"lo-res", [](LAdjustments& a) { a.loRes = 3; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.variance(2), in.variance(2)); }},
      {"lo-res negative still runs", [](LAdjustments& a) { a.loRes = -1; },
       [](const Stats& in, const Stats& out) { EXPECT_NE(out.v, in.v); }},
      {"chromatic fringe",
       [](LAdjustments& a) {
         // A value of 10 at scale 1 gives a shift of 10 × 0.2 = 2 pixels, the distance the checks
         // below rely on.
         a.cromatic = 10;
         a.chromaticID = 3;
       },
       [](const Stats& in, const Stats& out) {
         // Red comes from 2 px to the left, blue from 2 px to the right of the bright edge.
         EXPECT_LT(out.at(18, 8)[0], in.at(18, 8)[0] - 0.1f);
         // Blue at x = 17 is read from x = 19 inside the band, so it rises from 0.3 to about 0.9.
         EXPECT_GT(out.at(17, 8)[2], in.at(17, 8)[2] + 0.1f);
         // Green is not shifted, so it has to be equal to the last bit.
         EXPECT_EQ(out.at(17, 8)[1], in.at(17, 8)[1]);
       }},
      {"chromatic bleed",
       [](LAdjustments& a) {
         a.cromatic = 10;
         a.chromaticID = 2;
       },
       [](const Stats& in, const Stats& out) { EXPECT_NE(out.v, in.v); }},
      {"chromatic transverse", [](LAdjustments& a) { a.cromatic = 3; },
       [](const Stats& in, const Stats& out) { EXPECT_NE(out.at(0, 0), in.at(0, 0)); }},
      {"vignette darkens", [](LAdjustments& a) { a.vignette = 1; },
       [](const Stats& in, const Stats& out) { EXPECT_LT(out.at(0, 0)[0], in.at(0, 0)[0]); }},
      {"vignette brightens", [](LAdjustments& a) { a.vignette = -1; },
       [](const Stats& in, const Stats& out) { EXPECT_GT(out.at(0, 0)[0], in.at(0, 0)[0]); }},
      {"grain",
       [](LAdjustments& a) {
         a.grainAmount = 1;
         a.grainSize = 0;
       },
       [](const Stats& in, const Stats& out) { EXPECT_NE(out.v, in.v); }},
  };
  const ci::Image in = scene();
  const Stats before = render(in);
  for (const StageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each row keeps one case's settings from leaking into the next.
    auto a = LAdjustments::make();
    c.set(*a);
    const ci::Image out = a->apply(in);
    ASSERT_FALSE(out.isEmpty());
    const Stats after = render(out);
    c.check(before, after);
    // No stage may leave an opaque picture partly transparent, so alpha is checked for every row.
    // A failure here ends the whole test, while a failed check above lets the remaining rows run.
    for (size_t i = 3; i < after.v.size(); i += 4) ASSERT_NEAR(after.v[i], 1.0f, 1e-4) << i;
  }
}

TEST(LAdjustmentsChain, BrightnessWritesItsTwoLines) {
  fnd::LogCapture capture;
  auto a = LAdjustments::make();
  a->brightness = 1.5f;
  (void)a->apply(scene());
  // The chain prints while it builds the filters, so nothing has to be rendered. The bias is 1.5 /
  // 20 and the gain 2, and both the text and the order of the lines count.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"bias: 0.075", "matrix: 2.0"}));
  fnd::LogCapture second;
  auto b = LAdjustments::make();
  // An ID outside 1 to 4 logs its message and still blends with black, which the darker mean below
  // confirms.
  b->colorToneID = 7;
  const auto out = render(b->apply(scene()));
  EXPECT_EQ(second.lines(), (std::vector<std::string>{"No Color Tone ID"}));
  EXPECT_LT(out.mean(0), render(scene()).mean(0));  // soft light with black darkens
}

TEST(LAdjustmentsChain, ClassicMotionBlurStandsInWhileFlowModesAreOff) {
  // Clears a value left from elsewhere, so the first half really runs with the switch off.
  fnd::UserDefaults::standard()->removeObject("motionFlowModes");
  auto a = LAdjustments::make();
  a->motionRadius = 10;
  a->motionMode = 2;
  EXPECT_FALSE(a->motionFlowLayer(scene()));
  // With the switch off, mode 2 must give exactly the pixels of mode 0, since both take the
  // classic path.
  const auto classic = render(a->apply(scene()));
  a->motionMode = 0;
  EXPECT_EQ(render(a->apply(scene())).v, classic.v);
  fnd::UserDefaults::standard()->set("motionFlowModes", fnd::PropertyListValue(true));
  EXPECT_TRUE(a->motionFlowLayer(scene()) == std::nullopt);  // mode 0 draws the classic blur
  a->motionMode = 2;
  EXPECT_TRUE(a->motionFlowLayer(scene()));
  // Modes run from 1 to 3, so 4 yields no layer even with the switch on.
  a->motionMode = 4;
  EXPECT_FALSE(a->motionFlowLayer(scene()));
  // Without this, later tests would run with flow modes on. The checks above do not stop the test
  // when they fail, so this line is still reached.
  fnd::UserDefaults::standard()->removeObject("motionFlowModes");
}

class PaintedMask : public DrawingViewMask {
 public:
  PaintedMask(std::shared_ptr<const ui::Image> m, bool inv) : mask_(std::move(m)), inv_(inv) {}
  std::shared_ptr<const ui::Image> maskImage() const override { return mask_; }
  std::shared_ptr<const ui::Image> visibleMaskImage() const override { return nullptr; }
  bool inverted() const override { return inv_; }

 private:
  std::shared_ptr<const ui::Image> mask_;
  bool inv_;
};

TEST(LAdjustmentsChain, MaskLimitsTheMotionBlurAndInvertingSwapsTheAreas) {
  // Left half white (blurred), right half black (base), at half the picture's size.
  std::vector<uint8_t> px(12 * 8 * 4, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x)
      for (int c = 0; c < 4; ++c) px[(y * 12 + x) * 4 + c] = 255;
  // Only alpha is set, which makes the right half opaque black; the colour bytes are already zero.
  for (int y = 0; y < 8; ++y)
    for (int x = 6; x < 12; ++x) px[(y * 12 + x) * 4 + 3] = 255;
  // The chain stretches this mask by 2 on each axis, so the border between the halves falls at x =
  // 12 of the scene.
  const auto mask = ui::Image::make(12, 8, px);
  const ci::Image in = scene();
  const Stats base = render(in);
  auto a = LAdjustments::make();
  a->motionRadius = 6;
  const Stats unmasked = render(a->apply(in));
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted);
    a->drawingView = std::make_shared<PaintedMask>(mask, inverted);
    const Stats out = render(a->apply(in));
    // The sampled columns, 2 and 22, lie well away from the mask's border, so its soft edge after
    // scaling does not affect them.
    const auto& blurredSide = inverted ? out.at(22, 8) : out.at(2, 8);
    const auto& baseSide = inverted ? out.at(2, 8) : out.at(22, 8);
    const int bx = inverted ? 22 : 2, sx = inverted ? 2 : 22;
    // The blurred side must equal the unmasked render and the other side the untouched scene,
    // compared in blue, where the fine pattern makes the two differ.
    EXPECT_NEAR(blurredSide[2], unmasked.at(bx, 8)[2], 1e-3);
    EXPECT_NEAR(baseSide[2], base.at(sx, 8)[2], 1e-3);
  }
  // A view without a picture must act like no view at all, so the results have to be identical.
  a->drawingView = std::make_shared<PaintedMask>(nullptr, false);
  EXPECT_EQ(render(a->apply(in)).v, unmasked.v);
}

TEST(LAdjustmentsChain, PreviewMatchesTheScaledFullRender) {
  // A smooth 160 × 120 scene and its 40 × 30 preview (scale 0.25).
  auto f = [](double x, double y) {
    // Takes positions from 0 to 1. Both pictures sample it at pixel centres, so they show the same
    // scene at two sizes.
    return std::array<float, 4>{float(0.2 + 0.5 * x), float(0.15 + 0.6 * y),
                                float(0.3 + 0.3 * std::sin(6 * x) * std::cos(5 * y)), 1};
  };
  const ci::Image full =
      floatImage(160, 120, [&](int x, int y) { return f((x + 0.5) / 160, (y + 0.5) / 120); });
  const ci::Image preview =
      floatImage(40, 30, [&](int x, int y) { return f((x + 0.5) / 40, (y + 0.5) / 30); });
  auto edit = [](double scale) {
    auto a = LAdjustments::make();
    // At 0.25 the focus radius of 8 becomes 2, the glow and motion radii of 12 become 3 and the
    // halation spread of 16 becomes 4, which its rounding leaves unchanged.
    a->scale = scale;
    a->focus = 8;
    a->smearIntensity = 0.3f;
    a->smearRadius = 12;
    a->halationAmount = 0.5f;
    a->halationSpread = 16;
    a->vignette = 0.6f;
    a->contrast = 1.1f;
    a->motionRadius = 12;
    a->motionAngle = 0.5f;
    return a;
  };
  const auto big = renderFloats(edit(1)->apply(full), {{0, 0}, {160, 120}});
  const auto small = renderFloats(edit(0.25)->apply(preview), {{0, 0}, {40, 30}});
  double total = 0;
  int n = 0;
  // A two-pixel border of the preview is left out, since blurs treat the picture's edge
  // differently at the two sizes. That leaves 36 × 26 pixels in three channels.
  for (int y = 2; y < 28; ++y)
    for (int x = 2; x < 38; ++x)
      for (int c = 0; c < 3; ++c) {
        // Each preview pixel is compared with the mean of the 4 × 4 block it covers: preview pixel
        // (2, 2) stands for columns and rows 8 to 11 of the full render.
        double mean = 0;
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i) mean += big[((y * 4 + j) * 160 + x * 4 + i) * 4 + c];
        total += std::fabs(mean / 16 - small[(y * 40 + x) * 4 + c]);
        ++n;
      }
  // The limit applies to the average over 2808 samples, so single pixels may differ by more; 0.02
  // is about 5 steps out of 255.
  EXPECT_LT(total / n, 0.02);  // mean error of a 4× box-downscaled full render
}

}  // namespace
}  // namespace mirvok
