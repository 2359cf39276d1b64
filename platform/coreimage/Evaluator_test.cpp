#include "platform/coreimage/Evaluator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/coreimage/Value.h"

namespace ci {
namespace {

std::atomic<long long> countedPixels{0};

// Keeps the pixels whose red is above 0.5 (a kernel that branches on values).
void thresholdKernel(const KernelTile& t) {
  for (int j = 0; j < t.h; ++j)
    for (int i = 0; i < t.w; ++i) {
      float p[4];
      t.samplers[0].read(t.x + i, t.y + j, p);
      for (int c = 0; c < 4; ++c) t.out[j * t.stride + 4 * i + c] = p[0] > 0.5f ? p[c] : 0.0f;
    }
}

void countingKernel(const ColorKernelRow& r) {
  countedPixels += r.n;
  for (int i = 0; i < r.n; ++i)
    for (int c = 0; c < 4; ++c) r.out[4 * i + c] = r.in[0][4 * i + c] * 0.75f;
}

class EvaluatorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KernelRegistry::registerColorKernel("testCounting", {KernelArgType::Image}, countingKernel);
    KernelRegistry::registerKernel("testThreshold", {KernelArgType::Image}, thresholdKernel);
  }
  static Image counted(const Image& in) {
    return *ColorKernel::make("kernel vec4 testCounting(__sample s) { return s; }")
                ->apply(in.extent(), {in});
  }
};

// A glow: `a` tinted and blurred with a whole-region blur, screened over `b`.
Image glow(const Image& a, const Image& b) {
  const Image tinted = a.applyingFilter("CIColorMatrix", {{"inputRVector", Vector(0.5, 0, 0, 0)},
                                                          {"inputGVector", Vector(0, 0.2, 0, 0)}});
  const Image blurred = tinted.applyingFilter("CIGaussianBlur", {{"inputRadius", 12.0}});
  return blurred.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", b}});
}

TEST_F(EvaluatorTest, NodeReadByTwoPassesIsEvaluatedOncePerRender) {
  const Image src = test::patternImage(96, 64);
  const cg::Rect rect(0, 0, 96, 64);
  const Image shared = counted(src);
  const Image out = glow(shared, shared);
  for (int tile : {16, 1024}) {
    countedPixels = 0;
    test::renderFloats(out, rect, {.tileSize = tile});
    EXPECT_EQ(countedPixels.load(), 96 * 64) << "tile " << tile;
  }
  // The same pixels as a recipe that shares nothing, whatever the tiling.
  const auto one =
      test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 1024});
  EXPECT_EQ(one, test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16}));
  EXPECT_EQ(one, test::renderFloats(glow(counted(src), counted(src)), rect,
                                    {.workingFormat = Format::RGBAf, .tileSize = 16}));
}

TEST_F(EvaluatorTest, SharedNodeIsEvaluatedOverTheUnionOfItsReaders) {
  const Image src = test::patternImage(64, 64);
  const Image shared = counted(src);
  // Two whole-region blurs of two different crops of the shared node.
  const Image left = shared.cropped(cg::Rect(0, 0, 40, 64))
                         .applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.5)}});
  const Image right =
      shared.cropped(cg::Rect(24, 0, 40, 64))
          .applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.5)}});
  const Image a = left.applyingFilter("CIGaussianBlur", {{"inputRadius", 8.0}});
  const Image b = right.applyingFilter("CIGaussianBlur", {{"inputRadius", 8.0}});
  const Image out = a.applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", b}});
  countedPixels = 0;
  const auto v = test::renderFloats(out, cg::Rect(0, 0, 64, 64),
                                    {.workingFormat = Format::RGBAf, .tileSize = 16});
  EXPECT_EQ(countedPixels.load(), 64 * 64);
  EXPECT_EQ(v, test::renderFloats(out, cg::Rect(0, 0, 64, 64),
                                  {.workingFormat = Format::RGBAf, .tileSize = 1024}));
}

TEST_F(EvaluatorTest, NodeUnderATiledBlurIsEvaluatedOncePerPixel) {
  const Image src = test::patternImage(96, 64);
  const cg::Rect rect(0, 0, 96, 64);
  // Two small blurs, rendered tile by tile: each reaches 4 pixels beyond its tile.
  const Image shared = counted(src);
  const Image out =
      shared.applyingFilter("CIGaussianBlur", {{"inputRadius", 1.2}})
          .applyingFilter("CIGaussianBlur", {{"inputRadius", 1.2}})
          .applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", shared}})
          .cropped(rect);
  countedPixels = 0;
  const auto tiled =
      test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16});
  EXPECT_EQ(countedPixels.load(), 96 * 64);
  EXPECT_EQ(tiled,
            test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 1024}));
}

