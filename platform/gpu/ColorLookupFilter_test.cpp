/*
 * Checks the colour look-up filter against a plain scalar look-up, then covers the device, context
 * and command buffer it is rendered with. The helpers build table pictures as bytes. bentTable
 * also keeps the same entries as floats, so the filter reads the picture while referenceLookup
 * reads the floats. expectPlainLookUp joins the two: it renders the filter's output over several
 * regions and compares it pixel by pixel, mostly in sRGB-encoded values because the table is
 * indexed by those. Random inputs come from generators with fixed seeds, so a failure repeats on
 * the next run.
 */
#include "platform/gpu/ColorLookupFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/coreimage/TestSupport.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/GPUError.h"
#include "platform/graphics/PixelBuffer.h"

namespace gpu {
namespace {

// A look-up picture of N steps in the square tiled layout; f maps a colour (0…1) to another.
template <class F>
cg::ImageRef tablePicture(int n, int side, F f) {
  // side must be a multiple of n, and n at least 2, or the tiles do not fit and the divisions by n
  // - 1 below fail.
  auto data = std::make_shared<std::vector<std::uint8_t>>(std::size_t(side) * side * 4);
  const int perRow = side / n;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The tile's place gives the blue step, the place inside the tile gives red and green. With
      // n = 64 and side = 512 there are 8 tiles a row, so pixel (130, 70) lies in tile 1 · 8 + 2 =
      // 10 and stands for red 2/63, green 6/63, blue 10/63.
      const int b = (y / n) * perRow + x / n;
      const auto c = f(std::array<double, 3>{double(x % n) / (n - 1), double(y % n) / (n - 1),
                                             double(b) / (n - 1)});
      std::uint8_t* p = &(*data)[(std::size_t(y) * side + x) * 4];
      // Rounding to a byte moves an entry by up to half a level: step 10 of 64 is 10/63 · 255 =
      // 40.48 and is stored as 40. Even the identity table is therefore not exact. f must stay
      // within 0…1 for the value to fit.
      for (int i = 0; i < 3; ++i) p[i] = std::uint8_t(std::lround(c[i] * 255));
      p[3] = 255;
    }
  return cg::Image::make(side, side, side * 4, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(),
                         data);
}

// Single-precision sRGB encoding for the tests that allow a wide tolerance; the reference look-up
// uses the double-precision pair further down.
float encode(float v) {
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
}

// Five by four opaque pixels, red 0.05 to 0.77 and green 0.1 to 0.7, so no channel reaches the
// filter's clamp and a change in any of them shows.
ci::Image photo() {
  return ci::test::floatImage(5, 4, [](int x, int y) {
    return std::array<float, 4>{0.05f + 0.18f * x, 0.1f + 0.2f * y, 0.3f, 1};
  });
}

TEST(ColorLookupFilter, LayoutFollowsTheTableSize) {
  struct Case {
    int w, h, n;
  };
  // The last two: a side squared overflows int.
  const Case cases[] = {{512, 512, 64}, {64, 64, 16},   {4096, 64, 64}, {64, 4096, 64},
                        {8, 8, 4},      {500, 500, 0},  {512, 256, 0},  {0, 0, 0},
                        {1, 1, 0},      {16, 65474, 0}, {65474, 16, 0}};
  // 64 × 64 gives 16 because 64² = 4096 = 16³. 500 × 500 fails because 250000 lies just below 63³
  // = 250047, and 1 × 1 because a cube needs at least two steps to interpolate between.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(ColorLookupFilter::dimensionForTableSize(c.w, c.h), c.n);
  }
}

