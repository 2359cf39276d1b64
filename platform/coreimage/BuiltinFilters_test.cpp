// Hand-computed pixels and extents of the built-in filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

using test::floatImage;
using test::px;
using test::renderFloats;

// Takes unpremultiplied colour and stores it premultiplied: solid(0.2, 0.4, 1, 0.5) holds (0.1,
// 0.2, 0.5, 0.5). By default the image is a single opaque pixel.
Image solid(float r, float g, float b, float a = 1, int w = 1, int h = 1) {
  return floatImage(w, h, [=](int, int) { return std::array<float, 4>{r * a, g * a, b * a, a}; });
}

// Renders a 1 × 1 rect at (x, y) and returns its four floats as they come, still premultiplied, so
// expectations for translucent pixels must be premultiplied too.
std::array<float, 4> pixel(const Image& img, int x = 0, int y = 0) {
  const auto v = renderFloats(img, cg::Rect(x, y, 1, 1));
  return {v[0], v[1], v[2], v[3]};
}

TEST(BuiltinFiltersTest, EveryFilterTheSystemNamesIsRegistered) {
  for (const char* name : {"CIColorMatrix",
                           "CIColorControls",
                           "CIVibrance",
                           "CIHighlightShadowAdjust",
                           "CISharpenLuminance",
                           "CIVignette",
                           "CITemperatureAndTint",
                           "CIConstantColorGenerator",
                           "CIRandomGenerator",
                           "CIRadialGradient",
                           "CISourceOverCompositing",
                           "CIScreenBlendMode",
                           "CIOverlayBlendMode",
                           "CISoftLightBlendMode",
                           "CIMultiplyBlendMode",
                           "CIHardLightBlendMode",
                           "CIDarkenBlendMode",
                           "CILightenBlendMode",
                           "CIMaximumCompositing",
                           "CIBlendWithMask",
                           "CIBlendWithAlphaMask",
                           "CIGaussianBlur",
                           "CIMotionBlur",
                           "CIBloom",
                           "CILanczosScaleTransform",
                           "CIAffineTransform",
                           "CIColorClamp",
                           "CIColorInvert",
                           "CIPixellate",
                           "CIHexagonalPixellate",
                           "CILinearToSRGBToneCurve",
                           "CISRGBToneCurveToLinear"}) {
    // Puts the filter's name into the failure message, as the expectation in the loop would
    // otherwise not tell which of the names failed.
    SCOPED_TRACE(name);
    EXPECT_TRUE(Filter::make(name));
  }
}

