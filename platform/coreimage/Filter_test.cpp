/*
 * Checks the built-in filters from the outside: lookup and key errors, defaults and attributes,
 * and then rendered pixels. The pixel tests build a small source image, apply a filter by name,
 * render to floats and compare with the source or with values worked out by hand. Rendered pixels
 * are premultiplied, four floats each, so index 3 of the first pixel is its alpha.
 */
#include "platform/coreimage/Filter.h"

#include <gtest/gtest.h>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

using test::patternImage;
using test::renderFloats;

TEST(FilterTest, UnknownNameAndKeyFailCleanly) {
  EXPECT_EQ(Filter::make("CINoSuchFilter"), nullptr);
  auto f = Filter::make("CIGaussianBlur");
  ASSERT_TRUE(f);
  EXPECT_THROW(f->setValue(3.0, "inputNoSuchKey"), KeyError);
  EXPECT_THROW(f->value("inputNoSuchKey"), KeyError);
  // The key exists but holds a number, so this reaches the type check rather than the unknown-key
  // one.
  EXPECT_THROW(f->setValue(Vector(1, 2), "inputRadius"), KeyError);
  EXPECT_FALSE(f->outputImage());  // no input image
  // Applying a filter by name reports an unknown name through an empty image, not an exception.
  EXPECT_TRUE(Image().applyingFilter("CINoSuchFilter").isEmpty());
}

TEST(FilterTest, DefaultsAndAttributesComeFromTheTable) {
  auto f = Filter::make("CIGaussianBlur");
  EXPECT_EQ(*f->value("inputRadius").get<double>(), 10.0);
  // An int literal is accepted for a number key and is read back below as a double.
  f->setValue(3, "inputRadius");
  EXPECT_EQ(*f->value("inputRadius").get<double>(), 3.0);
  // A null value restores the table's default: the radius goes 10, 3, then 10 again.
  f->setValue(Value(), "inputRadius");
  EXPECT_EQ(*f->value("inputRadius").get<double>(), 10.0);
  const auto a = f->attributes();
  EXPECT_EQ(a.filterName, "CIGaussianBlur");
  // Asserted, not just expected, since the lines below index the second input. Inputs come in the
  // order of the filter's key table.
  ASSERT_EQ(a.inputs.size(), 2u);
  EXPECT_EQ(a.inputs[1].className, "NSNumber");
  EXPECT_EQ(a.inputs[1].sliderMax, 100.0);
}