// Both tables are linear in each channel, so trilinear interpolation adds no error of its own and
// what remains is mainly the byte rounding of the entries.
TEST(ColorLookupFilter, IdentityTableKeepsColoursAndInvertingTableInvertsThem) {
  const auto context = Context::make(Device::systemDefault());
  const cg::Rect r{{0, 0}, {5, 4}};
  for (bool invert : {false, true}) {
    SCOPED_TRACE(invert);
    ColorLookupFilter f;
    f.inputImage = Image::fromCIImage(photo()).unpremultiplyingAlpha();
    // The colour arrives by value, so the inversion changes a copy and returns it.
    f.inputColorLookupTable = Image::fromCGImage(tablePicture(64, 512, [invert](auto c) {
                                if (invert)
                                  for (double& v : c) v = 1 - v;
                                return c;
                              })).unpremultiplyingAlpha();
    auto out = f.outputImage();
    ASSERT_TRUE(out);
    const auto got =
        ci::test::renderFloats(context->makeCIImage(*out), r, {.workingFormat = ci::Format::RGBAf});
    // The source is rendered the same way as the result, so pixel i of one belongs to pixel i of
    // the other.
    const auto src = ci::test::renderFloats(photo(), r);
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (i % 4 == 3) {
        // Alpha bypasses the table, so it is compared exactly rather than within a tolerance.
        EXPECT_EQ(got[i], 1.0f);
        continue;
      }
      // Compare in sRGB-encoded values, where the table works; half a step of 8 bits.
      const float expected = invert ? 1 - encode(src[i]) : encode(src[i]);
      EXPECT_NEAR(encode(got[i]), expected, 2.5f / 255) << i;
    }
  }
}

