/*
 * Checks image recipes by rendering them to float pixels and comparing extents and values.
 * Rendered arrays hold four floats a pixel with row 0 at the bottom of the requested rect, so an
 * index is relative to that rect's corner and not to the image. The early tests use small pictures
 * with results that can be worked out by hand. The two long ones compare whole renders byte for
 * byte against a reference, one computed with sampleBuf and one rendered from an equivalent
 * bitmap, with small tiles so that tile borders are crossed.
 */
#include "platform/coreimage/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/coreimage/Errors.h"
#include "platform/coreimage/Node.h"
#include "platform/coreimage/TestSupport.h"
#include "platform/coreimage/Value.h"

namespace ci {
namespace {

using test::patternImage;
using test::px;
using test::renderFloats;

TEST(ImageTest, EmptyImageHasNullExtentAndRendersClear) {
  Image e = Image::empty();
  EXPECT_TRUE(e.extent().isNull());
  EXPECT_TRUE(e.isEmpty());
  // Rendering a rect with no image beneath it still returns a full array, all zeros.
  auto v = renderFloats(e, cg::Rect(0, 0, 2, 2));
  for (float f : v) EXPECT_EQ(f, 0.0f);
}

TEST(ImageTest, ExtentsOfOperations) {
  const Image img = patternImage(8, 6);
  struct Case {
    const char* name;
    Image image;
    cg::Rect extent;
  };
  // Extents are compared without rendering. The composite is the union of both pictures, 0 to 8
  // and 10 to 18, gap included. Orientation 6 swaps 8 × 6 to 6 × 8, and settingAlphaOne takes its
  // rect as the extent even past the picture.
  const Case cases[] = {
      {"source", img, cg::Rect(0, 0, 8, 6)},
      {"crop inside", img.cropped(cg::Rect(2, 1, 3, 2)), cg::Rect(2, 1, 3, 2)},
      {"crop outside", img.cropped(cg::Rect(20, 20, 3, 2)), cg::Rect::null()},
      {"translate", img.transformed(cg::AffineTransform::translation(5, -2)),
       cg::Rect(5, -2, 8, 6)},
      {"scale", img.transformed(cg::AffineTransform::scale(0.5, 2)), cg::Rect(0, 0, 4, 12)},
      {"clamp", img.clampedToExtent(), cg::Rect::infinite()},
      {"clamp then crop", img.clampedToExtent().cropped(cg::Rect(-3, -3, 4, 4)),
       cg::Rect(-3, -3, 4, 4)},
      {"constant", Image::constantColor(Color::white()), cg::Rect::infinite()},
      {"constant cropped", Image::constantColor(Color::white()).cropped(cg::Rect(0, 0, 3, 3)),
       cg::Rect(0, 0, 3, 3)},
      {"composite", img.composited(img.transformed(cg::AffineTransform::translation(10, 0))),
       cg::Rect(0, 0, 18, 6)},
      {"oriented 6", img.oriented(6), cg::Rect(0, 0, 6, 8)},
      {"oriented 3", img.oriented(3), cg::Rect(0, 0, 8, 6)},
      {"alpha one", img.settingAlphaOne(cg::Rect(0, 0, 10, 10)), cg::Rect(0, 0, 10, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.image.extent(), c.extent);
  }
}

TEST(ImageTest, TranslateThenBackGivesTheInput) {
  const Image img = patternImage(7, 5);
  const Image moved = img.transformed(cg::AffineTransform::translation(3, 4))
                          .transformed(cg::AffineTransform::translation(-3, -4));
  // Equality is exact, so two whole-pixel moves must not resample. The rect reaches one pixel past
  // the 7 × 5 picture on each side, which also checks that the surroundings stay clear.
  EXPECT_EQ(renderFloats(moved, cg::Rect(-1, -1, 9, 7)), renderFloats(img, cg::Rect(-1, -1, 9, 7)));
}

TEST(ImageTest, CropKeepsPixelsInsideAndClearsOutside) {
  const Image img = patternImage(8, 6);
  const auto full = renderFloats(img, cg::Rect(0, 0, 8, 6));
  const auto crop = renderFloats(img.cropped(cg::Rect(2, 1, 3, 2)), cg::Rect(0, 0, 8, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // The crop covers x 2 to 4 and y 1 to 2. Both renders use the same full rect, so the same
      // indices name the same point in each.
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(px(crop, 8, x, y), (inside ? px(full, 8, x, y) : std::array<float, 4>{}))
          << x << "," << y;
    }
}

TEST(ImageTest, ClampRepeatsEdgePixels) {
  const Image img = patternImage(4, 3);
  const auto full = renderFloats(img, cg::Rect(0, 0, 4, 3));
  // The rect starts at (−2, −2), so index (i, j) is the point (i − 2, j − 2).
  const auto c = renderFloats(img.clampedToExtent(), cg::Rect(-2, -2, 8, 7));
  EXPECT_EQ(px(c, 8, 0, 0), px(full, 4, 0, 0));
  // Index (7, 6) is the point (5, 4), which clamps to the top-right pixel (3, 2).
  EXPECT_EQ(px(c, 8, 7, 6), px(full, 4, 3, 2));
  // Index (3, 0) is the point (1, −2): only y is outside, so x stays 1 and y clamps to 0.
  EXPECT_EQ(px(c, 8, 3, 0), px(full, 4, 1, 0));
}

TEST(ImageTest, OrientationsMoveCornersAsExifSays) {
  // Stored top-left pixel (x 0, y h-1) is the one to follow.
  const int w = 4, h = 3;
  const Image img = patternImage(w, h);
  const auto src = renderFloats(img, cg::Rect(0, 0, w, h));
  const auto topLeft = px(src, w, 0, h - 1);
  struct Case {
    int orientation, x, y;  // where the stored top-left lands, in upright bottom-left coordinates
  };
  // For the 4 × 3 picture, orientation 6 gives a 3 × 4 result with the corner at (2, 3). Width and
  // height have to differ: in a square picture orientations 1 and 5 would put this corner in the
  // same place.
  const Case cases[] = {{1, 0, h - 1}, {2, w - 1, h - 1}, {3, w - 1, 0}, {4, 0, 0},
                        {5, 0, w - 1}, {6, h - 1, w - 1}, {7, h - 1, 0}, {8, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const Image o = img.oriented(c.orientation);
    // Orientations 5 to 8 change the row length, so the rows are indexed with the new width and
    // not with w.
    const int ow = static_cast<int>(o.extent().width());
    const auto v = renderFloats(o, o.extent());
    EXPECT_EQ(px(v, ow, c.x, c.y), topLeft);
  }
}

TEST(ImageTest, PremultiplyPairIsInverse) {
  const Image img = patternImage(5, 4);
  const auto a = renderFloats(img, img.extent());
  // The order matters: unpremultiplying clears the colour of a pixel with zero alpha, so the pair
  // gives back its input only where alpha is positive or the colour is already zero.
  const auto b = renderFloats(img.unpremultiplyingAlpha().premultiplyingAlpha(), img.extent());
  EXPECT_LT(test::maxDiff(a, b), 1e-6f);  // float32 divide then multiply
}

TEST(ImageTest, SettingAlphaOneKeepsColourAndMakesOpaque) {
  const Image img = test::floatImage(1, 1, [](int, int) {
    return std::array<float, 4>{0.2f, 0.1f, 0, 0.5f};
  });
  const auto v = renderFloats(img.settingAlphaOne(cg::Rect(0, 0, 2, 1)), cg::Rect(0, 0, 2, 1));
  EXPECT_EQ(px(v, 2, 0, 0), (std::array<float, 4>{0.2f, 0.1f, 0, 1}));
  // The second pixel lies outside the 1 × 1 source but inside the rect: it reads as clear, then
  // gets alpha one.
  EXPECT_EQ(px(v, 2, 1, 0), (std::array<float, 4>{0, 0, 0, 1}));
}

TEST(ImageTest, BilinearScaleAndNearestSampling) {
  const Image img = test::floatImage(2, 1, [](int x, int) {
    return std::array<float, 4>{float(x), 0, 0, 1};
  });
  const auto lin =
      renderFloats(img.transformed(cg::AffineTransform::scale(2, 1)), cg::Rect(0, 0, 4, 1));
  // Output centres 0.5..3.5 map to input 0.25..1.75: weights between the two pixels.
  EXPECT_FLOAT_EQ(px(lin, 4, 1, 0)[0], 0.25f);
  // Output centre 2.5 maps to input 1.25, three quarters of the way from pixel centre 0.5 to 1.5,
  // and the pixels hold 0 and 1.
  EXPECT_FLOAT_EQ(px(lin, 4, 2, 0)[0], 0.75f);
  const auto near = renderFloats(
      img.samplingNearest().transformed(cg::AffineTransform::scale(2, 1)), cg::Rect(0, 0, 4, 1));
  // Output centre 1.5 maps to input 0.75, inside pixel 0; centre 2.5 maps to 1.25, inside pixel 1.
  // Neither is blended.
  EXPECT_EQ(px(near, 4, 1, 0)[0], 0.0f);
  EXPECT_EQ(px(near, 4, 2, 0)[0], 1.0f);
}

TEST(ImageTest, TransformsSampleAsSampleBufDoesInsideAndAtTheEdges) {
  // Shears, a quarter turn and a scale whose samples fall inside, across and outside the
  // input; their inverses and sample positions are exact in binary, so any tiling gives them.
  const int w = 23, h = 17;
  const Image img = patternImage(w, h);
  const std::vector<float> pixels = renderFloats(img, cg::Rect(0, 0, w, h));
  // Buf takes a mutable pointer, hence the cast. Its stride counts floats, four to a pixel.
  const Buf in{const_cast<float*>(pixels.data()), w * 4, IRect{0, 0, w, h}};
  const cg::AffineTransform transforms[] = {{1, 0.5, 0, 1, 0.375, -2.25},
                                            {1.125, 0.5, 0.25, 1, 3.25, 0.125},
                                            {0, 1, -1, 0, 20.5, 0.25},
                                            {2, 0, 0, 0.5, 0.25, 1.75}};
  // Each of these matrices has determinant 1, so inverting it brings in no rounding. A new entry
  // needs an exactly representable inverse as well, or the bitwise comparison below may fail.
  for (const auto& t : transforms) {
    for (const Image& source : {img, img.samplingNearest()}) {
      const Image moved = source.transformed(t);
      const cg::Rect r = IRect::fromRect(moved.extent()).toRect();
      const int rw = int(r.width()), rh = int(r.height());
      const auto got = renderFloats(moved, r, {.tileSize = 16});
      const cg::AffineTransform inv = t.inverted();
      const Sampling s = source.sampling();
      int differing = 0;
      for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
          // Samples are taken at pixel centres, hence the half, and carried back through the
          // inverse to a position in the input.
          const double cx = r.minX() + x + 0.5, cy = r.minY() + y + 0.5;
          float want[4];
          sampleBuf(in, inv.a * cx + inv.c * cy + inv.tx, inv.b * cx + inv.d * cy + inv.ty, s,
                    want);
          // Compares the 16 bytes of one pixel, so even a last-bit difference counts. Mismatches
          // are summed to report one number instead of a failure per pixel.
          differing += std::memcmp(want, &got[(std::size_t(y) * rw + x) * 4], 16) != 0;
        }
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST(ImageTest, TransformedGreyLevelsAreTheTransformedBitmapOfThem) {
  const int w = 37, h = 29;
  std::vector<std::uint8_t> levels(std::size_t(w) * h), rgba;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Neighbouring levels differ widely, so a sample taken from the wrong pixel shows: the first
    // row starts 0, 97, 194, 35 and the second starts at 18.
    levels[i] = std::uint8_t((i * 97 + i / w * 13) % 256);
    rgba.insert(rgba.end(), {levels[i], levels[i], levels[i], 255});
  }
  const Image grey = Image::fromGreyLevels(levels, w, h);
  // The null colour space reads the bytes unconverted, as grey levels are; a conversion would make
  // the two pictures differ.
  const Image bitmap = Image::fromBitmapData(rgba, std::size_t(w) * 4, {double(w), double(h)},
                                             Format::RGBA8, nullptr);
  const auto turn = [&](double angle, double dx, double dy) {
    return cg::AffineTransform::translation(-w / 2.0, -h / 2.0)
        .concatenating(cg::AffineTransform::rotation(angle))
        .concatenating(cg::AffineTransform::translation(w / 2.0 + dx, h / 2.0 + dy));
  };
  const cg::AffineTransform transforms[] = {turn(0.7, 0.3, -1.6),
                                            turn(2.9, -4.25, 0.5),
                                            turn(-1.3, 0, 0),
                                            {1.5, 0.25, -0.5, 0.75, 2.3, -1.1},
                                            cg::AffineTransform::translation(0.5, 0.25)};
  // As is, moved by whole pixels first (as a picture placed in a frame is), and cropped then
  // moved.
  const std::function<Image(const Image&)> placings[] = {
      [](const Image& i) { return i; },
      [](const Image& i) { return i.transformed(cg::AffineTransform::translation(5, -3)); },
      [](const Image& i) {
        // The width of 20.5 puts the right edge at 23.5, in the middle of a pixel.
        return i.cropped({3, 4, 20.5, 17}).transformed(cg::AffineTransform::translation(-2, 1));
      }};
  // Then as is, at an opacity, and cropped at an opacity (as grain over a frame is).
  const auto opacity = [](const Image& i) {
    // With this vector the output alpha is 0.35 times the input alpha.
    return i.applyingFilter("CIColorMatrix", {{"inputAVector", Vector(0, 0, 0, 0.35)}});
  };
  const std::function<Image(const Image&)> finishings[] = {
      [](const Image& i) { return i; }, opacity,
      [&](const Image& i) {
        // Trims 3 from the left and 2 from each of the other sides of the transformed extent.
        const cg::Rect e = i.extent();
        return opacity(i.cropped({e.minX() + 3, e.minY() + 2, e.width() - 5, e.height() - 4}));
      }};
  // Three placings, three finishings, five transforms and two tile sizes make 90 comparisons.
  // Placing comes before the transform and finishing after it.
  for (const auto& place : placings)
    for (const auto& finish : finishings) {
      for (const auto& t : transforms) {
        const Image a = finish(place(grey).transformed(t));
        const Image b = finish(place(bitmap).transformed(t));
        // The rect below is taken from a alone, so the extents have to agree first.
        ASSERT_EQ(a.extent(), b.extent());
        // Past the picture's edges on every side.
        const cg::Rect r = IRect::fromRect(a.extent()).outset(2, 2).toRect();
        for (int tile : {16, 128}) {
          SCOPED_TRACE(tile);
          const auto got = renderFloats(a, r, {.tileSize = tile});
          const auto want = renderFloats(b, r, {.tileSize = tile});
          // An assertion rather than an expectation, because memcmp reads got.size() floats from
          // both arrays.
          ASSERT_EQ(got.size(), want.size());
          EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
        }
      }
    }
  // A 2 × 3 picture needs six levels and gets five.
  EXPECT_THROW(Image::fromGreyLevels(std::vector<std::uint8_t>(5), 2, 3), RenderError);
  EXPECT_THROW(Image::fromGreyLevels({}, 0, 1), RenderError);
}

TEST(ImageTest, BadBitmapFailsCleanly) {
  // Two rows of 16 bytes need 16 + 8 = 24 bytes, and only 10 are given.
  EXPECT_THROW(Image::fromBitmapData(std::vector<std::uint8_t>(10), 16, {2, 2}, Format::RGBA8,
                                     cg::ColorSpace::sRGB()),
               RenderError);
  // Zero width is refused as a bad size, before the byte count is looked at.
  EXPECT_THROW(Image::fromBitmapData({}, 0, {0, 2}, Format::RGBA8, cg::ColorSpace::sRGB()),
               RenderError);
}

}  // namespace
}  // namespace ci