TEST(BuiltinFiltersTest, PointFiltersMatchHandComputedPixels) {
  const Image grey = solid(0.5f, 0.25f, 0.125f);
  // The params are set on top of the filter's defaults, so an empty list tests the defaults
  // themselves. The expected pixel is premultiplied RGBA.
  struct Case {
    const char* name;
    Image in;
    std::vector<std::pair<std::string, Value>> params;
    std::array<float, 4> expected;
  };
  // Luma of the input colour: 0.10625 + 0.17885 + 0.0090125 ≈ 0.2941. At saturation 0 all three
  // channels collapse to this value.
  const float y = 0.2125f * 0.5f + 0.7154f * 0.25f + 0.0721f * 0.125f;
  // Contrast 2 maps 0.125 to (0.125 − 0.5) · 2 + 0.5 = −0.25, which shows that results below 0 are
  // kept. The inverted pixel is alpha minus premultiplied colour: 0.5 − 0.1 = 0.4. The two alpha
  // rows take different paths in the matrix filter: 0.5 scales all four channels, so 0.1 becomes
  // 0.05, while −1 is not accepted as an opacity and goes through the general matrix, giving 0.2 ·
  // −0.5 = −0.1.
  const std::vector<Case> cases = {
      {"CIColorControls", grey, {{"inputSaturation", 0.0}}, {y, y, y, 1}},
      {"CIColorControls", grey, {{"inputBrightness", 0.25}}, {0.75f, 0.5f, 0.375f, 1}},
      {"CIColorControls", grey, {{"inputContrast", 2.0}}, {0.5f, 0.0f, -0.25f, 1}},
      {"CIColorInvert", solid(0.2f, 0.4f, 1.0f, 0.5f), {}, {0.4f, 0.3f, 0.0f, 0.5f}},
      {"CIColorMatrix",
       solid(0.2f, 0.4f, 1.0f, 0.5f),
       {{"inputAVector", Vector(0, 0, 0, 0.5)}},
       {0.05f, 0.1f, 0.25f, 0.25f}},
      {"CIColorMatrix",
       solid(0.2f, 0.4f, 1.0f, 0.5f),
       {{"inputAVector", Vector(0, 0, 0, -1)}},
       {-0.1f, -0.2f, -0.5f, -0.5f}},
      {"CIColorClamp", solid(1.5f, -0.5f, 0.5f), {}, {1, 0, 0.5f, 1}},
      {"CIColorClamp",
       solid(0.9f, 0.1f, 0.5f),
       {{"inputMaxComponents", Vector(0.5, 0.5, 0.5, 1)}},
       {0.5f, 0.1f, 0.5f, 1}},
      {"CILinearToSRGBToneCurve", solid(0.214041f, 1, 0), {}, {0.5f, 1, 0, 1}},
      {"CISRGBToneCurveToLinear", solid(0.5f, 1, 0), {}, {0.214041f, 1, 0, 1}},
      {"CIVibrance",
       solid(0.5f, 0.5f, 0.5f),
       {{"inputAmount", 1.0}},
       {0.5f, 0.5f, 0.5f, 1}},  // greys stay
      {"CIHighlightShadowAdjust", solid(0, 0, 0), {{"inputShadowAmount", 1.0}}, {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = pixel(c.in.applyingFilter(c.name, c.params));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[k], c.expected[k], 2e-5) << k;  // float32 pow/divide
  }
}

// Pins only the direction of each shift. The input has equal channels, so any difference between
// them comes from the filter: 9000 must leave red above blue, 4000 the reverse, and a second
// component of 50 must make green the lowest.
TEST(BuiltinFiltersTest, TemperatureWarmsWhenTheNeutralIsBluer) {
  const Image white = solid(0.5f, 0.5f, 0.5f);
  const auto warm =
      pixel(white.applyingFilter("CITemperatureAndTint", {{"inputNeutral", Vector(9000, 0)}}));
  EXPECT_GT(warm[0], warm[2]);
  const auto cool =
      pixel(white.applyingFilter("CITemperatureAndTint", {{"inputNeutral", Vector(4000, 0)}}));
  EXPECT_LT(cool[0], cool[2]);
  const auto magenta =
      pixel(white.applyingFilter("CITemperatureAndTint", {{"inputNeutral", Vector(6500, 50)}}));
  EXPECT_LT(magenta[1], magenta[0]);
  EXPECT_LT(magenta[1], magenta[2]);
}

// Pins directions rather than values: 0.8 must fall when the highlight amount is 0 and 0.2 must
// rise when the shadow amount is 1. The table of point filters adds the limit case, where black
// stays black under full shadow lift.
TEST(BuiltinFiltersTest, HighlightsCompressAndShadowsLift) {
  const auto hi =
      pixel(solid(0.8f, 0.8f, 0.8f)
                .applyingFilter("CIHighlightShadowAdjust", {{"inputHighlightAmount", 0.0}}));
  EXPECT_LT(hi[0], 0.8f);
  const auto lo =
      pixel(solid(0.2f, 0.2f, 0.2f)
                .applyingFilter("CIHighlightShadowAdjust", {{"inputShadowAmount", 1.0}}));
  EXPECT_GT(lo[0], 0.2f);
}

TEST(BuiltinFiltersTest, VignetteDarkensCornersNotTheCentre) {
  // Both sides are odd so that pixel (10, 5), whose centre is (10.5, 5.5), lies exactly on the
  // middle of the 21 × 11 image.
  const Image img =
      solid(1, 1, 1, 1, 21, 11)
          .applyingFilter("CIVignette", {{"inputIntensity", 1.0}, {"inputRadius", 1.0}});
  EXPECT_NEAR(pixel(img, 10, 5)[0], 1.0f, 2e-3);
  // Squared distance from the middle to the corner pixel's centre, relative to the squared half
  // diagonal: 125 / 140.5 ≈ 0.89. The falloff 1 / (1 + q2)² then gives about 0.28.
  const double q2 = (10.0 * 10 + 5.0 * 5) / (0.25 * (21 * 21 + 11 * 11));  // corner pixel centre
  EXPECT_NEAR(pixel(img, 0, 0)[0], 1 / ((1 + q2) * (1 + q2)), 1e-5);
}

TEST(BuiltinFiltersTest, GeneratorsAreInfiniteAndDeterministic) {
  const Image noise = *Filter::make("CIRandomGenerator")->outputImage();
  EXPECT_TRUE(noise.extent().isInfinite());
  // The rect starts at a negative x, so the noise has to be defined on both sides of the origin.
  const auto a = renderFloats(noise, cg::Rect(-40, 30, 64, 48));
  ContextOptions o;
  o.tileSize = 16;
  // Exact equality under another tile size means that a pixel's noise depends on its position and
  // not on the tile it is rendered in.
  EXPECT_EQ(renderFloats(noise, cg::Rect(-40, 30, 64, 48), o), a);
  double mean = 0;
  for (float v : a) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    mean += v;
  }
  // The mean runs over 64 · 48 · 4 = 12288 floats, alpha included. As the noise is deterministic,
  // this tolerance cannot fail by chance from run to run.
  EXPECT_NEAR(mean / a.size(), 0.5, 0.02);

  auto g = Filter::make("CIRadialGradient");
  g->setValue(Vector(0, 0), "inputCenter");
  g->setValue(10.0, "inputRadius0");
  g->setValue(20.0, "inputRadius1");
  const Image grad = *g->outputImage();
  EXPECT_TRUE(grad.extent().isInfinite());
  EXPECT_NEAR(pixel(grad, 0, 0)[0], 1.0f, 1e-6);
  EXPECT_NEAR(pixel(grad, 30, 0)[0], 0.0f, 1e-6);
  // Distances are taken at pixel centres: pixel 14 is at (14.5, 0.5), about 14.509 from the
  // origin, so 0.451 of the way from radius 10 to radius 20, which leaves about 0.549. Pixels 0
  // and 30 lie inside the inner and outside the outer radius, where the ramp is flat.
  EXPECT_NEAR(pixel(grad, 14, 0)[0], 1.0 - (std::hypot(14.5, 0.5) - 10) / 10, 1e-5);
}

