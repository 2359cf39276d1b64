/*
 * Checks rendering by making one picture along two routes and comparing them, or by comparing
 * stored pixels with values worked out by hand. An Image is only a recipe: filters and transforms
 * chain onto it, and pixels are computed when a Context renders it. The helper renderFloats
 * returns float pixels with the bottom row first, while Context::render writes the top row first,
 * so a test that mixes the two has to flip rows. The tests share sampleGraph as their demanding
 * recipe, and the row counter of the counting kernel is the only mutable state outside a test.
 */
#include "platform/coreimage/Context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/YuvConversion.h"

namespace ci {
namespace {

using test::patternImage;
using test::renderFloats;

// A graph touching every node kind: point ops, blends, blur (direct and box), transforms,
// clamps, crops.
Image sampleGraph(const Image& src, double blur) {
  // Scales alpha by 0.8, so the blend and the composite further on work with partly transparent
  // pixels rather than opaque ones.
  Image img = src.applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.8)}});
  Image blurred = img.clampedToExtent().applyingFilter("CIGaussianBlur", {{"inputRadius", blur}});
  Image screen = blurred.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", img}});
  // Clamping made the blurred image endless, so it is cropped back to the source's extent before
  // it is turned. Without the crop the turned layer would have no edges and src would never show
  // around it.
  return screen.cropped(src.extent())
      .transformed(cg::AffineTransform::rotation(0.3).translatedBy(3.5, -1.25))
      .composited(src);
}

// The reference comes from a single tile on one thread, since a side of 4096 exceeds the whole 101
// by 83 rect. The rect also reaches past the 61 by 47 source, so empty margins are compared too.
TEST(ContextTest, OneTileAndManyTilesGiveTheSamePixels) {
  const Image src = patternImage(61, 47);
  for (double blur : {1.5, 6.0, 20.0}) {
    SCOPED_TRACE(blur);
    const Image g = sampleGraph(src, blur);
    const cg::Rect r(-20, -15, 101, 83);
    ContextOptions one;
    one.workingFormat = Format::RGBAf;
    one.tileSize = 4096;
    one.threads = 1;
    const auto ref = renderFloats(g, r, one);
    // 101 and 83 are both prime, so none of these tile sides divides the rect evenly and partial
    // tiles always occur at its edges.
    for (int tile : {16, 23, 64}) {
      ContextOptions many;
      many.workingFormat = Format::RGBAf;
      many.tileSize = tile;
      // Floats are compared exactly: where the tile seams fall must not change even the last bit.
      EXPECT_EQ(renderFloats(g, r, many), ref) << "tile " << tile;
    }
    // A partial rect matches the same part of the full render (box-blur running sums start
    // elsewhere: float32 rounding only).
    const auto part = renderFloats(g, cg::Rect(5, 7, 13, 9), one);
    // Both renders count from their own rect's corner. The part starts at (5, 7) and the reference
    // at (-20, -15), so the part's pixel (0, 0) is the reference's pixel (25, 22), in rows 101
    // pixels wide.
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x)
        for (int c = 0; c < 4; ++c)
          EXPECT_NEAR(test::px(part, 13, x, y)[c], test::px(ref, 101, x + 25, y + 22)[c], 1e-5);
  }
}

// A tile side of 0 lets the context choose the size from the request, and that result is held
// against a one-tile render.
TEST(ContextTest, TilesSizedByTheRequestGiveTheSamePixels) {
  // Requests that give their workers many tiles take larger ones than those that do not. The
  // box blur's running sums start at other rows over large tiles: float32 rounding only.
  // A wide blur's passes of a node or two take the usual tiles inside a large request.
  const struct {
    // A thread count of 0 means all workers, so the 200 by 150 case spreads a small request widely
    // while the others give one or two workers a large one.
    int w, h, threads;
    double sigma;
  } cases[] = {{600, 520, 1, 20}, {900, 520, 2, 20}, {200, 150, 0, 20}, {900, 700, 1, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.threads << " sigma "
                                    << c.sigma);
    const Image g = sampleGraph(patternImage(c.w, c.h), c.sigma);
    const cg::Rect r(-3, -2, c.w, c.h);
    // Both renders work in RGBAf. Half floats just below 1 lie 2^-11, about 0.0005, apart, which
    // would swamp the 1e-6 allowed below.
    const auto ref =
        renderFloats(g, r, {.workingFormat = Format::RGBAf, .threads = 1, .tileSize = 4096});
    const auto got =
        renderFloats(g, r, {.workingFormat = Format::RGBAf, .threads = c.threads, .tileSize = 0});
    // The loop below indexes both vectors by got's size, so a mismatch has to end the test here.
    ASSERT_EQ(got.size(), ref.size());
    // Keeps one largest difference over all channels, so a bad render reports a single failure
    // instead of one for each of over a million floats.
    float worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::fabs(got[i] - ref[i]));
    EXPECT_LE(worst, 1e-6f);
  }
}

