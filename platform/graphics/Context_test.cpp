#include "platform/graphics/Context.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/TestImages.h"

using namespace cg;

namespace {

std::shared_ptr<Context> rgba(size_t w, size_t h) {
  return Context::makeBitmap(w, h, PixelFormat::rgba8(AlphaInfo::PremultipliedLast),
                             ColorSpace::sRGB());
}

// Pixel at (x, y) of the image, y counted from the top row.
std::array<float, 4> at(const ImageRef& img, size_t x, size_t y) {
  return test::pixelAt(*img, x, y);
}

const Color kRed{1, 0, 0, 1, nullptr};
const Color kBlue{0, 0, 1, 1, nullptr};

}  // namespace

TEST(Context, UserSpaceStartsAtTheBottomLeft) {
  for (PixelFormat f : {PixelFormat::rgba8(AlphaInfo::PremultipliedLast), PixelFormat::bgra8(),
                        PixelFormat::rgbaHalf(), PixelFormat::rgba8(AlphaInfo::NoneSkipLast)}) {
    SCOPED_TRACE(f.bitsPerPixel);
    auto ctx = Context::makeBitmap(4, 4, f, ColorSpace::sRGB());
    ASSERT_TRUE(ctx);
    ctx->setFillColor(kRed);
    ctx->fill(Rect(0, 0, 2, 1));  // bottom-left corner in Core Graphics space
    auto img = ctx->makeImage();
    EXPECT_EQ(at(img, 0, 3), (std::array<float, 4>{1, 0, 0, 1}));
    EXPECT_EQ(at(img, 2, 3)[0], 0.0f);
    EXPECT_EQ(at(img, 0, 0)[0], 0.0f);
  }
  EXPECT_EQ(Context::makeBitmap(100000, 10, PixelFormat::bgra8(), ColorSpace::sRGB()), nullptr);
  EXPECT_EQ(Context::makeBitmap(4, 4, PixelFormat::rgba8(), ColorSpace::deviceGray()), nullptr);
}

TEST(Context, EvenOddLeavesTheHoleOpen) {
  for (FillRule rule : {FillRule::Winding, FillRule::EvenOdd}) {
    auto ctx = rgba(10, 10);
    Path p;
    p.addRect(Rect(0, 0, 10, 10));
    p.addRect(Rect(3, 3, 4, 4));
    ctx->addPath(p);
    ctx->setFillColor(kRed);
    ctx->fillPath(rule);
    auto img = ctx->makeImage();
    EXPECT_EQ(at(img, 5, 5)[3], rule == FillRule::EvenOdd ? 0.0f : 1.0f);
    EXPECT_EQ(at(img, 1, 1)[3], 1.0f);
  }
}

