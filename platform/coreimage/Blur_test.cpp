#include "platform/coreimage/Blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/coreimage/Value.h"
#include "platform/coreimage/Vector.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PixelFormat.h"

namespace ci {
namespace {

// The 1-D kernel a blur of this sigma stands for: the exact Gaussian under sigma 3; from 3 on,
// three "extended boxes" (radius r, end weights alpha) whose variances add up to sigma².
std::vector<double> kernelFor(double sigma) {
  std::vector<double> k;
  if (sigma < 3) {
    const int s = gaussianOutset(sigma);
    double total = 0;
    for (int i = -s; i <= s; ++i) total += k.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    for (double& v : k) v /= total;
    return k;
  }
  const double v = sigma * sigma / 3;
  int r = 0;
  while ((r + 1) * (r + 2) / 3.0 <= v) ++r;
  const double alpha = (2 * r + 1) * (v - r * (r + 1) / 3.0) / (2 * ((r + 1.0) * (r + 1) - v));
  std::vector<double> box(2 * r + 3, 1.0 / (2 * r + 1 + 2 * alpha));
  box.front() = box.back() = alpha / (2 * r + 1 + 2 * alpha);
  k = {1.0};
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<double> next(k.size() + box.size() - 1, 0.0);
    for (std::size_t i = 0; i < k.size(); ++i)
      for (std::size_t j = 0; j < box.size(); ++j) next[i + j] += k[i] * box[j];
    k = next;
  }
  return k;
}

// w × h pixels, bottom row first: premultiplied colours with transparent pixels and values
// outside [0, 1] among them.
std::vector<float> pixels(int w, int h) {
  std::vector<float> p(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float* q = p.data() + (static_cast<std::size_t>(y) * w + x) * 4;
      const unsigned hsh = (x * 73856093u) ^ (y * 19349663u);
      const float a = hsh % 7 == 0 ? 0.0f : 0.25f + (hsh % 4) * 0.25f;
      q[0] = a * ((x * 5 + y * 3) % 9) / 8.0f;
      q[1] = a * (hsh % 5 == 1 ? 2.5f : (y % 4) / 3.0f);
      q[2] = hsh % 11 == 3 ? -0.25f : a * ((x + 2 * y) % 7) / 6.0f;
      q[3] = a;
    }
  return p;
}

Image imageOf(const std::vector<float>& p, int w, int h) {
  return test::floatImage(w, h, [&](int x, int y) {
    const float* q = p.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    return std::array<float, 4>{q[0], q[1], q[2], q[3]};
  });
}

// Plain separable convolution of the w × h pixels with kernel k over `rect`, bottom row first;
// outside the image the edge repeats (clamp) or pixels are transparent.
std::vector<float> reference(const std::vector<float>& p, int w, int h,
                             const std::vector<double>& k, bool clamp, const cg::Rect& rect) {
  const int S = static_cast<int>(k.size()) / 2;
  const int rx = static_cast<int>(rect.minX()), ry = static_cast<int>(rect.minY());
  const int rw = static_cast<int>(rect.width()), rh = static_cast<int>(rect.height());
  std::vector<double> across(static_cast<std::size_t>(h) * rw * 4, 0.0);
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < rw; ++i)
      for (int t = 0; t < static_cast<int>(k.size()); ++t) {
        int x = rx + i + t - S;
        if (x < 0 || x >= w) {
          if (!clamp) continue;
          x = std::clamp(x, 0, w - 1);
        }
        for (int c = 0; c < 4; ++c)
          across[(static_cast<std::size_t>(y) * rw + i) * 4 + c] +=
              k[t] * p[(static_cast<std::size_t>(y) * w + x) * 4 + c];
      }
  std::vector<float> out(static_cast<std::size_t>(rw) * rh * 4);
  for (int j = 0; j < rh; ++j)
    for (int i = 0; i < rw; ++i)
      for (int c = 0; c < 4; ++c) {
        double s = 0;
        for (int t = 0; t < static_cast<int>(k.size()); ++t) {
          int y = ry + j + t - S;
          if (y < 0 || y >= h) {
            if (!clamp) continue;
            y = std::clamp(y, 0, h - 1);
          }
          s += k[t] * across[(static_cast<std::size_t>(y) * rw + i) * 4 + c];
        }
        out[(static_cast<std::size_t>(j) * rw + i) * 4 + c] = static_cast<float>(s);
      }
  return out;
}