// Atomic because a render may run the kernel on several worker threads at once.
std::atomic<int> gKernelRows{0};
// Handles one row of r.n pixels, four floats each, and copies its first input unchanged. The count
// therefore rises by one per call, not per pixel.
void countingKernel(const ColorKernelRow& r) {
  gKernelRows.fetch_add(1);
  for (int i = 0; i < 4 * r.n; ++i) r.out[i] = r.in[0][i];
}

TEST(ContextTest, NothingIsComputedBeforeRender) {
  // The kernel is registered under the same name that the source string below declares.
  KernelRegistry::registerColorKernel("countingPassThrough", {KernelArgType::Image},
                                      countingKernel);
  auto k = ColorKernel::make("kernel vec4 countingPassThrough(__sample s) { return s; }");
  ASSERT_TRUE(k);
  // The counter is global, so it is zeroed before the graph is built; any row counted from here on
  // comes from this test.
  gKernelRows = 0;
  const Image src = patternImage(16, 8);
  auto out = k->apply(src.extent(), {src});
  ASSERT_TRUE(out);
  Image chain = out->applyingFilter("CIGaussianBlur", {{"inputRadius", 40.0}})
                    .applyingFilter("CIColorMatrix", {{"inputRVector", Vector(0.5, 0, 0, 0)}});
  // Applying the kernel and chaining two filters after it must only extend the recipe. Work done
  // early in any of those calls would already show here.
  EXPECT_EQ(gKernelRows.load(), 0);
  renderFloats(chain, cg::Rect(0, 0, 16, 8));
  EXPECT_GT(gKernelRows.load(), 0);
}

// Each thread renders its own graph through the one shared context, and the results must equal
// those made one at a time beforehand with a single worker. Differing sizes and blur radii, 1 to
// 36, keep the graphs distinct, so a mix-up between threads would change pixels.
TEST(ContextTest, EightThreadsThroughOneContext) {
  auto ctx = Context::make();
  // Both outer vectors get their full size before any thread starts. Each thread then touches only
  // got[i], so no lock is needed.
  std::vector<std::vector<float>> expected(8), got(8);
  std::vector<Image> graphs;
  for (int i = 0; i < 8; ++i) {
    graphs.push_back(sampleGraph(patternImage(40 + i, 30 + 2 * i), 1.0 + 5 * i));
    ContextOptions o;
    o.threads = 1;
    expected[i] = renderFloats(graphs[i], cg::Rect(0, 0, 48, 40), o);
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      // A row is 48 pixels of 16 bytes, four floats each, hence the 48 * 16 row bytes passed to
      // render.
      std::vector<float> top(48 * 40 * 4);
      for (int rep = 0; rep < 3; ++rep)
        ctx->render(graphs[i], top.data(), 48 * 16, cg::Rect(0, 0, 48, 40), Format::RGBAf, nullptr);
      got[i].resize(top.size());
      // render() puts the top row first and renderFloats the bottom row, so the rows are reversed:
      // row 0 of the result is row 39 of the bitmap.
      for (int y = 0; y < 40; ++y)
        std::copy_n(top.data() + (39 - y) * 48 * 4, 48 * 4, got[i].data() + y * 48 * 4);
    });
  // Every thread must have finished before got is read.
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << "graph " << i;
}