TEST(BuiltinFiltersTest, BlendWithMaskUsesGreenAndTheAlphaFormUsesAlpha) {
  const Image fg = solid(1, 0, 0), bg = solid(0, 0, 1);
  // Green and alpha differ, so reading the wrong channel changes the result: green 0.25 gives 0.25
  // red and 0.75 blue, whereas alpha 0.75 gives 0.75 red.
  const Image mask = floatImage(1, 1, [](int, int) {
    return std::array<float, 4>{0, 0.25f, 0, 0.75f};
  });
  const auto g = pixel(fg.applyingFilter("CIBlendWithMask",
                                         {{"inputBackgroundImage", bg}, {"inputMaskImage", mask}}));
  EXPECT_NEAR(g[0], 0.25f, 1e-6);
  EXPECT_NEAR(g[2], 0.75f, 1e-6);
  const auto a = pixel(fg.applyingFilter("CIBlendWithAlphaMask",
                                         {{"inputBackgroundImage", bg}, {"inputMaskImage", mask}}));
  EXPECT_NEAR(a[0], 0.75f, 1e-6);
  // Outside the mask the background shows.
  const Image wide = solid(0, 0, 1, 1, 3, 1);
  const auto out = fg.applyingFilter("CIBlendWithMask",
                                     {{"inputBackgroundImage", wide}, {"inputMaskImage", mask}});
  // Foreground and mask cover one pixel, the background three, so the result must reach as far as
  // the background does.
  EXPECT_EQ(out.extent(), cg::Rect(0, 0, 3, 1));
  EXPECT_NEAR(pixel(out, 2, 0)[2], 1.0f, 1e-6);
}