struct BlurCase {
  double sigma;
  int w, h;
  bool clamp;
  cg::Rect rect;  // rendered rect, in image coordinates
};

const BlurCase kCases[] = {
    {0.5, 1, 1, false, cg::Rect(-2, -2, 5, 5)},
    {0.5, 37, 23, true, cg::Rect(-3, 5, 37, 23)},
    {2.2, 37, 23, false, cg::Rect(-7, -7, 51, 37)},
    {2.2, 1, 9, true, cg::Rect(-4, -4, 9, 17)},
    {2.2, 61, 1, false, cg::Rect(-7, -7, 75, 15)},
    {2.2, 150, 70, true, cg::Rect(5, -3, 141, 75)},
    {2.99, 37, 23, true, cg::Rect(-11, -9, 61, 43)},
    {2.99, 5, 3, false, cg::Rect(-9, -9, 23, 21)},
    {3, 37, 23, false, cg::Rect(-9, -9, 55, 41)},
    {3, 1, 1, true, cg::Rect(-4, -4, 9, 9)},
    {6, 37, 23, true, cg::Rect(-21, 3, 81, 13)},
    {6, 1, 7, false, cg::Rect(-18, -18, 37, 43)},
    {6, 100, 70, false, cg::Rect(13, -5, 77, 81)},
    {6, 200, 150, true, cg::Rect(-1, -1, 203, 153)},
    // Wide enough for many strips of columns, the last one narrower than a block.
    {3, 1601, 5, false, cg::Rect(-9, -9, 1619, 23)},
    {3.5, 1500, 3, true, cg::Rect(-2, -4, 1509, 11)},
    {4, 1700, 4, true, cg::Rect(3, -2, 1690, 8)},
    {10, 60, 40, true, cg::Rect(-5, -7, 71, 53)},
    {10, 60, 40, false, cg::Rect(-31, 9, 61, 23)},
    {50, 37, 23, false, cg::Rect(-60, -45, 41, 37)},
    {50, 1, 1, true, cg::Rect(-20, -30, 41, 61)},
    {50, 9, 1, false, cg::Rect(-30, -20, 71, 41)},
    {50, 40, 30, true, cg::Rect(-3, 1, 47, 29)},
    // So wide that the passes run across whole rows first.
    {300, 9, 5, true, cg::Rect(-40, -30, 91, 61)},
    {300, 30, 20, false, cg::Rect(-60, -50, 151, 121)},
};

std::string describe(const BlurCase& c) {
  return "sigma " + std::to_string(c.sigma) + ", " + std::to_string(c.w) + "x" +
         std::to_string(c.h) + (c.clamp ? " clamped" : "") + ", rect at " +
         std::to_string(static_cast<int>(c.rect.minX())) + "," +
         std::to_string(static_cast<int>(c.rect.minY()));
}

Image blurred(const Image& img, double sigma, bool clamp) {
  return (clamp ? img.clampedToExtent() : img)
      .applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}});
}