// Every filter whose neutral parameters must leave the image unchanged (within 1/255).
TEST(FilterTest, NeutralParametersLeaveTheImageUnchanged) {
  const Image src = patternImage(9, 7);
  // The reference goes through the same rendering as the results, so the comparison shows only
  // what the filter changed.
  const auto ref = renderFloats(src, src.extent());
  const Image clear = Image::constantColor(Color::clear());
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Value>> params;
  };
  // Empty parameter lists check that the defaults themselves are neutral. A clear background must
  // add nothing, even for multiply, where a bare product with zero would give black. The clamp
  // range of -1 to 2 lies outside the source's values, and a white mask selects the source
  // everywhere.
  const std::vector<Case> cases = {
      {"CIColorMatrix", {}},
      {"CIGaussianBlur", {{"inputRadius", 0.0}}},
      {"CIAffineTransform", {}},
      {"CISourceOverCompositing", {{"inputBackgroundImage", clear}}},
      {"CIScreenBlendMode", {{"inputBackgroundImage", clear}}},
      {"CIMultiplyBlendMode", {{"inputBackgroundImage", clear}}},
      {"CIOverlayBlendMode", {{"inputBackgroundImage", clear}}},
      {"CISoftLightBlendMode", {{"inputBackgroundImage", clear}}},
      {"CIHardLightBlendMode", {{"inputBackgroundImage", clear}}},
      {"CIDarkenBlendMode", {{"inputBackgroundImage", clear}}},
      {"CILightenBlendMode", {{"inputBackgroundImage", clear}}},
      {"CIMaximumCompositing", {{"inputBackgroundImage", clear}}},
      {"CIColorControls", {}},
      {"CIVibrance", {}},
      {"CITemperatureAndTint", {}},
      {"CIHighlightShadowAdjust", {}},
      {"CISharpenLuminance", {{"inputSharpness", 0.0}}},
      {"CIVignette", {}},
      {"CIColorClamp",
       {{"inputMinComponents", Vector(-1, -1, -1, -1)},
        {"inputMaxComponents", Vector(2, 2, 2, 2)}}},
      {"CIMotionBlur", {{"inputRadius", 0.0}}},
      {"CIBloom", {{"inputIntensity", 0.0}}},
      {"CILanczosScaleTransform", {}},
      {"CIPixellate", {{"inputScale", 1.0}, {"inputCenter", Vector(0, 0)}}},
      {"CIBlendWithMask",
       {{"inputBackgroundImage", clear}, {"inputMaskImage", Image::constantColor(Color::white())}}},
      {"CIBlendWithAlphaMask",
       {{"inputBackgroundImage", clear}, {"inputMaskImage", Image::constantColor(Color::white())}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rendered over the source's extent, whatever extent the filter's output has, so both buffers
    // have the same size.
    const Image out = src.applyingFilter(c.name, c.params);
    EXPECT_LT(test::maxDiff(renderFloats(out, src.extent()), ref), 1.0f / 255);
  }
}

TEST(FilterTest, BlendModesMatchHandComputedPixels) {
  // Opaque S = 0.25 (all channels) over opaque D = 0.75.
  auto solid = [](float v) {
    return test::floatImage(1, 1, [v](int, int) { return std::array<float, 4>{v, v, v, 1}; });
  };
  struct Case {
    const char* name;
    float expected;
  };
  const float s = 0.25f, d = 0.75f;
  // With both layers opaque, the terms for uncovered areas vanish and only the blend formula
  // remains. Screen gives 1 - 0.1875 = 0.8125 and multiply 0.1875. Overlay branches on the
  // backdrop, 0.75, and takes its upper half: 1 - 2 * 0.75 * 0.25 = 0.625. Hard light branches on
  // the source, 0.25, and takes its lower half: 0.375. Soft light gives 0.75 - 0.5 * 0.75 * 0.25 =
  // 0.65625.
  const Case cases[] = {
      {"CISourceOverCompositing", s},
      {"CIScreenBlendMode", s + d - s * d},
      {"CIMultiplyBlendMode", s * d},
      {"CIOverlayBlendMode", 1 - 2 * (1 - s) * (1 - d)},
      {"CIHardLightBlendMode", 2 * s * d},
      {"CISoftLightBlendMode", d - (1 - 2 * s) * d * (1 - d)},
      {"CIDarkenBlendMode", s},
      {"CILightenBlendMode", d},
      {"CIMaximumCompositing", d},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Image out = solid(s).applyingFilter(c.name, {{"inputBackgroundImage", solid(d)}});
    const auto v = renderFloats(out, cg::Rect(0, 0, 1, 1));
    EXPECT_NEAR(v[0], c.expected, 1e-6);
    EXPECT_NEAR(v[3], 1.0, 1e-6);
  }
}

TEST(FilterTest, ColorMatrixWorksOnUnpremultipliedColour) {
  const Image src = test::floatImage(1, 1, [](int, int) {
    return std::array<float, 4>{0.2f, 0.1f, 0.05f, 0.5f};
  });
  const Image out =
      src.applyingFilter("CIColorMatrix", {{"inputRVector", Vector(0, 1, 0, 0)},
                                           {"inputAVector", Vector(0, 0, 0, 0.5)},
                                           {"inputBiasVector", Vector(0.1, 0, 0, 0)}});
  const auto v = renderFloats(out, cg::Rect(0, 0, 1, 1));
  // Unpremultiplied (0.4, 0.2, 0.1, 0.5) → (0.2 + 0.1, 0.2, 0.1, 0.25), premultiplied by 0.25.
  EXPECT_NEAR(v[0], 0.3 * 0.25, 1e-6);
  // The green row is left at its default, yet stored green drops from 0.1 to 0.05 because it is
  // multiplied by the new alpha. A matrix applied to the stored values would leave it at 0.1.
  EXPECT_NEAR(v[1], 0.2 * 0.25, 1e-6);
  EXPECT_NEAR(v[3], 0.25, 1e-6);
}

// Blurring a single opaque pixel yields the blur kernel itself, so its total weight and spread can
// be measured directly from the alpha values.
TEST(FilterTest, GaussianBlurGrowsTheExtentAndKeepsTheMean) {
  const Image dot = test::floatImage(1, 1, [](int, int) {
    return std::array<float, 4>{1, 1, 1, 1};
  });
  for (double r : {1.0, 2.5, 4.0, 12.0, 40.0}) {
    SCOPED_TRACE(r);
    const Image out = dot.applyingFilter("CIGaussianBlur", {{"inputRadius", r}});
    // The extent grows by three radii, rounded up, on each side: radius 2.5 gives s = 8 and a 17
    // by 17 extent starting at -8.
    const int s = static_cast<int>(std::ceil(3 * r));
    EXPECT_EQ(out.extent(), cg::Rect(-s, -s, 1 + 2 * s, 1 + 2 * s));
    const auto v = renderFloats(out, out.extent());
    double sum = 0, var = 0;
    const int w = 1 + 2 * s;
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) {
        const double a = test::px(v, w, x, y)[3];
        sum += a;
        // The buffer starts at -s, which puts the source pixel at index s. Only the horizontal
        // distance is summed, so the root of the variance is the sigma along one axis.
        var += a * ((x - s) * (x - s));
      }
    EXPECT_NEAR(sum, 1.0, 2e-3);
    EXPECT_NEAR(std::sqrt(var / sum), r, 0.03 * r + 0.05);  // three box passes approximate σ
  }
}

TEST(FilterTest, ConstantColorIsInfiniteAndLinearised) {
  auto f = Filter::make("CIConstantColorGenerator");
  f->setValue(Color{0.5, 0.5, 0.5, 1}, "inputColor");
  const Image out = *f->outputImage();
  EXPECT_TRUE(out.extent().isInfinite());
  // Samples a pixel away from the origin, at a negative x, where an image of finite size at the
  // origin would have nothing.
  const auto v = renderFloats(out, cg::Rect(-5, 7, 1, 1));
  EXPECT_NEAR(v[0], 0.214041, 1e-5);  // sRGB 0.5 in linear light
}

}  // namespace
}  // namespace ci