TEST(Context, RoundedRectsClipCornersAndSaveRestoreUndoesState) {
  auto ctx = rgba(20, 20);
  ctx->saveGState();
  ctx->addPath(Path::roundedRect(Rect(0, 0, 20, 20), 8));
  ctx->clip();
  ctx->setFillColor(kBlue);
  ctx->fill(Rect(0, 0, 20, 20));
  ctx->restoreGState();
  auto img = ctx->makeImage();
  EXPECT_EQ(at(img, 0, 0)[3], 0.0f);  // corner cut
  EXPECT_EQ(at(img, 10, 10)[3], 1.0f);
  EXPECT_EQ(at(img, 10, 0)[3], 1.0f);  // edge middle kept
  // After restore the clip is gone and the fill colour is back to black.
  ctx->fill(Rect(0, 0, 1, 1));
  EXPECT_EQ(at(ctx->makeImage(), 0, 19), (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(Context, TransformsMoveDrawing) {
  auto ctx = rgba(10, 10);
  ctx->translateBy(5, 5);
  ctx->scaleBy(2, 2);
  ctx->setFillColor(kRed);
  ctx->fill(Rect(0, 0, 1, 1));  // device (5…7, 5…7) in y-up space
  auto img = ctx->makeImage();
  EXPECT_EQ(at(img, 5, 3)[0], 1.0f);
  EXPECT_EQ(at(img, 6, 4)[0], 1.0f);
  EXPECT_EQ(at(img, 4, 3)[0], 0.0f);
  EXPECT_EQ(ctx->ctm().apply(Point{1, 1}), (Point{7, 3}));
}

TEST(Context, DrawImageIsUprightAndInterpolationQualityMatters) {
  // Top half red, bottom half blue.
  auto bmp = Bitmap::make(2, 2, PixelFormat::rgba8(AlphaInfo::Last), ColorSpace::sRGB());
  const float rows[2][8] = {{1, 0, 0, 1, 1, 0, 0, 1}, {0, 0, 1, 1, 0, 0, 1, 1}};
  bmp->writeRow(0, rows[0]);
  bmp->writeRow(1, rows[1]);
  auto src = bmp->takeImage();
  std::array<float, 4> mid[2];
  int i = 0;
  for (auto q : {InterpolationQuality::None, InterpolationQuality::High}) {
    auto ctx = rgba(8, 8);
    ctx->setInterpolationQuality(q);
    ctx->drawImage(Rect(0, 0, 8, 8), *src);
    auto img = ctx->makeImage();
    EXPECT_EQ(at(img, 4, 0)[0], 1.0f);  // top row red
    EXPECT_EQ(at(img, 4, 7)[2], 1.0f);  // bottom row blue
    mid[i++] = at(img, 4, 3);
  }
  EXPECT_EQ(mid[0][0], 1.0f);  // nearest: hard edge
  EXPECT_LT(mid[1][0], 1.0f);  // smoothed
  EXPECT_GT(mid[1][2], 0.0f);
}

TEST(Context, ImagesAtTheirPixelSizeAreLaidDownPixelForPixel) {
  // Every pixel of the 4 × 3 source differs.
  auto bmp = Bitmap::make(4, 3, PixelFormat::rgba8(AlphaInfo::Last), ColorSpace::sRGB());
  for (size_t y = 0; y < 3; ++y) {
    float row[16];
    for (size_t x = 0; x < 4; ++x) {
      row[x * 4] = float(x * 60) / 255, row[x * 4 + 1] = float(y * 100) / 255;
      row[x * 4 + 2] = float(x + y) / 255, row[x * 4 + 3] = 1;
    }
    bmp->writeRow(y, row);
  }
  auto src = bmp->takeImage();
  // Within half a pixel of 4 × 3 at a fractional place: copied to the nearest whole pixel
  // (device columns 1…4, rows 5…7 from the top).
  auto ctx = Context::makeBitmap(10, 10, PixelFormat::bgra8(), ColorSpace::sRGB());
  ctx->drawImage(Rect(1.3, 2.2, 4.2, 2.8), *src);
  auto img = ctx->makeImage();
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 4; ++x) EXPECT_EQ(at(img, 1 + x, 5 + y), at(src, x, y)) << x << "," << y;
  EXPECT_EQ(at(img, 0, 6)[3], 0.0f);
  EXPECT_EQ(at(img, 5, 6)[3], 0.0f);

  // Filling a bitmap: shrunk by half, each output pixel is its own half of the source.
  auto halves = Bitmap::make(4, 2, PixelFormat::rgba8(AlphaInfo::Last), ColorSpace::sRGB());
  const float row[16] = {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
  halves->writeRow(0, row);
  halves->writeRow(1, row);
  auto picture = halves->takeImage();
  auto into = Bitmap::make(2, 1, PixelFormat::bgra8(), ColorSpace::sRGB());
  ASSERT_TRUE(drawImageFilling(*picture, *into));
  auto shrunk = into->makeImage();
  EXPECT_EQ(at(shrunk, 0, 0), (std::array<float, 4>{1, 0, 0, 1}));
  EXPECT_EQ(at(shrunk, 1, 0), (std::array<float, 4>{0, 0, 1, 1}));
  auto other = Bitmap::make(2, 1, PixelFormat::rgbaHalf(), ColorSpace::sRGB());
  EXPECT_FALSE(drawImageFilling(*picture, *other));
}

TEST(Context, ALargePictureFillsABitmapAsADrawingOfItWould) {
  // Large enough to be painted in bands; noise shows a seam that read past its band's rows.
  constexpr size_t kW = 2048, kH = 2048;
  auto bmp = Bitmap::make(kW, kH, PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
  ASSERT_TRUE(bmp);
  uint32_t state = 12345;
  for (size_t y = 0; y < kH; ++y)
    for (uint8_t *p = bmp->row(y), *end = p + kW * 4; p < end; p += 4) {
      state = state * 1664525u + 1013904223u;
      p[0] = uint8_t(state >> 24), p[1] = uint8_t(state >> 16), p[2] = uint8_t(y), p[3] = 0xFF;
    }
  auto picture = bmp->takeImage();
  for (const auto [w, h] : {std::pair<size_t, size_t>{577, 611}, {2300, 2900}}) {
    SCOPED_TRACE(h);
    auto into = Bitmap::make(w, h, PixelFormat::bgra8(), ColorSpace::sRGB());
    ASSERT_TRUE(drawImageFilling(*picture, *into));
    auto filled = into->takeImage();
    auto ctx = Context::makeBitmap(w, h, PixelFormat::bgra8(), ColorSpace::sRGB());
    ctx->setInterpolationQuality(InterpolationQuality::High);
    ctx->drawImage(Rect(0, 0, double(w), double(h)), *picture);
    auto drawn = ctx->makeImage();
    int worst = 0;
    size_t worstRow = 0;
    for (size_t y = 0; y < h; ++y)
      for (size_t i = 0; i < w * 4; ++i) {
        const int d = std::abs(int(filled->row(y)[i]) - int(drawn->row(y)[i]));
        if (d > worst) worst = d, worstRow = y;
      }
    EXPECT_LE(worst, 2) << "at row " << worstRow;
  }
}

TEST(Context, GradientsFollowTheirStopsAndOptions) {
  auto g = Gradient::make({kRed, kBlue});
  ASSERT_TRUE(g);
  EXPECT_EQ(Gradient::make({kRed}, {0, 1}), nullptr);
  for (unsigned options :
       {0u, unsigned(kGradientDrawsBeforeStartLocation | kGradientDrawsAfterEndLocation)}) {
    auto ctx = rgba(20, 1);
    ctx->drawLinearGradient(*g, {5, 0}, {15, 0}, options);
    auto img = ctx->makeImage();
    EXPECT_NEAR(at(img, 5, 0)[0], 0.95f, 0.06f);
    EXPECT_NEAR(at(img, 14, 0)[2], 0.95f, 0.06f);
    EXPECT_EQ(at(img, 1, 0)[3], options ? 1.0f : 0.0f);
    EXPECT_EQ(at(img, 18, 0)[3], options ? 1.0f : 0.0f);
  }
  // One side only.
  auto ctx = rgba(20, 1);
  ctx->drawLinearGradient(*g, {5, 0}, {15, 0}, kGradientDrawsAfterEndLocation);
  auto img = ctx->makeImage();
  EXPECT_EQ(at(img, 1, 0)[3], 0.0f);
  EXPECT_EQ(at(img, 18, 0)[3], 1.0f);
}

TEST(Context, ShadowsAndMasksShapeWhatIsDrawn) {
  auto ctx = rgba(20, 20);
  ctx->setShadow({4, -4}, 0, Color{0, 0, 0, 1, nullptr});
  ctx->setFillColor(kRed);
  ctx->fill(Rect(2, 10, 6, 6));
  auto img = ctx->makeImage();
  // The shadow lies right of and below the square (y up: -4 moves down).
  EXPECT_EQ(at(img, 10, 12)[3], 1.0f);
  EXPECT_EQ(at(img, 10, 12)[0], 0.0f);
  EXPECT_EQ(at(img, 4, 7)[0], 1.0f);

  // A gray mask: white keeps, black removes.
  auto mask = Bitmap::make(2, 1, PixelFormat::gray8(), ColorSpace::deviceGray());
  mask->row(0)[0] = 255;
  mask->row(0)[1] = 0;
  auto m = mask->takeImage();
  auto c2 = rgba(8, 4);
  c2->clip(Rect(0, 0, 8, 4), *m);
  c2->setFillColor(kBlue);
  c2->fill(Rect(0, 0, 8, 4));
  auto i2 = c2->makeImage();
  EXPECT_EQ(at(i2, 1, 1)[3], 1.0f);
  EXPECT_EQ(at(i2, 6, 1)[3], 0.0f);
}

// A shadow is blurred as far as it spreads: a shape's shadow alone is what it is beside dots in
// two far corners, which make the blur cover the whole surface, near the surface's edges too.
TEST(Context, AShadowIsAsBlurredAsOverTheWholeSurface) {
  struct Case {
    const char* name;
    Rect shape;
    Size offset;
    double blur;
  } cases[] = {
      {"in the middle", Rect(60, 60, 12, 8), {5, -5}, 12},
      {"at an edge", Rect(1, 2, 10, 10), {-3, 4}, 8},
      {"offset between pixels", Rect(50, 40, 9, 9), {2.5, -1.25}, 6},
      {"no blur", Rect(50, 40, 9, 9), {3.5, 2}, 0},
  };
  constexpr size_t kSize = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto draw = [&](bool withDot) {
      auto ctx = rgba(kSize, kSize);
      ctx->setShadow(c.offset, c.blur, Color{0, 0, 0.5, 0.8, nullptr});
      ctx->setFillColor(kRed);
      ctx->beginPath();
      ctx->addRect(c.shape);
      if (withDot) {
        ctx->addRect(Rect(0, kSize - 1, 1, 1));
        ctx->addRect(Rect(kSize - 1, 0, 1, 1));
      }
      ctx->fillPath();
      return ctx->makeImage();
    };
    const auto alone = draw(false), whole = draw(true);
    // The dots' own shadows stay in their corners.
    const auto nearDot = [](size_t x, size_t y) {
      return (x < 50 && y < 50) || (x + 50 >= kSize && y + 50 >= kSize);
    };
    for (size_t y = 0; y < kSize; ++y)
      for (size_t x = 0; x < kSize; ++x)
        if (!nearDot(x, y) && at(alone, x, y) != at(whole, x, y)) {
          ADD_FAILURE() << "at (" << x << ", " << y << ")";
          return;
        }
  }
}

// An image shrunk and drawn again where it was is laid down as it was resampled; another image
// of its size, or the same one elsewhere, is resampled afresh.
TEST(Context, AShrunkImageDrawnAgainIsAsResampled) {
  const auto first = test::gradient(400, 300);
  // Of the same size, its colours the other way round.
  auto other = Bitmap::make(400, 300, PixelFormat::rgba8(AlphaInfo::NoneSkipLast), ColorSpace::sRGB());
  for (size_t y = 0; y < 300; ++y)
    for (size_t x = 0; x < 400; ++x) {
      uint8_t* p = other->row(y) + x * 4;
      p[0] = uint8_t(255 - first->row(y)[x * 4 + 0]);
      p[1] = uint8_t(x * 7 + y * 3);
      p[2] = first->row(y)[x * 4 + 0];
      p[3] = 255;
    }
  const auto second = other->takeImage();
  struct Case {
    const char* name;
    Rect rect;
    double scale, alpha;
  } cases[] = {
      {"on whole pixels", Rect(10, 20, 100, 75), 1, 1},
      {"between pixels", Rect(10.3, 20.6, 90.5, 70.25), 1, 1},
      {"at twice the scale, translucent", Rect(5.5, 7.25, 100, 75), 2, 0.6},
      {"partly off the surface", Rect(-30.5, 150, 100, 75), 1, 1},
  };
  const auto draw = [](const Case& c, const auto& image) {
    auto ctx = rgba(220, 220);
    ctx->setFillColor(kBlue);
    ctx->fill(Rect(0, 0, 220, 220));
    ctx->scaleBy(c.scale, c.scale);
    ctx->setAlpha(c.alpha);
    ctx->setInterpolationQuality(InterpolationQuality::High);
    ctx->drawImage(c.rect, image);
    return ctx->makeImage();
  };
  const auto same = [](const ImageRef& a, const ImageRef& b) {
    for (size_t y = 0; y < a->height(); ++y)
      if (std::memcmp(a->row(y), b->row(y), a->width() * 4) != 0) return false;
    return true;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto resampled = draw(c, *first);
    EXPECT_TRUE(same(draw(c, first), resampled));
    EXPECT_TRUE(same(draw(c, first), resampled));  // laid down as kept
    EXPECT_TRUE(same(draw(c, second), draw(c, *second)));
    Case moved = c;
    moved.rect.origin.x += 0.5;
    EXPECT_TRUE(same(draw(moved, first), draw(moved, *first)));
  }
}

// A mask lies where the user space put it when it was set, and keeps only what an earlier
// mask kept.
TEST(Context, MasksClipWhereTheyWereSetAndWithinEarlierMasks) {
  const auto grey = [](std::vector<uint8_t> levels, size_t w) {
    auto mask = Bitmap::make(w, levels.size() / w, PixelFormat::gray8(), ColorSpace::deviceGray());
    for (size_t i = 0; i < levels.size(); ++i) mask->row(i / w)[i % w] = levels[i];
    return mask->takeImage();
  };
  // Keeps the left half of the right half.
  auto moved = rgba(8, 4);
  moved->translateBy(4, 0);
  moved->clip(Rect(0, 0, 4, 4), *grey({255, 255, 0, 0}, 4));
  moved->translateBy(-4, 0);
  moved->setFillColor(kBlue);
  moved->fill(Rect(0, 0, 8, 4));
  auto img = moved->makeImage();
  const std::pair<size_t, float> kept[] = {{1, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 0}, {7, 0}};
  for (const auto& [x, alpha] : kept) EXPECT_EQ(at(img, x, 1)[3], alpha) << x;
  // The top row kept by the first mask, the left column by the second: the top left quarter.
  auto nested = rgba(8, 4);
  nested->clip(Rect(0, 0, 8, 4), *grey({255, 0}, 1));
  nested->clip(Rect(0, 0, 8, 4), *grey({255, 0}, 2));
  nested->setFillColor(kBlue);
  nested->fill(Rect(0, 0, 8, 4));
  img = nested->makeImage();
  EXPECT_EQ(at(img, 1, 0)[3], 1.0f);
  EXPECT_EQ(at(img, 6, 0)[3], 0.0f);
  EXPECT_EQ(at(img, 1, 3)[3], 0.0f);
  EXPECT_EQ(at(img, 6, 3)[3], 0.0f);
}

// The coverage of 8-bit pictures with alpha is their alpha, of grey ones their level, whatever
// the layout.
TEST(Context, CoverageIsAlphaOrGreyLevel) {
  const std::pair<PixelFormat, ColorSpaceRef> forms[] = {
      {PixelFormat::bgra8(), ColorSpace::sRGB()},
      {PixelFormat::rgba8(), ColorSpace::sRGB()},
      {PixelFormat::rgba16(), ColorSpace::sRGB()},
  };
  for (const auto& [format, space] : forms) {
    SCOPED_TRACE(format.bitsPerPixel);
    auto ctx = Context::makeBitmap(3, 1, format, space);
    ctx->setFillColor(Color{0.2, 0.2, 0.2, 0.25, nullptr});
    ctx->fill(Rect(1, 0, 1, 1));
    ctx->setFillColor(Color{1, 1, 1, 1, nullptr});
    ctx->fill(Rect(2, 0, 1, 1));
    auto coverage = coverageOf(*ctx->makeImage());
    ASSERT_TRUE(coverage);
    EXPECT_EQ(coverage->alphaInfo(), AlphaInfo::Only);
    EXPECT_EQ(coverage->row(0)[0], 0);
    EXPECT_NEAR(coverage->row(0)[1], 64, 1);
    EXPECT_EQ(coverage->row(0)[2], 255);
  }
  auto grey = Bitmap::make(2, 1, PixelFormat::gray8(), ColorSpace::deviceGray());
  grey->row(0)[0] = 10;
  grey->row(0)[1] = 200;
  auto coverage = coverageOf(*grey->takeImage());
  EXPECT_EQ(coverage->row(0)[0], 10);
  EXPECT_EQ(coverage->row(0)[1], 200);
}

TEST(ImageRenderer, PixelSizeFollowsTheScaleAndSpaceIsTopLeft) {
  ImageRenderer r(Size{10.5, 4}, {3, false});
  EXPECT_EQ(r.pixelSize(), (Size{32, 12}));
  auto img = r.image([](Context& c) {
    c.setFillColor(kRed);
    c.fill(Rect(0, 0, 1, 1));  // top-left point: 3 × 3 pixels
  });
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 32u);
  EXPECT_EQ(at(img, 2, 2)[0], 1.0f);
  EXPECT_EQ(at(img, 3, 3)[3], 0.0f);
  EXPECT_EQ(ImageRenderer(Size{0, 4}, {1, false}).image([](Context&) {}), nullptr);
  // Opaque renderers have no alpha.
  auto opaque = ImageRenderer(Size{2, 2}, {1, true}).image([](Context&) {});
  EXPECT_EQ(opaque->alphaInfo(), AlphaInfo::NoneSkipFirst);
}

TEST(Context, GrayAndAlphaOnlyBitmaps) {
  auto gray = Context::makeBitmap(4, 4, PixelFormat::gray8(), ColorSpace::deviceGray());
  ASSERT_TRUE(gray);
  gray->setFillColor(Color::white(1));
  gray->fill(Rect(0, 0, 2, 4));
  auto g = gray->makeImage();
  EXPECT_EQ(g->row(0)[0], 255);
  EXPECT_EQ(g->row(0)[3], 0);
  auto alpha = Context::makeBitmap(4, 4, PixelFormat::alpha8(), nullptr);
  ASSERT_TRUE(alpha);
  alpha->setFillColor(Color{0, 0, 0, 0.5, nullptr});
  alpha->fill(Rect(0, 0, 4, 4));
  EXPECT_NEAR(alpha->makeImage()->row(2)[2], 128, 1);
}