TEST(BlurTest, MatchesAPlainConvolutionWithItsKernel) {
  for (const BlurCase& c : kCases) {
    const std::vector<float> p = pixels(c.w, c.h);
    const Image out = blurred(imageOf(p, c.w, c.h), c.sigma, c.clamp);
    const auto want = reference(p, c.w, c.h, kernelFor(c.sigma), c.clamp, c.rect);
    const auto got = test::renderFloats(out, c.rect, {.tileSize = 16});
    // Float rounding; wide blurs run at reduced resolution, within a level and a half of 8 bits
    // even on this pattern, which changes from pixel to pixel.
    EXPECT_LT(test::maxDiff(got, want), c.sigma >= 8 ? 6e-3f : 2e-5f) << describe(c);
    // Tiling and threads change nothing.
    EXPECT_EQ(got, test::renderFloats(out, c.rect, {.threads = 1, .tileSize = 1024}))
        << describe(c);
  }
}

TEST(BlurTest, BoxPassesStayCloseToTheGaussian) {
  // Three boxes differ from the exact kernel by about 1% of a step; on a smooth picture far
  // less.
  for (double sigma : {3.0, 6.0, 50.0}) {
    const std::vector<double> boxes = kernelFor(sigma);
    const int S = static_cast<int>(boxes.size()) / 2;
    double total = 0, l1 = 0;
    std::vector<double> g;
    for (int i = -S; i <= S; ++i) total += g.emplace_back(std::exp(-i * i / (2 * sigma * sigma)));
    for (int i = 0; i <= 2 * S; ++i) l1 += std::abs(boxes[i] - g[i] / total);
    EXPECT_LT(l1, 0.06) << sigma;
  }
}

// The input is also read by another consumer over a wider rect, so the blur is handed a kept
// buffer that holds zeros beyond the input's extent.
TEST(BlurTest, ReadsOnlyTheInputsPixelsFromAWiderKeptBuffer) {
  const int w = 29, h = 17;
  std::vector<float> p = pixels(w, h);
  const Image x =
      imageOf(p, w, h).applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.5)}});
  for (float& v : p) v *= 0.5f;
  const Image clear = Image::constantColor(Color::clear()).cropped(cg::Rect(-40, -40, 120, 100));
  const cg::Rect rect(-13, -11, 57, 41);
  const auto plain = reference(p, w, h, {1.0}, false, rect);
  for (double sigma : {2.2, 6.0}) {
    for (bool clamp : {false, true}) {
      const Image out = blurred(x, sigma, clamp).composited(x.composited(clear));
      const auto blur = reference(p, w, h, kernelFor(sigma), clamp, rect);
      std::vector<float> want(blur.size());
      for (std::size_t i = 0; i < want.size(); i += 4)
        for (int c = 0; c < 4; ++c) want[i + c] = blur[i + c] + plain[i + c] * (1 - blur[i + 3]);
      EXPECT_LT(test::maxDiff(
                    test::renderFloats(out, rect, {.workingFormat = Format::RGBAf, .tileSize = 16}),
                    want),
                2e-5f)
          << sigma << (clamp ? " clamped" : "");
    }
  }
}

// An input computed as the blur asks for it, in bands of rows, rather than read from a buffer.
TEST(BlurTest, MatchesAPlainConvolutionOfAComputedInput) {
  const BlurCase cases[] = {
      {3, 2309, 4, false, cg::Rect(-9, -9, 2327, 22)},
      {3, 2250, 3, true, cg::Rect(-2, -4, 2259, 11)},
      {6, 301, 20, true, cg::Rect(-5, -3, 307, 27)},
      {6, 90, 30, false, cg::Rect(-20, -20, 131, 71)},
  };
  for (const BlurCase& c : cases) {
    std::vector<float> p = pixels(c.w, c.h);
    const Image halved =
        imageOf(p, c.w, c.h)
            .applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.5)}});
    for (float& v : p) v *= 0.5f;
    const Image out = blurred(halved, c.sigma, c.clamp);
    const auto want = reference(p, c.w, c.h, kernelFor(c.sigma), c.clamp, c.rect);
    const auto got = test::renderFloats(out, c.rect, {.tileSize = 16});
    EXPECT_LT(test::maxDiff(got, want), 2e-5f) << describe(c);
    EXPECT_EQ(got, test::renderFloats(out, c.rect, {.threads = 1, .tileSize = 1024}))
        << describe(c);
  }
}