TEST_F(EvaluatorTest, ANodeOfLeavesReadALittleBeyondTilesIsComputedAgainNotKept) {
  const Image src = test::patternImage(128, 128);
  const cg::Rect rect(0, 0, 128, 128);
  // A blur reaching 2 pixels beyond 64-pixel tiles: its input is computed again at the edges.
  const Image out =
      counted(src).applyingFilter("CIGaussianBlur", {{"inputRadius", 0.5}}).cropped(rect);
  countedPixels = 0;
  const auto tiled =
      test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 64});
  EXPECT_GT(countedPixels.load(), 128 * 128);
  EXPECT_LT(countedPixels.load(), 128 * 128 * 5 / 4);
  EXPECT_EQ(tiled,
            test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 1024}));
}

TEST_F(EvaluatorTest, AWholeRegionBlurReadsItsInputOncePerPixelInBands) {
  const Image src = test::patternImage(96, 64);
  const cg::Rect rect(0, 0, 96, 64);
  // Box passes at full resolution and at half: the input is rendered a band at a time.
  for (double radius : {5.0, 12.0}) {
    const Image out = counted(src).applyingFilter("CIGaussianBlur", {{"inputRadius", radius}});
    countedPixels = 0;
    const auto banded =
        test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16});
    EXPECT_EQ(countedPixels.load(), 96 * 64) << radius;
    // The same pixels as from the input rendered first.
    const auto in = test::renderFloats(counted(src), rect, {.workingFormat = Format::RGBAf});
    const Image ready = test::floatImage(96, 64, [&](int x, int y) {
                          return test::px(in, 96, x, y);
                        }).applyingFilter("CIGaussianBlur", {{"inputRadius", radius}});
    EXPECT_EQ(banded, test::renderFloats(ready, rect, {.workingFormat = Format::RGBAf})) << radius;
  }
}

TEST_F(EvaluatorTest, SharedNodesInHalfFloatsStayWithinTheirPrecision) {
  const Image src = test::patternImage(96, 64);
  const cg::Rect rect(0, 0, 96, 64);
  const Image shared = counted(src);
  const Image out = glow(shared, shared);
  const auto exact =
      test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16});
  const auto half = test::renderFloats(out, rect, {.workingFormat = Format::RGBAh, .tileSize = 16});
  EXPECT_NE(half, exact);
  EXPECT_LT(test::maxDiff(half, exact), 1e-3f);
}

TEST_F(EvaluatorTest, AHalfFloatFrameReadsAsTheSameFrameRoundedToHalves) {
  // The shared node is kept in half floats and read by point operations in both passes (the
  // tint under the blur, the screen over it). The blur holds its own result in half floats
  // too, so it is rendered alone from the rounded frame, the same way.
  const int w = 96, h = 64;
  const cg::Rect rect(0, 0, w, h);
  const Image shared = counted(test::patternImage(w, h));
  const auto rendered = [&](const Image& image, Format working, Format format, std::size_t bpp) {
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * bpp);
    Context::make({.workingFormat = working})
        ->render(image, pixels.data(), std::size_t(w) * bpp, rect, format, nullptr);
    return Image::fromBitmapData(std::move(pixels), std::size_t(w) * bpp, {double(w), double(h)},
                                 format, nullptr);
  };
  const Image rounded = rendered(shared, Format::RGBAf, Format::RGBAh, 8);
  const Image blurred = rendered(glow(rounded, Image::constantColor(Color::clear())),
                                 Format::RGBAh, Format::RGBAf, 16);
  const auto expected = test::renderFloats(
      blurred.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", rounded}}), rect,
      {.workingFormat = Format::RGBAf});
  for (int tile : {16, 1024})
    EXPECT_EQ(test::renderFloats(glow(shared, shared), rect,
                                 {.workingFormat = Format::RGBAh, .tileSize = tile}),
              expected)
        << "tile " << tile;
}