TEST(ContextTest, EightBitOutputEncodesSrgbAndRoundTrips) {
  // Every sRGB byte value survives decode → linear working space → encode.
  std::vector<std::uint8_t> bytes(256 * 4);
  // Pixel i is an opaque grey of value i. Full alpha means premultiplying leaves the colour bytes
  // as they are.
  for (int i = 0; i < 256; ++i)
    bytes[4 * i] = bytes[4 * i + 1] = bytes[4 * i + 2] = i, bytes[4 * i + 3] = 255;
  // The copy has to be taken before bytes is moved into the image.
  const auto copy = bytes;
  Image img = Image::fromBitmapData(std::move(bytes), 256 * 4, {256, 1}, Format::RGBA8,
                                    cg::ColorSpace::sRGB());
  auto ctx = Context::make();
  std::vector<std::uint8_t> out(256 * 4);
  ctx->render(img, out.data(), 256 * 4, img.extent(), Format::RGBA8, cg::ColorSpace::sRGB());
  EXPECT_EQ(out, copy);
  std::vector<std::uint8_t> bgra(256 * 4);
  ctx->render(img, bgra.data(), 256 * 4, img.extent(), Format::BGRA8, cg::ColorSpace::sRGB());
  EXPECT_EQ(bgra, copy);  // grey: same bytes in either order
  // Mid grey 188 in sRGB is about 0.5 linear.
  std::vector<float> f(256 * 4);
  // A null colour space gives the linear working values unencoded. Byte 188 decodes to ((188/255 +
  // 0.055) / 1.055)^2.4, about 0.5029, which is why the tolerance below is 0.003.
  ctx->render(img, f.data(), 256 * 16, img.extent(), Format::RGBAf, nullptr);
  EXPECT_NEAR(f[4 * 188], 0.5, 0.003);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so the 8-bit store
// has to settle such values first. The pixels put them in colour and in alpha.
TEST(ContextTest, NonFiniteWorkingValuesStoreSafely) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const Image img = test::floatImage(4, 1, [&](int x, int) {
    switch (x) {
      case 0:
        return std::array<float, 4>{nan, 0.5f, 0.5f, 1};
      case 1:
        return std::array<float, 4>{inf, -inf, 0.5f, 1};
      case 2:
        return std::array<float, 4>{0.5f, 0.5f, 0.5f, nan};
      default:
        return std::array<float, 4>{inf, 0.2f, 0.1f, 0.5f};
    }
  });
  std::uint8_t out[16];
  // Runs once with sRGB encoding and once with no colour space, so the rules must hold with and
  // without the transfer curve.
  for (const auto& space : {cg::ColorSpace::sRGB(), cg::ColorSpaceRef()}) {
    Context::make()->render(img, out, 16, img.extent(), Format::RGBA8, space);
    EXPECT_EQ(out[0], 0);    // NaN stores as 0
    EXPECT_EQ(out[4], 255);  // +inf clamps to 1, -inf to 0
    EXPECT_EQ(out[5], 0);
    // Each pixel takes four bytes, so byte 11 is the alpha of pixel 2, the one given NaN there.
    EXPECT_EQ(out[11], 0);  // NaN alpha: transparent
  }
}

TEST(ContextTest, HalfOutputHoldsExtendedRange) {
  const Image img = test::floatImage(2, 1, [](int x, int) {
    return std::array<float, 4>{x ? 2.5f : -0.25f, 0.5f, 1.0f / 3, 1};
  });
  // Two pixels of four 2-byte halves make the 16-byte row, and the second pixel's red is h[4].
  std::vector<std::uint16_t> h(8);
  Context::make()->render(img, h.data(), 16, img.extent(), Format::RGBAh, nullptr);
  EXPECT_EQ(h[0], 0xB400);  // -0.25
  // 0x4100 has exponent bits 16 and fraction 256, so it reads 2^(16-15) * (1 + 256/1024) = 2.5.
  // Neither this nor the negative value may be clamped to 0..1.
  EXPECT_EQ(h[4], 0x4100);  // 2.5
  EXPECT_EQ(h[1], 0x3800);  // 0.5
  EXPECT_EQ(h[2], 0x3555);  // 1/3 rounded to nearest
}