// Wide blurs of a clamped picture read its edges in place: the same bits as blurring the
// clamped picture copied out far enough, edge blocks that straddle the picture included.
TEST(BlurTest, AWideClampedBlurReadsTheEdgesAsACopyWouldHoldThem) {
  const struct {
    double sigma;
    int w, h;
    cg::Rect rect;
  } cases[] = {
      {10, 37, 23, cg::Rect(-31, -29, 99, 81)},
      {50, 41, 30, cg::Rect(-7, 3, 57, 29)},
      {50, 1, 3, cg::Rect(-60, -45, 121, 93)},
      {40, 130, 9, cg::Rect(-3, -30, 141, 70)},
  };
  for (const auto& c : cases) {
    const Image img = imageOf(pixels(c.w, c.h), c.w, c.h);
    const cg::Rect copied = c.rect.insetBy(-800, -800);
    const Image viaCopy = blurred(img.clampedToExtent().cropped(copied), c.sigma, false);
    const auto got = test::renderFloats(blurred(img, c.sigma, true), c.rect, {.tileSize = 16});
    EXPECT_EQ(got, test::renderFloats(viaCopy, c.rect, {.tileSize = 16})) << c.sigma;
  }
}

// A small blur at a quarter of the resolution keeps floats: its input read from a bitmap and
// held whole gives the same bits as the same input computed into a buffer of floats (a blur
// reaching past its tiles, which the wide blur does not take a band at a time), and under half
// floats its result, kept for the step that interpolates it, is the one in float working format.
TEST(BlurTest, ASmallBlurAtAQuarterOfTheResolutionKeepsFloats) {
  const int w = 150, h = 90;
  const cg::Rect rect(-20, -15, 190, 121);
  const Image img = imageOf(pixels(w, h), w, h);
  const Image soft =
      img.applyingFilter("CIGaussianBlur", {{"inputRadius", 1.0}}).cropped(img.extent());
  const Image ready =
      imageOf(test::renderFloats(soft, img.extent(), {.workingFormat = Format::RGBAf}), w, h);
  for (double sigma : {40.0, 50.0})
    for (bool clamp : {false, true}) {
      const auto computed = test::renderFloats(blurred(soft, sigma, clamp), rect,
                                               {.workingFormat = Format::RGBAf, .tileSize = 16});
      for (Format working : {Format::RGBAf, Format::RGBAh})
        EXPECT_EQ(test::renderFloats(blurred(ready, sigma, clamp), rect,
                                     {.workingFormat = working, .tileSize = 16}),
                  computed)
            << sigma << (clamp ? " clamped" : "")
            << (working == Format::RGBAh ? " in half floats" : "");
    }
}

// A blur that ends the render hands its rows out as its passes finish them: the same pixels as
// a blur kept whole for a later step (there in half floats where those are the working format),
// and no buffer anywhere near the result's size.
TEST(BlurTest, ABlurEndingTheRenderIsNeverHeldWhole) {
  const BlurCase cases[] = {
      {5, 4100, 30, true, cg::Rect(0, 0, 4100, 30)},
      {4, 4200, 20, false, cg::Rect(-9, -5, 4215, 31)},
      {6, 4400, 25, true, cg::Rect(3, 2, 4390, 20)},
  };
  const Image clear = Image::constantColor(Color::clear()).cropped(cg::Rect(-99, -99, 5000, 300));
  for (const BlurCase& c : cases) {
    for (bool computed : {false, true}) {
      Image in = imageOf(pixels(c.w, c.h), c.w, c.h);
      if (computed)
        in = in.applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.5)}});
      const Image blur = blurred(in, c.sigma, c.clamp);
      resetLargestRenderBuffer();
      const auto got = test::renderFloats(blur.cropped(c.rect), c.rect, {.tileSize = 16});
      EXPECT_LT(largestRenderBufferPixels(), c.rect.width() * c.rect.height() / 8)
          << describe(c) << (computed ? " computed" : "");
      const Image kept = blur.composited(clear);
      EXPECT_EQ(test::renderFloats(blur.cropped(c.rect), c.rect,
                                   {.workingFormat = Format::RGBAf, .tileSize = 16}),
                test::renderFloats(kept, c.rect, {.workingFormat = Format::RGBAf, .tileSize = 16}))
          << describe(c) << (computed ? " computed" : "");
      std::vector<float> rounded = got;
      for (float& v : rounded) v = cg::halfToFloat(cg::floatToHalf(v));
      EXPECT_EQ(test::renderFloats(kept, c.rect, {.tileSize = 16}), rounded)
          << describe(c) << (computed ? " computed" : "");
    }
  }
}