// The look-up done plainly, one pixel at a time, in double-precision sRGB: the table as floats
// (red fastest, then green, then blue), a premultiplied pixel in, a premultiplied pixel out.
double encodeExact(double v) {
  // Negative input takes the linear branch, so pow never sees a negative base.
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
double decodeExact(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The comparison is written so that NaN fails it; std::min or std::clamp alone would not promise 0
// for NaN.
float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN to 0

// Expects n of at least 2 and n³ entries. It shares no code with the filter, so the two can only
// agree by computing the same thing.
std::array<float, 4> referenceLookup(const std::vector<std::array<float, 3>>& cube, int n,
                                     const std::array<float, 4>& px, float intensity) {
  const float a = px[3];
  // Written as a negation so that NaN alpha is caught along with zero and negative alpha; all
  // three give a clear pixel.
  if (!(a > 0)) return {0, 0, 0, 0};
  // Kept in float on purpose: for alpha 1e-40 the reciprocal overflows to infinity here, as it
  // does in the filter, and the clamp turns a positive colour into 1. In double it would stay
  // finite and give another colour.
  const float inv = 1.0f / a;
  double e[3], f[3];
  int i[3];
  for (int c = 0; c < 3; ++c) {
    e[c] = encodeExact(clamp01(px[c] * inv));
    const double p = e[c] * (n - 1);
    // The cell starts at n - 2 at the latest, so its upper corner stays in the table. With n = 64,
    // an encoded value of 1 gives p = 63, cell 62 and fraction 1, which picks entry 63 exactly.
    i[c] = std::min(int(p), n - 2);
    f[c] = p - i[c];
  }
  // r, g and b are 0 or 1 and choose a corner of the cell; c is the channel to read there.
  auto at = [&](int r, int g, int b, int c) {
    return double(cube[(std::size_t(i[2] + b) * n + i[1] + g) * n + i[0] + r][c]);
  };
  std::array<float, 4> out{0, 0, 0, a};
  for (int c = 0; c < 3; ++c) {
    double v[2];
    for (int b = 0; b < 2; ++b) {
      // Mixes along red, then green, then blue. The filter goes green, blue, red; the result is
      // the same but for rounding.
      const double g0 = at(0, 0, b, c) + (at(1, 0, b, c) - at(0, 0, b, c)) * f[0];
      const double g1 = at(0, 1, b, c) + (at(1, 1, b, c) - at(0, 1, b, c)) * f[0];
      v[b] = g0 + (g1 - g0) * f[1];
    }
    const double looked = v[0] + (v[1] - v[0]) * f[2];
    // Intensity blends encoded values, not linear ones: 0 returns the clamped input and 1 the
    // table's colour.
    const double mixed = std::clamp(e[c] + (looked - e[c]) * intensity, 0.0, 1.0);
    out[c] = float(decodeExact(mixed) * a);
  }
  return out;
}

// A colour map that mixes channels and bends them, for tables that are not near the identity.
std::array<double, 3> bent(std::array<double, 3> c) {
  // For inputs in 0…1 the channels stay within 0.1…0.9, 0…1 and 0.1…1, so their bytes cannot wrap.
  // Red depends on blue and green on red, which exposes swapped axes that a per-channel table
  // would hide.
  return {0.1 + 0.8 * c[0] * c[0] * (0.5 + 0.5 * c[2]), 0.5 + 0.5 * std::sin(3 * c[1] - c[0]),
          1 - std::sqrt(c[2]) * 0.9};
}

// The table picture of `bent` in n steps, and the same values as the reference reads them.
struct BentTable {
  int n;
  cg::ImageRef picture;
  // n³ colours at index (b · n + g) · n + r, the order referenceLookup expects.
  std::vector<std::array<float, 3>> cube;
};

// Takes width and height separately, so the same loop lays out squares and strips: 4 × 2 with n =
// 2 puts both tiles in one row.
BentTable bentTable(int n, int width, int height) {
  const int perRow = width / n;
  auto data = std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 4);
  BentTable table{n, nullptr, std::vector<std::array<float, 3>>(std::size_t(n) * n * n)};
  for (int b = 0; b < n; ++b)
    for (int g = 0; g < n; ++g)
      for (int r = 0; r < n; ++r) {
        const auto c = bent({double(r) / (n - 1), double(g) / (n - 1), double(b) / (n - 1)});
        // The inverse of the mapping in tablePicture: blue step 10 in a 512-wide table of 64 steps
        // goes to tile column 2, row 1, so its corner is pixel (128, 64).
        const int x = (b % perRow) * n + r, y = (b / perRow) * n + g;
        std::uint8_t* p = &(*data)[(std::size_t(y) * width + x) * 4];
        for (int i = 0; i < 3; ++i) {
          p[i] = std::uint8_t(std::lround(c[i] * 255));
          // Keeps the rounded byte, not c itself, so that the reference interpolates the very
          // values the picture holds. An entry of 0.5 becomes 128/255, about 0.502, on both sides.
          table.cube[(std::size_t(b) * n + g) * n + r][i] = p[i] / 255.0f;
        }
        p[3] = 255;
      }
  table.picture = cg::Image::make(width, height, width * 4, cg::PixelFormat::rgba8(),
                                  cg::ColorSpace::sRGB(), data);
  return table;
}

// Renders the look-up of `input` in several regions and tilings and compares each pixel with
// the reference look-up of pixels[y * w + x] (premultiplied working values).
void expectPlainLookUp(const ci::Image& input, const std::vector<std::array<float, 4>>& pixels,
                       int w, int h, const BentTable& table, float intensity) {
  // The regions below need w of at least 16 and h of at least 3, and pixels must hold w · h
  // entries.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const auto context = Context::make(Device::systemDefault());
  ColorLookupFilter f;
  f.inputImage = Image::fromCIImage(input).unpremultiplyingAlpha();
  f.inputColorLookupTable = Image::fromCGImage(table.picture).unpremultiplyingAlpha();
  f.intensity = intensity;
  const auto out = f.outputImage();
  ASSERT_TRUE(out);
  const ci::Image looked = context->makeCIImage(*out);
  // Whole image in tiles of 16 and 20, the last column, the top row, an odd inner rect.
  struct Region {
    int x, y, w, h, tile;
  };
  // The filter works in blocks of eight and pads what is left of a row, so the widths are chosen
  // to hit both: the inner region's 13 pixels are one block and five over, and the one-pixel
  // column is all remainder.
  for (const Region& rg : {Region{0, 0, w, h, 16}, Region{0, 0, w, h, 20},
                           Region{w - 1, 0, 1, h, 16}, Region{0, h - 1, w, 1, 16},
                           Region{3, 1, 13, h - 2, 256}}) {
    SCOPED_TRACE(::testing::Message()
                 << "n " << table.n << " intensity " << intensity << " region " << rg.x << ","
                 << rg.y << " " << rg.w << "x" << rg.h << " tile " << rg.tile);
    const auto got = ci::test::renderFloats(
        looked, {{double(rg.x), double(rg.y)}, {double(rg.w), double(rg.h)}},
        {.workingFormat = ci::Format::RGBAf, .tileSize = rg.tile});
    for (int y = 0; y < rg.h; ++y)
      for (int x = 0; x < rg.w; ++x) {
        // pixels covers the whole image, so the region's origin is added back; got starts at the
        // region's own corner.
        const auto& src = pixels[std::size_t(rg.y + y) * w + rg.x + x];
        const auto expected = referenceLookup(table.cube, table.n, src, intensity);
        const auto g = ci::test::px(got, rg.w, x, y);
        SCOPED_TRACE(::testing::Message() << "pixel " << rg.x + x << "," << rg.y + y);
        // Alpha must come through bit for bit, or be 0 where the reference cleared the pixel.
        EXPECT_EQ(g[3], expected[3]);
        for (int c = 0; c < 3; ++c) {
          const float a = expected[3];
          // Dividing by alpha recovers the straight colour, which is meaningful only for a finite
          // alpha that is not vanishingly small. At 1e-30 or less, zero included, the
          // premultiplied values are compared directly; at infinite alpha, where 0 · infinity is
          // NaN, only alpha is checked.
          if (a > 1e-30f && a < kInf) {
            // In encoded values, where the table works: float32 polynomial transfer curves,
            // well under a tenth of an 8-bit step.
            EXPECT_NEAR(encodeExact(g[c] / a), encodeExact(expected[c] / a), 2e-4) << c;
          } else if (a < kInf) {
            EXPECT_NEAR(g[c], expected[c], 1e-6f) << c;
          }
        }
      }
  }
}

TEST(ColorLookupFilter, MatchesAPlainLookUpOnAwkwardPixelsSizesAndTiles) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Unpremultiplied edge colours and alphas, then random ones, on a 29 × 7 image.
  const std::vector<std::array<float, 4>> edges = {{0, 0, 0, 1},
                                                   {1, 1, 1, 1},
                                                   {1, 0, 1, 1},
                                                   {0.5f, 0.5f, 0.5f, 0},
                                                   {0.3f, 0.6f, 0.9f, 1e-7f},
                                                   {0.3f, 0.6f, 0.9f, 1e-30f},
                                                   {0.2f, 0.4f, 0.6f, 1e-40f},
                                                   {-0.5f, 2, 40, 1},
                                                   {kNaN, 0.5f, kNaN, 1},
                                                   {0.5f, 0.5f, 0.5f, kNaN},
                                                   {kInf, -kInf, 0.5f, 1},
                                                   {0.5f, 0.5f, 0.5f, -1},
                                                   {0.5f, 0.2f, 0.1f, kInf},
                                                   {0.0031308f, 0.04045f, 0.0031f, 0.5f},
                                                   {1.0f / 63, 62.0f / 63, 0.999999f, 0.75f}};
  // A row of 29 is three blocks of eight and five over. The 15 edge pixels fill the start of the
  // first row, so they share blocks with one another and a special case must not spill into its
  // neighbours.
  const int w = 29, h = 7;
  std::mt19937 rng(7);
  // The wide range goes below 0 and above 1, so ordinary random pixels exercise the clamp too.
  std::uniform_real_distribution<float> unit(0, 1), wide(-0.2f, 1.3f);
  std::vector<std::array<float, 4>> pixels(std::size_t(w) * h);
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    // Past the edge cases, each fifth pixel gets a random alpha and the rest are opaque. Any eight
    // pixels in a row then include one of those, so the blocks go through the path that handles
    // alpha per pixel.
    std::array<float, 4> c = k < edges.size() ? edges[k]
                             : k % 5 == 0
                                 ? std::array<float, 4>{wide(rng), wide(rng), wide(rng), unit(rng)}
                                 : std::array<float, 4>{unit(rng), unit(rng), unit(rng), 1};
    // Colours above are straight while working pixels are premultiplied. A NaN alpha turns the
    // whole pixel into NaN here, which must still come out clear.
    for (int i = 0; i < 3; ++i) c[i] *= c[3];  // premultiplied
    pixels[k] = c;
  }
  const ci::Image input =
      ci::test::floatImage(w, h, [&](int x, int y) { return pixels[std::size_t(y) * w + x]; });
  // The three tables cover both square sizes and a strip. With n = 2 there is a single cell, so
  // the cell index must always be held at 0.
  for (const BentTable& table : {bentTable(64, 512, 512), bentTable(16, 64, 64), bentTable(2, 4, 2)})
    for (float intensity : {1.0f, 0.8f, 0.37f, 0.0f})
      expectPlainLookUp(input, pixels, w, h, table, intensity);
}