TEST(ContextTest, BadDestinationsFailCleanly) {
  auto ctx = Context::make();
  const Image img = patternImage(4, 4);
  // 64 floats are 256 bytes, exactly four rows of four RGBAf pixels, so the first four calls each
  // have just one thing wrong.
  std::vector<float> buf(64);
  EXPECT_THROW(ctx->render(img, nullptr, 64, cg::Rect(0, 0, 4, 4), Format::RGBAf, nullptr),
               RenderError);
  // Four RGBAf pixels need 64 bytes a row; 8 bytes hold only half a pixel.
  EXPECT_THROW(ctx->render(img, buf.data(), 8, cg::Rect(0, 0, 4, 4), Format::RGBAf, nullptr),
               RenderError);
  EXPECT_THROW(ctx->render(img, buf.data(), 64, cg::Rect::null(), Format::RGBAf, nullptr),
               RenderError);
  EXPECT_THROW(ctx->render(img, buf.data(), 64, cg::Rect::infinite(), Format::RGBAf, nullptr),
               RenderError);
  // Off the pixel grid the rows would round outward past the bitmap.
  for (const cg::Rect& r : {cg::Rect(0, 0.5, 4, 3), cg::Rect(0.25, 0, 3, 4), cg::Rect(0, 0, 3.5, 4),
                            cg::Rect(0, 0, 4, 3.2)})
    EXPECT_THROW(ctx->render(img, buf.data(), 64, r, Format::RGBAf, nullptr), RenderError)
        << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height();
}

TEST(ContextTest, PixelBuffersAndCGImagesRoundTrip) {
  auto ctx = Context::make();
  // Made opaque, so alpha plays no part in the quantisation error measured below.
  const Image src = patternImage(5, 3).settingAlphaOne(cg::Rect(0, 0, 5, 3));
  for (auto format : {cg::PixelBuffer::Format::BGRA32, cg::PixelBuffer::Format::RGBAHalf64}) {
    SCOPED_TRACE(static_cast<int>(format));
    auto pb = cg::PixelBuffer::make(5, 3, format, cg::ColorSpace::sRGB());
    ASSERT_TRUE(pb);
    // No colour space is passed, so the buffer's own sRGB is used, and reading the buffer back
    // undoes the same encoding.
    ctx->render(src, *pb, cg::Rect(0, 0, 5, 3));
    const auto back = renderFloats(Image::fromPixelBuffer(*pb), src.extent());
    // 8-bit sRGB quantisation: within half a step of 1/255 in encoded terms.
    EXPECT_LT(test::maxDiff(back, renderFloats(src, src.extent())), 4.0f / 255);
    // The bounds must match the buffer's size exactly: four columns for a buffer of five are
    // refused, not padded.
    EXPECT_THROW(ctx->render(src, *pb, cg::Rect(0, 0, 4, 3)), RenderError);
  }
  auto cgimg = ctx->createCGImage(src, src.extent());
  ASSERT_TRUE(cgimg);
  EXPECT_EQ(cgimg->width(), 5u);
  EXPECT_EQ(cgimg->height(), 3u);
  EXPECT_TRUE(cgimg->colorSpace()->encodesLike(*cg::ColorSpace::sRGB()));
  const auto back = renderFloats(Image::fromCGImage(cgimg), src.extent());
  // The comparison is in linear values, where decoding stretches an error by at most 2.4/1.055,
  // about 2.27, for values up to 1. Half a step of 1/255 becomes roughly 1.14/255, well inside the
  // limit.
  EXPECT_LT(test::maxDiff(back, renderFloats(src, src.extent())), 4.0f / 255);
  // A rect off the pixel grid makes the image of its whole pixels, rounded outward.
  auto rounded = ctx->createCGImage(src, cg::Rect(0.5, 0.25, 3.2, 2.5));
  ASSERT_TRUE(rounded);
  EXPECT_EQ(rounded->width(), 4u);
  EXPECT_EQ(rounded->height(), 3u);
  // Rects that cannot become a bitmap give nullptr here, where render() throws.
  EXPECT_EQ(ctx->createCGImage(src, cg::Rect::infinite()), nullptr);
  EXPECT_EQ(ctx->createCGImage(src, cg::Rect::null()), nullptr);
}