// w × h 8-bit sRGB pixels, rows top first, four bytes each: the fourth is `fourth`.
std::vector<std::uint8_t> photoBytes(int w, int h, std::uint8_t fourth) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < b.size(); i += 4) {
    const unsigned hsh = static_cast<unsigned>(i) * 2654435761u;
    b[i] = static_cast<std::uint8_t>(hsh >> 24), b[i + 1] = static_cast<std::uint8_t>(i / 4 % 251);
    b[i + 2] = static_cast<std::uint8_t>((hsh >> 8) % 97 + 80), b[i + 3] = fourth;
  }
  return b;
}

Image photo(std::vector<std::uint8_t> bytes, int w, int h, cg::AlphaInfo alpha) {
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return Image::fromCGImage(cg::Image::make(w, h, static_cast<std::size_t>(w) * 4,
                                            cg::PixelFormat::rgba8(alpha), cg::ColorSpace::sRGB(),
                                            shared));
}

// A picture without alpha, its edges repeated, blurs its colour alone: the same colour bits as
// the same pixels stored with an alpha of 255, and alpha exactly 1 (the sums of ones at reduced
// resolution round to within a step of it), whether the blur is kept for a later step or ends
// the render (in float working format, where both hold floats).
TEST(BlurTest, AnOpaquePictureBlursItsColourAloneToTheSameBits) {
  const BlurCase cases[] = {
      {5, 203, 61, true, cg::Rect(-15, -15, 233, 91)},
      {5, 1700, 9, true, cg::Rect(-3, 0, 1705, 9)},
      {20, 150, 90, true, cg::Rect(-20, -10, 190, 110)},
      {3, 61, 40, true, cg::Rect(0, 0, 61, 40)},
      {300, 30, 20, true, cg::Rect(-60, -50, 151, 121)},
  };
  const Image clear = Image::constantColor(Color::clear()).cropped(cg::Rect(-99, -99, 2000, 300));
  for (const BlurCase& c : cases) {
    const Image opaque = photo(photoBytes(c.w, c.h, 0), c.w, c.h, cg::AlphaInfo::NoneSkipLast);
    const Image alpha =
        photo(photoBytes(c.w, c.h, 255), c.w, c.h, cg::AlphaInfo::PremultipliedLast);
    const auto four = test::renderFloats(blurred(alpha, c.sigma, true).composited(clear), c.rect,
                                         {.workingFormat = Format::RGBAf, .tileSize = 16});
    const Image blur = blurred(opaque, c.sigma, true);
    for (const Image& out : {blur.composited(clear), blur.cropped(c.rect)}) {
      const auto three =
          test::renderFloats(out, c.rect, {.workingFormat = Format::RGBAf, .tileSize = 16});
      ASSERT_EQ(three.size(), four.size());
      std::size_t colourDiffers = 0, alphaNotOne = 0;
      for (std::size_t i = 0; i < three.size(); i += 4) {
        colourDiffers +=
            three[i] != four[i] || three[i + 1] != four[i + 1] || three[i + 2] != four[i + 2];
        alphaNotOne += three[i + 3] != 1.0f;
        EXPECT_NEAR(four[i + 3], 1.0f, 1e-6f) << describe(c);
      }
      EXPECT_EQ(colourDiffers, 0u) << describe(c);
      EXPECT_EQ(alphaNotOne, 0u) << describe(c);
    }
  }
}

