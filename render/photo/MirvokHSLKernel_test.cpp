/*
 * Runs the HSL kernel on small float images and checks its band centres, its exact identity and
 * the reach of single bands. The tests start from neutral bands, change some of them and push
 * pixels through the shared kernel with the helpers below.
 */
#include "render/photo/MirvokHSLKernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/coreimage/TestSupport.h"

namespace mirvok {
namespace {

using ci::test::floatImage;
using ci::test::renderFloats;

std::vector<ci::KernelArgument> args(const ci::Image& image,
                                     const std::array<ci::Vector, 8>& bands) {
  // The image goes first and the bands follow in order from red to magenta, as the kernel was
  // registered.
  std::vector<ci::KernelArgument> a{image};
  for (const auto& b : bands) a.push_back(b);
  return a;
}

std::array<ci::Vector, 8> neutral() {
  std::array<ci::Vector, 8> b;
  b.fill(ci::Vector(0, 1, 1));
  return b;
}

// One opaque pixel of linear RGB through the kernel.
std::array<float, 4> run(std::array<float, 3> rgb, const std::array<ci::Vector, 8>& bands) {
  const auto image = floatImage(1, 1, [&](int, int) {
    return std::array<float, 4>{rgb[0], rgb[1], rgb[2], 1};
  });
  const auto& k = MirvokHSLKernel::shared().kernel();
  EXPECT_TRUE(k);
  auto out = k->apply(image.extent(), args(image, bands));
  EXPECT_TRUE(out);
  const auto v = renderFloats(*out, {{0, 0}, {1, 1}});
  return {v[0], v[1], v[2], v[3]};
}

TEST(MirvokHSLKernel, BandCentresAreTheReferenceHues) {
  const auto& c = MirvokHSLKernel::bandCentres();
  const float expected[8] = {0, 0.08282f, 1 / 6.f, 1 / 3.f, 0.5f, 2 / 3.f, 0.74948f, 5 / 6.f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(c[i], expected[i], 1e-5) << i;
  const std::string s = MirvokHSLKernel::source();
  // Only the leading digits of orange are matched, so the test does not depend on how many the
  // shortest float text has.
  EXPECT_NE(s.find("#define RED 0\n#define ORANGE 0.0828"), std::string::npos);
  EXPECT_NE(s.find("#define TWO_PI 6.28318530718\n"), std::string::npos);
  EXPECT_NE(s.find("kernel vec4 mirvokHSL("), std::string::npos);
}

TEST(MirvokHSLKernel, NeutralBandsLeaveEveryPixelExactly) {
  const auto image = ci::test::patternImage(7, 5);
  auto out = MirvokHSLKernel::shared().kernel()->apply(image.extent(), args(image, neutral()));
  ASSERT_TRUE(out);
  const cg::Rect r{{0, 0}, {7, 5}};
  // A difference of exactly zero is possible only because the kernel skips neutral edits; a
  // conversion to OKLab and back would leave rounding errors.
  EXPECT_EQ(ci::test::maxDiff(renderFloats(*out, r), renderFloats(image, r)), 0.0f);
}

TEST(MirvokHSLKernel, GreenSaturationZeroGreysGreenAndSparesRed) {
  auto bands = neutral();
  // A chroma factor of 0 on green alone. The pixel (0.1, 0.6, 0.1) has hue 1 / 3, right on green's
  // centre, so it gets practically the full edit.
  bands[3] = ci::Vector(0, 0, 1);
  const auto green = run({0.1f, 0.6f, 0.1f}, bands);
  EXPECT_NEAR(green[0], green[1], 0.02);  // chroma gone
  EXPECT_NEAR(green[2], green[1], 0.02);
  const auto red = run({0.7f, 0.05f, 0.05f}, bands);  // hue 0: identity skip
  EXPECT_EQ(red[0], 0.7f);
  EXPECT_EQ(red[1], 0.05f);
  EXPECT_EQ(red[2], 0.05f);
}

TEST(MirvokHSLKernel, GreyIsUntouchedAndAboveMagentaBlendsBackToRed) {
  auto bands = neutral();
  bands[0] = ci::Vector(0.2, 0.5, 1.5);
  for (auto& b : bands) b = ci::Vector(0.2, 0.5, 1.5);
  // Equal channels have almost no chroma, so all three weights vanish and even strong edits in
  // every band leave the pixel exact.
  const auto grey = run({0.4f, 0.4f, 0.4f}, bands);
  EXPECT_EQ(grey[0], 0.4f);
  EXPECT_EQ(grey[2], 0.4f);
  // Hue 0.9: only the red band changes it, faded in from magenta.
  auto redOnly = neutral();
  // Red's settings also serve as the upper end of the last segment, from magenta to 1.0, so this
  // band has to affect a pink pixel.
  redOnly[0] = ci::Vector(0, 0, 1);
  // (0.6, 0.1, 0.4): hue = 1 - 0.2/0.5/6 ≈ 0.933, mostly red-weighted.
  const auto pink = run({0.6f, 0.1f, 0.4f}, redOnly);
  // Less chroma draws the channels together; the test asks for a smaller gap between red and blue,
  // not for a fixed colour.
  EXPECT_LT(std::fabs(pink[0] - pink[2]), std::fabs(0.6f - 0.4f));
}

}  // namespace
}  // namespace mirvok