TEST(BuiltinFiltersTest, SpatialFiltersGrowExtentsAsThePlatform) {
  const Image img = solid(1, 1, 1, 1, 20, 10);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, Value>> params;
    cg::Rect extent;
  };
  // The Gaussian grows by three radii a side: radius 2 adds 6, so 20 × 10 becomes 32 × 22; bloom
  // does the same with 15. Motion blur at angle 0 grows by its radius along x only, 20 + 2 · 4 =
  // 28. The Lanczos aspect ratio applies to the width alone: 20 · 0.5 · 2 = 20, while the height
  // is 10 · 0.5 = 5.
  const std::vector<Case> cases = {
      {"CIGaussianBlur", {{"inputRadius", 2.0}}, cg::Rect(-6, -6, 32, 22)},
      {"CIBloom", {{"inputRadius", 5.0}}, cg::Rect(-15, -15, 50, 40)},
      {"CIMotionBlur", {{"inputRadius", 4.0}, {"inputAngle", 0.0}}, cg::Rect(-4, 0, 28, 10)},
      {"CISharpenLuminance", {}, cg::Rect(0, 0, 20, 10)},
      {"CILanczosScaleTransform", {{"inputScale", 0.5}}, cg::Rect(0, 0, 10, 5)},
      {"CILanczosScaleTransform",
       {{"inputScale", 0.5}, {"inputAspectRatio", 2.0}},
       cg::Rect(0, 0, 20, 5)},
      {"CIAffineTransform",
       {{"inputTransform", cg::AffineTransform::scale(2, 3)}},
       cg::Rect(0, 0, 40, 30)},
      {"CIPixellate", {}, cg::Rect(0, 0, 20, 10)},
      {"CIHexagonalPixellate", {}, cg::Rect(0, 0, 20, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(img.applyingFilter(c.name, c.params).extent(), c.extent);
  }
}

TEST(BuiltinFiltersTest, ResamplersKeepFlatAreasFlat) {
  const Image img = solid(0.3f, 0.6f, 0.9f, 1, 40, 30);
  // Covers shrinking as well as enlarging. The whole output is checked, border pixels included,
  // since weights that do not sum to 1 would show there first.
  for (double scale : {0.3, 0.5, 1.3}) {
    SCOPED_TRACE(scale);
    const Image out = img.applyingFilter("CILanczosScaleTransform", {{"inputScale", scale}});
    const auto v = renderFloats(out, out.extent());
    for (std::size_t i = 0; i < v.size(); i += 4) {
      ASSERT_NEAR(v[i], 0.3f, 1e-4);  // normalised weights, clamped edges
      ASSERT_NEAR(v[i + 3], 1.0f, 1e-4);
    }
  }
  const Image mb = img.applyingFilter("CIMotionBlur", {{"inputRadius", 5.0}, {"inputAngle", 0.7}});
  // Pixel (20, 15) is more than 5 pixels from every edge of the 40 × 30 image, so the streak reads
  // only flat colour and no transparent surroundings.
  EXPECT_NEAR(pixel(mb, 20, 15)[1], 0.6f, 1e-5);
  const Image px = img.applyingFilter("CIHexagonalPixellate", {{"inputScale", 6.0}});
  EXPECT_NEAR(pixel(px, 3, 3)[2], 0.9f, 1e-6);
}

TEST(BuiltinFiltersTest, PixellateTakesTheCellCentre) {
  // Red holds the pixel's own x, so the output tells which pixel was sampled. With centre 0 and
  // scale 4 the cells begin at multiples of 4.
  const Image ramp = floatImage(8, 1, [](int x, int) {
    return std::array<float, 4>{float(x), 0, 0, 1};
  });
  const Image out =
      ramp.applyingFilter("CIPixellate", {{"inputCenter", Vector(0, 0)}, {"inputScale", 4.0}});
  // Four floats a pixel: v[0] and v[12] are the red of pixels 0 and 3, the two ends of the first
  // cell, and v[16] is that of pixel 4, where the second begins.
  const auto v = renderFloats(out, cg::Rect(0, 0, 8, 1));
  EXPECT_EQ(v[0], 2.0f);  // cell [0, 4) samples x = 2
  EXPECT_EQ(v[12], 2.0f);
  EXPECT_EQ(v[16], 6.0f);  // cell [4, 8) samples x = 6
}

TEST(BuiltinFiltersTest, HexagonalPixellateCoversAnInfiniteInput) {
  const Image noise = *Filter::make("CIRandomGenerator")->outputImage();
  const Image out = noise.applyingFilter("CIHexagonalPixellate", {{"inputScale", 10.0}});
  EXPECT_TRUE(out.extent().isInfinite());
  // Cells sit on a lattice of spacing 10 around the default centre (150, 150), near and far.
  for (const auto& [cx, cy] : {std::pair{150, 150}, std::pair{-2850, 150}, std::pair{5150, 150}}) {
    SCOPED_TRACE(cx);
    const auto want = pixel(noise, cx, cy);
    // The block stays within one cell: its farthest pixel centre is √(3.5² + 3.5²) ≈ 4.95 from the
    // cell's centre, just under half the spacing of 10. A larger block would pick up neighbouring
    // cells.
    const auto v = renderFloats(out, cg::Rect(cx - 3, cy - 3, 7, 7));
    for (int i = 0; i < 49; ++i)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(v[i * 4 + c], want[c]) << i;
  }
}

TEST(BuiltinFiltersTest, HexagonalPixellateTakesTheNearestCellCentre) {
  // Each pixel holds its own position, so the output names the pixel every cell sampled.
  constexpr int W = 61, H = 47;
  const Image where = floatImage(W, H, [](int x, int y) {
    return std::array<float, 4>{float(x), float(y), 0, 1};
  });
  struct Case {
    double scale, cx, cy;
  };
  // The cases mix whole and fractional scales with centres on the corner, inside the image and
  // outside it, as (−4, 50) is for a 61 × 47 image.
  for (const Case c : {Case{3, 0, 0}, Case{6.5, 7.3, 2.1}, Case{10, 30, 20}, Case{17, -4, 50}}) {
    SCOPED_TRACE(c.scale);
    const Image out = where.applyingFilter(
        "CIHexagonalPixellate", {{"inputScale", c.scale}, {"inputCenter", Vector(c.cx, c.cy)}});
    // Tiles of 16 pixels make cells straddle tile borders, so neighbouring tiles must agree on the
    // pixel a shared cell samples.
    const auto v = renderFloats(out, cg::Rect(0, 0, W, H), {.tileSize = 16});
    // Cell centres: a lattice of w × w√3 around the centre and the same shifted by half a cell.
    const double w = c.scale, h = c.scale * std::sqrt(3.0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // Distances are measured from the pixel's centre, not its corner.
        const double qx = x + 0.5, qy = y + 0.5;
        std::vector<std::pair<double, std::array<float, 2>>> centres;
        for (double shift : {0.0, 0.5}) {
          // Rounding finds the closest index on each axis of one sub-lattice. The loops below also
          // try the neighbours on either side, which gives 2 · 3 · 3 = 18 candidates for the
          // brute-force search.
          const int i0 = int(std::round((qx - c.cx) / w - shift));
          const int j0 = int(std::round((qy - c.cy) / h - shift));
          for (int i = i0 - 1; i <= i0 + 1; ++i)
            for (int j = j0 - 1; j <= j0 + 1; ++j) {
              const double px = c.cx + (i + shift) * w, py = c.cy + (j + shift) * h;
              // The squared distance is enough to rank the candidates. The sampled pixel is the
              // one that contains the centre, clamped to the image because a centre may lie
              // outside it: (−4, 50) reads pixel (0, 46).
              const double d = (px - qx) * (px - qx) + (py - qy) * (py - qy);
              centres.push_back({d,
                                 {float(std::clamp(int(std::floor(px)), 0, W - 1)),
                                  float(std::clamp(int(std::floor(py)), 0, H - 1))}});
            }
        }
        const double nearest = std::min_element(centres.begin(), centres.end())->first;
        const auto got = test::px(v, W, x, y);
        // A pixel can be equally far from two centres, and either is then accepted. At scale 3
        // around the origin, pixel (1, 0) has squared distance 2.5 to both (0, 0) and (3, 0), so
        // it may hold pixel 0 or pixel 3.
        const bool ok = std::any_of(centres.begin(), centres.end(), [&](const auto& e) {
          return e.first <= nearest + 1e-9 && e.second[0] == got[0] && e.second[1] == got[1];
        });
        ASSERT_TRUE(ok) << x << "," << y << " took " << got[0] << "," << got[1];
      }
  }
}

TEST(BuiltinFiltersTest, HexagonalPixellateReadsAKeptInputAsItsOwnPixels) {
  // The input is also read by a blur's pass, so it is rendered once and kept: the pixellation
  // reads it from the kept frame, whose rect is not the one it asked for.
  constexpr int W = 61, H = 47;
  const Image where = floatImage(W, H, [](int x, int y) {
    return std::array<float, 4>{float(x), float(y), 0, 1};
  });
  // Not the identity (the blue, 0 everywhere, is halved), so a node of its own.
  const Image kept =
      where.applyingFilter("CIColorMatrix", {{"inputBVector", Vector(0, 0, 0.5, 0)}});
  // Used for both the kept and the plain input, so that the two sides of the comparison differ
  // only in where the pixels are read from.
  auto pixellated = [](const Image& in) {
    return in.applyingFilter("CIHexagonalPixellate",
                             {{"inputScale", 6.5}, {"inputCenter", Vector(7.3, 2.1)}});
  };
  // The pixellated image is opaque and covers the whole rect, so the blurred background never
  // shows. It is there to give the kept input its second reader.
  const Image out = pixellated(kept).applyingFilter(
      "CISourceOverCompositing",
      {{"inputBackgroundImage", kept.applyingFilter("CIGaussianBlur", {{"inputRadius", 30.0}})}});
  // The input's blue is 0 and its alpha 1, so the colour matrix changes no value and the plain
  // input serves as the reference. The tile sizes are one that splits the 61 × 47 rect and one
  // larger than it.
  const cg::Rect r(0, 0, W, H);
  for (int tile : {16, 1024})
    EXPECT_EQ(renderFloats(out, r, {.workingFormat = Format::RGBAf, .tileSize = tile}),
              renderFloats(pixellated(where), r, {.workingFormat = Format::RGBAf}))
        << "tile " << tile;
}

TEST(BuiltinFiltersTest, SharpenRaisesEdgeContrast) {
  // The step lies between x = 4 and x = 5. Sharpening must overshoot on both sides of it, below
  // 0.2 and above 0.8, yet leave pixel 0, far from the edge, almost unchanged.
  const Image step = floatImage(10, 3, [](int x, int) {
    float v = x < 5 ? 0.2f : 0.8f;
    return std::array<float, 4>{v, v, v, 1};
  });
  const Image out = step.applyingFilter("CISharpenLuminance", {{"inputSharpness", 1.0}});
  EXPECT_LT(pixel(out, 4, 1)[0], 0.2f);
  EXPECT_GT(pixel(out, 5, 1)[0], 0.8f);
  EXPECT_NEAR(pixel(out, 0, 1)[0] - pixel(step, 0, 1)[0], 0, 0.05);
}

}  // namespace
}  // namespace ci