// An opaque blur ending a render into 8-bit sRGB writes its rows there itself: the bytes the
// render encodes from the same blur's floats where it is kept (composited over nothing, in
// floats), in
// either byte order, across strips of columns with a narrower last one, for rects that do not
// start at the picture's corner, and moved by whole pixels.
TEST(BlurTest, AnOpaqueBlurEndingAByteRenderWritesTheBytesTheRenderWouldEncode) {
  const BlurCase cases[] = {
      {5, 1700, 9, true, cg::Rect(-3, 0, 1705, 9)},
      {5, 203, 61, true, cg::Rect(-15, -15, 233, 91)},
      {4, 600, 40, true, cg::Rect(7, 3, 580, 30)},
  };
  const Image clear = Image::constantColor(Color::clear()).cropped(cg::Rect(-99, -99, 2000, 300));
  for (const BlurCase& c : cases) {
    const Image blur = blurred(
        photo(photoBytes(c.w, c.h, 0), c.w, c.h, cg::AlphaInfo::NoneSkipLast), c.sigma, true);
    for (const Format format : {Format::RGBA8, Format::BGRA8}) {
      const auto bytes = [&](const Image& img) {
        const std::size_t w = static_cast<std::size_t>(c.rect.width());
        std::vector<std::uint8_t> out(w * static_cast<std::size_t>(c.rect.height()) * 4);
        Context::make({.workingFormat = Format::RGBAf, .tileSize = 16})
            ->render(img, out.data(), w * 4, c.rect, format, cg::ColorSpace::sRGB());
        return out;
      };
      // Moved by whole pixels, the blur still ends the render.
      const Image moved = blur.transformed(cg::AffineTransform::translation(6, -2));
      for (const Image& img : {blur, moved})
        EXPECT_EQ(bytes(img.cropped(c.rect)), bytes(img.composited(clear)))
            << describe(c) << (format == Format::BGRA8 ? " BGRA" : " RGBA")
            << (&img == &moved ? " moved" : "");
    }
  }
}

// Sources without alpha stay opaque through moves, crops and clamps: a wide blur of each, its
// edges repeated, comes out with alpha exactly 1 (the sums of ones over all four channels at
// reduced resolution do not all round to 1).
TEST(BlurTest, OpaqueSourcesStayOpaqueThroughMovesAndCrops) {
  const int w = 90, h = 70;
  const Image rgbx = photo(photoBytes(w, h, 0), w, h, cg::AlphaInfo::NoneSkipLast);
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i * 37);
  const struct {
    const char* what;
    Image in;
  } cases[] = {
      {"no alpha", rgbx},
      {"moved", rgbx.transformed(cg::AffineTransform::translation(7, -3))},
      {"cropped", rgbx.cropped(cg::Rect(10, 5, 61, 43))},
      {"grey levels", Image::fromGreyLevels(levels, w, h)},
  };
  for (const auto& c : cases) {
    const cg::Rect rect = c.in.extent().insetBy(-20, -20);
    const auto got = test::renderFloats(blurred(c.in, 20, true), rect, {.tileSize = 16});
    std::size_t notOne = 0;
    for (std::size_t i = 3; i < got.size(); i += 4) notOne += got[i] != 1.0f;
    EXPECT_EQ(notOne, 0u) << c.what;
  }
}