// 8-bit sRGB pictures are read straight from their bytes: the result is the look-up of the
// working values they decode to, opaque or not, premultiplied or not, in any byte order.
TEST(ColorLookupFilter, MatchesAPlainLookUpOnStored8BitPictures) {
  const int w = 29, h = 6;
  const BentTable table = bentTable(64, 512, 512);
  struct Layout {
    const char* name;
    cg::PixelFormat format;
    bool translucent;  // some pixels below full alpha
  };
  const Layout layouts[] = {
      {"BGRA premultiplied, opaque", cg::PixelFormat::bgra8(), false},
      {"BGRA premultiplied, translucent", cg::PixelFormat::bgra8(), true},
      {"RGBA straight alpha", cg::PixelFormat::rgba8(cg::AlphaInfo::Last), true},
      {"RGB, alpha skipped", cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast), false},
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  // The reference reads the picture's working values.
  const auto expectPlainLookUpOfItsValues = [&](const ci::Image& input) {
    // Renders the picture without the filter, so the reference starts from the values the ordinary
    // decoding gives, while the filter may read the bytes directly.
    const auto decoded = ci::test::renderFloats(input, {{0, 0}, {double(w), double(h)}},
                                                {.workingFormat = ci::Format::RGBAf});
    std::vector<std::array<float, 4>> pixels(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels[std::size_t(y) * w + x] = ci::test::px(decoded, w, x, y);
    for (float intensity : {1.0f, 0.37f}) expectPlainLookUp(input, pixels, w, h, table, intensity);
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h * 4);
    const cg::PixelLayout stored = *cg::PixelLayout::of(layout.format, 3);
    // The first 16 pixels stay opaque and the first translucent one is pixel 21. When the first 24
    // pixels go as one chunk, two blocks are read from bytes before the third, if premultiplied,
    // sends the whole chunk through decoded values, which must replace the earlier work.
    for (std::size_t k = 0; k < std::size_t(w) * h; ++k) {
      std::uint8_t* p = &(*bytes)[k * 4];
      // Whole blocks of eight opaque pixels, and pixels below full alpha scattered elsewhere.
      const int a = layout.translucent && k >= 16 && k % 7 == 0 ? byte(rng) : 255;
      // Scaling by alpha keeps a premultiplied colour byte at or below its alpha, as the format
      // requires: 200 at alpha 128 is stored as 100. The layout's indices put each channel in its
      // place for either byte order.
      for (int c = 0; c < 3; ++c)
        p[stored.color[c]] = std::uint8_t(stored.premultiplied ? byte(rng) * a / 255 : byte(rng));
      // A negative index means the layout has no alpha. The fourth byte then stays 0, so code that
      // took it for alpha would give clear pixels and fail.
      if (stored.alpha >= 0) p[stored.alpha] = std::uint8_t(a);
    }
    const auto picture = cg::Image::make(w, h, w * 4, layout.format, cg::ColorSpace::sRGB(), bytes);
    expectPlainLookUpOfItsValues(ci::Image::fromCGImage(picture));
  }
  // 4:2:0 planes, read as the bytes they convert to.
  SCOPED_TRACE("4:2:0 planes");
  auto planar = cg::PixelBuffer::make(w, h, cg::PixelBuffer::Format::YCbCr420Planar);
  ASSERT_TRUE(planar);
  // Luma runs over 16…235 and the other two planes over 16…240, the nominal video range for 8
  // bits. Rows are stepped by bytesPerRowOfPlane because a plane's row can be longer than its
  // width.
  for (std::size_t p = 0; p < 3; ++p)
    for (std::size_t y = 0; y < planar->heightOfPlane(p); ++y)
      for (std::size_t x = 0; x < planar->widthOfPlane(p); ++x)
        planar->baseAddressOfPlane(p)[y * planar->bytesPerRowOfPlane(p) + x] =
            std::uint8_t(p == 0 ? 16 + byte(rng) % 220 : 16 + byte(rng) % 225);
  expectPlainLookUpOfItsValues(ci::Image::fromPixelBuffer(*planar));
}