namespace ci {
namespace {

TEST(BuiltinFiltersTest, BlurOfAClampedImageKeepsFlatEdges) {
  // Clamped: the blur sees the edge repeated, so a flat image stays flat everywhere.
  const Image flat = test::floatImage(30, 20, [](int, int) {
    return std::array<float, 4>{0.4f, 0.2f, 0.1f, 1};
  });
  // Runs from a blur much smaller than the image to one whose reach is far larger than its 30 × 20
  // pixels.
  for (double r : {2.0, 9.0, 60.0}) {
    SCOPED_TRACE(r);
    const Image out = flat.clampedToExtent().applyingFilter("CIGaussianBlur", {{"inputRadius", r}});
    EXPECT_TRUE(out.extent().isInfinite());
    // Reaches 10 pixels past each side, so the repeated edge is checked as well as the image
    // itself.
    const auto v =
        test::renderFloats(out, cg::Rect(-10, -10, 50, 40), {.workingFormat = Format::RGBAf});
    for (std::size_t i = 0; i < v.size(); i += 4) ASSERT_NEAR(v[i], 0.4f, 1e-5) << i / 4;
    // In half floats, within their precision.
    const auto h = test::renderFloats(out, cg::Rect(-10, -10, 50, 40));
    for (std::size_t i = 0; i < h.size(); i += 4) ASSERT_NEAR(h[i], 0.4f, 2e-4) << i / 4;
    // Unclamped, the edges fade into transparency and the far outside is clear.
    const Image plain = flat.applyingFilter("CIGaussianBlur", {{"inputRadius", r}});
    const auto p = test::renderFloats(plain, cg::Rect(0, 0, 30, 20));
    // p[3] is the alpha of the corner pixel, where two edges meet and less than half of the blur's
    // weight falls on the image.
    EXPECT_LT(p[3], 0.5f);
    // Only radius 2 pins the middle to full alpha: its reach of 6 pixels stays inside the image
    // from (15, 10). Larger radii reach past the edges, so for them the value is compared with
    // itself.
    EXPECT_NEAR(test::px(p, 30, 15, 10)[3], r < 5 ? 1.0f : test::px(p, 30, 15, 10)[3], 1e-5);
  }
}

}  // namespace
}  // namespace ci

namespace ci {
namespace {

// The rendered values are not checked, only that building and rendering come to an end with a
// huge, NaN or negative radius.
TEST(BuiltinFiltersTest, ExtremeParametersStayDefined) {
  const Image img = test::patternImage(6, 4);
  const double huge = 1e12, nan = std::nan("");
  for (const char* name : {"CIGaussianBlur", "CIBloom", "CIMotionBlur", "CISharpenLuminance"}) {
    for (double r : {huge, nan, -5.0}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(r));
      const Image out = img.applyingFilter(name, {{"inputRadius", r}});
      test::renderFloats(out, cg::Rect(0, 0, 6, 4));
    }
  }
  // Six pixels scaled by 1e-9 leave nothing to render, so an empty image is expected, and a NaN
  // scale must give the same.
  EXPECT_TRUE(img.applyingFilter("CILanczosScaleTransform", {{"inputScale", 1e-9}}).isEmpty());
  EXPECT_TRUE(img.applyingFilter("CILanczosScaleTransform", {{"inputScale", nan}}).isEmpty());
}

}  // namespace
}  // namespace ci