TEST_F(EvaluatorTest, NodesAKernelDependsOnStayFullFloats) {
  const Image src = test::patternImage(96, 64);
  const cg::Rect rect(0, 0, 96, 64);
  const Image shared = counted(src);
  const Image tiled =
      shared.applyingFilter("CIGaussianBlur", {{"inputRadius", 1.2}})
          .applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", shared}});
  const auto kernel =
      Kernel::make("kernel vec4 testThreshold(sampler s) { return sample(s, destCoord()); }");
  ASSERT_TRUE(kernel);
  const Image out = *kernel->apply(rect, [](int, const cg::Rect& r) { return r; }, {tiled});
  EXPECT_EQ(test::renderFloats(out, rect, {.workingFormat = Format::RGBAh, .tileSize = 16}),
            test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16}));
}

TEST_F(EvaluatorTest, PointOperationsRunTogetherGiveTheSameAsOneAtATime) {
  const int w = 37, h = 21;
  const cg::Rect rect(0, 0, w, h);
  const Image src = test::patternImage(w, h);
  // Each step rendered on its own and read back as a new image: nothing runs together.
  auto alone = [&](const Image& img) {
    const auto v = test::renderFloats(img, rect);
    return test::floatImage(w, h, [&](int x, int y) { return test::px(v, w, x, y); });
  };
  auto steps = [&](const Image& in, auto&& each) {
    Image a = each(in.applyingFilter("CIColorMatrix", {{"inputRVector", Vector(0.9, 0.1, 0, 0)},
                                                       {"inputAVector", Vector(0, 0, 0, 0.8)}}));
    Image noise = each(Filter::make("CIRandomGenerator")->outputImage()->cropped(rect));
    Image b = each(a.applyingFilter("CIColorControls", {{"inputSaturation", 0.4}}));
    Image c = each(noise.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", b}}));
    Image d = each(c.applyingFilter("CIColorInvert"));
    return d.applyingFilter("CISourceOverCompositing", {{"inputBackgroundImage", src}});
  };
  const auto together = test::renderFloats(steps(src, [](const Image& i) { return i; }), rect,
                                           {.workingFormat = Format::RGBAf, .tileSize = 16});
  EXPECT_EQ(together, test::renderFloats(steps(src, alone), rect));
}

// A strong downscale reads many input pixels for each it draws: its tiles are split until
// their buffers are small, and the pixels are those of small tiles throughout.
TEST_F(EvaluatorTest, ADownscaleIsRenderedInTilesWhoseBuffersStaySmall) {
  constexpr std::size_t kSmallBuffer = 512 * 512;
  const cg::Rect rect{0, 0, 200, 150};
  const Image noise = *Filter::make("CIRandomGenerator")->outputImage();
  for (const double scale : {0.05, 0.3}) {
    const Image small = noise.applyingFilter("CILanczosScaleTransform", {{"inputScale", scale}});
    resetLargestRenderBuffer();
    const auto split = test::renderFloats(small, rect, {.workingFormat = Format::RGBAf});
    EXPECT_LE(largestRenderBufferPixels(), kSmallBuffer) << scale;
    EXPECT_EQ(split,
              test::renderFloats(small, rect, {.workingFormat = Format::RGBAf, .tileSize = 16}))
        << scale;
  }
}

// A render that would need a tile, or a whole region, past the limit (a strong downscale of
// noise, of a wide blur of noise) fails with a RenderError before taking the memory, and the
// context renders as before afterwards.
TEST_F(EvaluatorTest, ARenderPastTheLimitFailsBeforeTakingTheMemory) {
  const Image noise = *Filter::make("CIRandomGenerator")->outputImage();
  const auto far = cg::AffineTransform::scale(1e-4, 1e-4);
  const Image tile = noise.transformed(far);
  const Image region =
      noise.applyingFilter("CIGaussianBlur", {{"inputRadius", 80.0}}).transformed(far);
  const auto ctx = Context::make();
  std::vector<float> out(16 * 16 * 4);
  for (const Image* refused : {&tile, &region}) {
    resetLargestRenderBuffer();
    EXPECT_THROW(ctx->render(*refused, out.data(), 16 * 16, {0, 0, 16, 16}, Format::RGBAf, nullptr),
                 RenderError);
    EXPECT_LE(largestRenderBufferPixels(), maxTilePixels());
  }
  const Image grey = Image::constantColor(Color{0.5, 0.5, 0.5, 1}).cropped({0, 0, 16, 16});
  ctx->render(grey, out.data(), 16 * 16, {0, 0, 16, 16}, Format::RGBAf, nullptr);
  EXPECT_EQ(out[4 * 100 + 3], 1.0f);
}

}  // namespace
}  // namespace ci