TEST(ColorLookupFilter, RoundingToBytesIsWithinALevelOfTheReadBack) {
  // 67 pixels are one full chunk of 64 and three over, so both the long path and the padded tail
  // are rounded.
  const int w = 67, h = 9;
  const BentTable table = bentTable(64, 512, 512);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<std::array<float, 4>> values(std::size_t(w) * h);
  for (auto& v : values) v = {unit(rng), unit(rng), unit(rng), 1};
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h * 4);
  for (std::size_t k = 0; k < bytes->size(); ++k)
    (*bytes)[k] = k % 4 == 3 ? 255 : std::uint8_t(rng() % 256);
  const struct {
    const char* name;
    ci::Image input;
  } inputs[] = {
      {"working values",
       ci::test::floatImage(w, h, [&](int x, int y) { return values[y * w + x]; })},
      {"a stored 8-bit picture",
       ci::Image::fromCGImage(
           cg::Image::make(w, h, w * 4, cg::PixelFormat::bgra8(), cg::ColorSpace::sRGB(), bytes))},
  };
  const auto context = Context::make(Device::systemDefault());
  const cg::Rect r(0, 0, w, h);
  // Colours become byte levels with their fraction kept, so distance from a whole level can be
  // measured; alpha stays in 0…1.
  const auto encodedBytes = [&](const ci::Image& image) {
    const auto v = ci::test::renderFloats(image, r, {.workingFormat = ci::Format::RGBAf});
    std::vector<float> out;
    for (std::size_t i = 0; i < v.size(); ++i)
      out.push_back(i % 4 == 3 ? v[i] : encode(v[i]) * 255);
    return out;
  };
  for (const auto& in : inputs) {
    for (float intensity : {1.0f, 0.6f}) {
      SCOPED_TRACE(std::string(in.name) + ", intensity " + std::to_string(intensity));
      ColorLookupFilter f;
      f.inputImage = Image::fromCIImage(in.input).unpremultiplyingAlpha();
      f.inputColorLookupTable = Image::fromCGImage(table.picture).unpremultiplyingAlpha();
      f.intensity = intensity;
      const auto read = context->makeReadBackImage(*f.outputImage(), cg::ColorSpace::sRGB());
      ASSERT_TRUE(read);
      // Must be taken before roundsToBytes is set, since the next outputImage() call uses the
      // flag's new value.
      const auto unrounded = encodedBytes(f.outputImage()->recipe());
      f.roundsToBytes = true;
      const auto want = encodedBytes(*read), got = encodedBytes(f.outputImage()->recipe());
      int apart = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (i % 4 == 3) {
          EXPECT_EQ(got[i], 1.0f) << i;
          continue;
        }
        // A byte's value, the nearest to the look-up's, one level from the read-back's at most.
        EXPECT_NEAR(got[i], std::round(got[i]), 0.01) << i;
        // Rounding to the nearest level moves a value by at most 0.5; the extra 0.02 leaves room
        // for the transfer curves' error.
        EXPECT_LE(std::abs(std::round(got[i]) - unrounded[i]), 0.52f) << i;
        EXPECT_LE(std::abs(std::round(got[i]) - std::round(want[i])), 1.0f) << i;
        apart += std::round(got[i]) != std::round(want[i]);
      }
      // There are 67 · 9 · 4 = 2412 values, so the limit is 24: fewer than that many of the 1809
      // colour values may land on another level than the read-back.
      EXPECT_LT(apart, int(got.size()) / 100);
    }
  }
}