// Strips hold exactly the rows render() writes, each handed over once, whatever the strips'
// height against the tiles' (one row, uneven, the whole height), also where a box blur ends
// the render and hands its rows over as it makes them.
TEST(ContextTest, StripsHoldTheRowsOfTheWholeRender) {
  const struct {
    int w, h;
    std::size_t rows;
    int tileSize;
    bool boxBlurLast;
  } cases[] = {{61, 47, 7, 16, false},  {61, 47, 1, 16, false},   {61, 47, 47, 16, false},
               {61, 47, 100, 16, false}, {300, 201, 64, 0, false}, {300, 201, 10, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in strips of " << c.rows
                                    << (c.boxBlurLast ? " after a box blur" : ""));
    const Image src = patternImage(c.w, c.h);
    const Image g = c.boxBlurLast ? src.clampedToExtent()
                                        .applyingFilter("CIGaussianBlur", {{"inputRadius", 30.0}})
                                  : sampleGraph(src, 6);
    const auto ctx = Context::make({.tileSize = c.tileSize});
    const cg::Rect r(0, 0, c.w, c.h);
    const std::size_t rowBytes = static_cast<std::size_t>(c.w) * 4;
    std::vector<std::uint8_t> whole(rowBytes * c.h), strips(whole.size(), 0);
    ctx->render(g, whole.data(), rowBytes, r, Format::RGBA8, cg::ColorSpace::sRGB());
    // Rounds up: 47 rows in strips of 7 make 53 / 7 = 7 strips, the last with 5 rows, and strips
    // of 100 make one strip of 47.
    const std::size_t count = (static_cast<std::size_t>(c.h) + c.rows - 1) / c.rows;
    // The sink runs in parallel, so each strip's count is atomic. It catches a strip handed over
    // twice, which identical bytes would hide.
    std::vector<std::atomic<int>> handed(count);
    ctx->renderStrips(g, r, Format::RGBA8, cg::ColorSpace::sRGB(), c.rows,
                      [&](std::size_t k, const cg::Image& strip) {
                        // Checked first because k indexes the counters and sets where the rows are
                        // written. A failed ASSERT leaves only this lambda, not the test.
                        ASSERT_LT(k, count);
                        ++handed[k];
                        ASSERT_EQ(strip.width(), static_cast<std::size_t>(c.w));
                        ASSERT_EQ(strip.height(),
                                  std::min<std::size_t>(c.h, (k + 1) * c.rows) - k * c.rows);
                        // The rows are copied out because the strip is freed after the call. Strip
                        // k fills its own rows from k * c.rows on, so parallel calls never write
                        // the same bytes.
                        for (std::size_t y = 0; y < strip.height(); ++y)
                          std::memcpy(strips.data() + (k * c.rows + y) * rowBytes, strip.row(y),
                                      rowBytes);
                      });
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(handed[k].load(), 1) << "strip " << k;
    EXPECT_TRUE(whole == strips);
  }
  EXPECT_THROW(Context::make()->renderStrips(patternImage(4, 4), cg::Rect(0, 0, 4, 4),
                                             Format::RGBA8, nullptr, 0,
                                             [](std::size_t, const cg::Image&) {}),
               RenderError);
}