// Alpha is blurred wherever it may not be 1 throughout: a picture with alpha (one pixel of it
// transparent) with its edges repeated, and a picture without alpha whose edges are not.
TEST(BlurTest, APictureThatMayNotBeOpaqueStillBlursItsAlpha) {
  const int w = 60, h = 40;
  std::vector<std::uint8_t> holed = photoBytes(w, h, 255);
  std::fill_n(holed.begin() + (static_cast<std::size_t>(17) * w + 23) * 4, 4, 0);
  const struct {
    Image in;
    bool clamp;
  } cases[] = {
      {photo(holed, w, h, cg::AlphaInfo::PremultipliedLast), true},
      {photo(photoBytes(w, h, 0), w, h, cg::AlphaInfo::NoneSkipLast), false},
  };
  const cg::Rect whole(0, 0, w, h), rect(-15, -15, w + 30, h + 30);
  for (const auto& c : cases) {
    const std::vector<float> p = test::renderFloats(c.in, whole);
    for (double sigma : {5.0, 20.0}) {
      const auto want = reference(p, w, h, kernelFor(sigma), c.clamp, rect);
      const auto got = test::renderFloats(blurred(c.in, sigma, c.clamp), rect, {.tileSize = 16});
      EXPECT_LT(test::maxDiff(got, want), sigma >= 8 ? 6e-3f : 2e-5f)
          << sigma << (c.clamp ? " clamped" : "");
    }
  }
}

// A wide blur of a clamped 8-bit sRGB picture sums its blocks from the stored bytes: the same
// bits as the blur of the picture moved by whole blocks, which it reads rendered into floats,
// with alpha and without, blocks that straddle the edges and pictures narrower than a block
// included.
TEST(BlurTest, AWideBlurOfStoredBytesSumsWhatTheirDecodeWouldHold) {
  const struct {
    int w, h;
    cg::Rect rect;
  } sizes[] = {
      {203, 61, cg::Rect(-37, -29, 281, 121)},
      {1037, 9, cg::Rect(5, -40, 1001, 81)},
      {3, 5, cg::Rect(-20, -30, 41, 61)},
  };
  for (const auto& c : sizes) {
    // Premultiplied bytes with alpha from 0 to 255, colour no larger than it.
    std::vector<std::uint8_t> alpha = photoBytes(c.w, c.h, 0);
    for (std::size_t i = 0; i < alpha.size(); i += 4) {
      const auto a = static_cast<std::uint8_t>(i * 37 % 256);
      for (int k = 0; k < 3; ++k) alpha[i + k] = static_cast<std::uint8_t>(alpha[i + k] * a / 255);
      alpha[i + 3] = a;
    }
    const Image stored[] = {
        photo(photoBytes(c.w, c.h, 7), c.w, c.h, cg::AlphaInfo::NoneSkipLast),
        photo(alpha, c.w, c.h, cg::AlphaInfo::PremultipliedLast),
    };
    for (const Image& img : stored) {
      const Image moved = img.transformed(cg::AffineTransform::translation(8, -4));
      for (double sigma : {10.0, 50.0})
        EXPECT_EQ(test::renderFloats(blurred(img, sigma, true), c.rect, {.tileSize = 16}),
                  test::renderFloats(blurred(moved, sigma, true), c.rect.offsetBy(8, -4),
                                     {.tileSize = 16}))
            << c.w << "x" << c.h << ", sigma " << sigma << (&img == stored ? "" : " with alpha");
    }
  }
}

TEST(BlurTest, AnEndlessFlatImageStaysFlat) {
  const Image flat = Image::constantColor({0.2, 0.4, 0.6, 0.8});
  const cg::Rect rect(-5, 3, 37, 11);
  for (double sigma : {2.2, 6.0}) {
    const auto got = test::renderFloats(
        flat.applyingFilter("CIGaussianBlur", {{"inputRadius", sigma}}), rect, {.tileSize = 16});
    const auto want = test::renderFloats(flat, rect);
    EXPECT_LT(test::maxDiff(got, want), 1e-5f) << sigma;
  }
}

}  // namespace
}  // namespace ci