TEST(ColorLookupFilter, NoOutputWithoutInputsOrWithABadTable) {
  // The inputs are added one at a time, so each check has a single reason for the missing output:
  // no image, then no table, then a table of the wrong size.
  ColorLookupFilter f;
  EXPECT_FALSE(f.outputImage());
  f.inputImage = Image::fromCIImage(photo());
  EXPECT_FALSE(f.outputImage());
  // 30 · 30 = 900 is not a cube, the nearest being 10³ = 1000, so no step count fits.
  auto data = std::make_shared<std::vector<std::uint8_t>>(30 * 30 * 4, 255);
  f.inputColorLookupTable = Image::fromCGImage(
      cg::Image::make(30, 30, 120, cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB(), data));
  EXPECT_FALSE(f.outputImage());
}

TEST(GPUContext, FailsWithoutADeviceAndRendersIntoAPixelBuffer) {
  EXPECT_THROW(Context::make(nullptr), GPUError);
  const auto context = Context::make(Device::systemDefault());
  auto buffer = cg::PixelBuffer::make(5, 4, cg::PixelBuffer::Format::BGRA32);
  ASSERT_TRUE(buffer);
  const Image image = Image::fromCIImage(photo());
  auto task = context->startTask(image, *buffer, false, AlphaType::nonPremultiplied);
  // The buffer's bytes and the task's status are settled only once the task has completed, so this
  // wait comes before the checks.
  task->waitUntilCompleted();
  EXPECT_EQ(task->status(), CommandBuffer::Status::completed);
  EXPECT_FALSE(task->error());
  // Top-left pixel is photo pixel (0, 3): sRGB of (0.05, 0.7, 0.3) as B, G, R, A.
  const std::uint8_t* p = buffer->baseAddress();
  // The expected bytes are 63 for red, 218 for green and 149 for blue; one level of slack allows
  // for rounding in the render.
  EXPECT_NEAR(p[2], std::lround(encode(0.05f) * 255), 1);
  EXPECT_NEAR(p[1], std::lround(encode(0.7f) * 255), 1);
  EXPECT_NEAR(p[0], std::lround(encode(0.3f) * 255), 1);
  EXPECT_EQ(p[3], 255);
  // The buffer is one column narrower than the image, and the mismatch must throw rather than crop
  // or scale.
  auto wrong = cg::PixelBuffer::make(4, 4, cg::PixelBuffer::Format::BGRA32);
  EXPECT_THROW(context->startTask(image, *wrong, false, AlphaType::nonPremultiplied), GPUError);
  EXPECT_THROW(context->makeCIImage(Image::fromCIImage(ci::Image::constantColor({1, 0, 0, 1}))),
               GPUError);
}

TEST(Device, DefaultDeviceSupportsTheLargeTextureFamily) {
  auto device = Device::systemDefault();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->supportsFamily(GPUFamily::apple3));
  // The queue is a temporary, so the buffer has to stay usable after this handle to its queue is
  // gone.
  auto buffer = device->makeCommandQueue()->makeCommandBuffer();
  EXPECT_EQ(buffer->status(), CommandBuffer::Status::notEnqueued);
  buffer->commit();
  buffer->waitUntilCompleted();
  EXPECT_EQ(buffer->status(), CommandBuffer::Status::completed);
  const auto lib = defaultLibraryData();
  // Stops the test here on null, because the next line dereferences it.
  ASSERT_TRUE(lib);
  EXPECT_GT(lib->size(), 10u);
}

}  // namespace
}  // namespace gpu