TEST(ContextTest, AFourTwoZeroBufferHoldsItsBgraRenderConverted) {
  // Tiles that split the picture unevenly, and odd sizes, whose last chroma samples cover one
  // column or row: every plane matches converting the whole BGRA render at once.
  const struct {
    int w, h, tile;
  } cases[] = {{61, 47, 16}, {130, 96, 23}, {2, 2, 128}, {37, 5, 7}, {1, 1, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in tiles of " << c.tile);
    const Image g =
        sampleGraph(patternImage(c.w, c.h), 6.0).settingAlphaOne(cg::Rect(0, 0, c.w, c.h));
    const cg::Rect r(0, 0, c.w, c.h);
    auto ctx = Context::make({.tileSize = c.tile});
    // Both buffers are made without naming a colour space, and both renders below leave it to the
    // buffer.
    auto bgra = cg::PixelBuffer::make(c.w, c.h, cg::PixelBuffer::Format::BGRA32);
    auto planar = cg::PixelBuffer::make(c.w, c.h, cg::PixelBuffer::Format::YCbCr420Planar);
    ASSERT_TRUE(bgra && planar);
    ctx->render(g, *bgra, r);
    ctx->render(g, *planar, r);
    // Chroma has half the size, rounded up: 61 by 47 gives 31 by 24, and a 1 by 1 picture still
    // has one sample.
    const int cw = (c.w + 1) / 2, ch = (c.h + 1) / 2;
    std::vector<std::uint8_t> y(std::size_t(c.w) * c.h), u(std::size_t(cw) * ch), v(u.size());
    cg::bgraToYuv420(bgra->baseAddress(), std::ptrdiff_t(bgra->bytesPerRow()), c.w, c.h,
                     {y.data(), c.w, u.data(), cw, v.data(), cw});
    const std::vector<std::uint8_t>* expected[] = {&y, &u, &v};
    for (std::size_t p = 0; p < 3; ++p) {
      const std::size_t pw = planar->widthOfPlane(p), ph = planar->heightOfPlane(p);
      ASSERT_EQ(pw * ph, expected[p]->size());
      // Compares only the pw bytes that hold samples in each row. The buffer's rows may be longer
      // than that, while the expected planes are packed tightly.
      for (std::size_t row = 0; row < ph; ++row)
        ASSERT_EQ(0,
                  std::memcmp(planar->baseAddressOfPlane(p) + row * planar->bytesPerRowOfPlane(p),
                              expected[p]->data() + row * pw, pw))
            << "plane " << p << " row " << row;
    }
  }
}

TEST(ContextTest, FourTwoZeroPlanesRenderAsTheBgraTheyConvertTo) {
  // Odd sizes, as they are and turned (through the transform's samples of the planes' pixels).
  for (const auto& [w, h] : {std::pair{37, 21}, std::pair{64, 8}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    auto planar = cg::PixelBuffer::make(w, h, cg::PixelBuffer::Format::YCbCr420Planar);
    auto bgra = cg::PixelBuffer::make(w, h, cg::PixelBuffer::Format::BGRA32);
    ASSERT_TRUE(planar && bgra);
    // Fills each plane with its own pattern of values from 16 to 235. Plane 1 at x 2, y 3 gets 16
    // + (74 + 33 + 60) % 220 = 183.
    for (std::size_t p = 0; p < 3; ++p)
      for (std::size_t y = 0; y < planar->heightOfPlane(p); ++y)
        for (std::size_t x = 0; x < planar->widthOfPlane(p); ++x)
          planar->baseAddressOfPlane(p)[y * planar->bytesPerRowOfPlane(p) + x] =
              std::uint8_t(16 + (x * 37 + y * 11 + p * 60) % 220);
    for (int y = 0; y < h; ++y) {
      // Two picture rows share one chroma row. With 21 rows, row 20 reads chroma row 10, the last
      // of 11.
      const auto row = [&](std::size_t p) {
        return planar->baseAddressOfPlane(p) +
               std::size_t(p == 0 ? y : y / 2) * planar->bytesPerRowOfPlane(p);
      };
      cg::yuv420RowToBgra(row(0), row(1), row(2), 0, w,
                          bgra->baseAddress() + std::size_t(y) * bgra->bytesPerRow());
    }
    const Image fromPlanes = Image::fromPixelBuffer(*planar);
    const Image fromBytes = Image::fromCGImage(bgra->shareImage());
    const auto turn = cg::AffineTransform::rotation(0.4).translatedBy(5, -3);
    // Reaches 4 pixels past the picture at each side and 6 above and below, so the edges and the
    // empty surroundings must match as well.
    const cg::Rect r(-4, -6, w + 8, h + 12);
    EXPECT_EQ(renderFloats(fromPlanes, r), renderFloats(fromBytes, r));
    EXPECT_EQ(renderFloats(fromPlanes.transformed(turn), r),
              renderFloats(fromBytes.transformed(turn), r));
  }
}

TEST(ContextTest, DisplayP3SourcesConvertIntoTheWorkingSpace) {
  // Pure P3 red is outside sRGB: red above 1, green and blue below 0 in linear sRGB.
  std::vector<std::uint8_t> px{255, 0, 0, 255};
  const Image p3 = Image::fromBitmapData(px, 4, {1, 1}, Format::RGBA8, cg::ColorSpace::displayP3());
  const auto v = renderFloats(p3, cg::Rect(0, 0, 1, 1));
  EXPECT_NEAR(v[0], 1.2249, 1e-3);
  EXPECT_NEAR(v[1], -0.0421, 1e-3);
  // And back out as P3 it is the same byte.
  std::uint8_t out[4];
  // The values outside 0..1 must survive until here. Clipped to sRGB's own red they would come
  // back as roughly 234, 51, 35 in P3 bytes instead of 255 and nearly 0.
  Context::make()->render(p3, out, 4, cg::Rect(0, 0, 1, 1), Format::RGBA8,
                          cg::ColorSpace::displayP3());
  EXPECT_EQ(out[0], 255);
  EXPECT_LE(out[1], 1);
}

}  // namespace
}  // namespace ci
