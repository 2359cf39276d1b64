// The vectorised point operations and pixel conversions against plain per-pixel references, on
// rows of awkward lengths with transparent, out-of-range and negative values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/PointOps.h"
#include "platform/coreimage/TestSupport.h"

namespace ci {
namespace {

using Px = std::array<float, 4>;
using test::floatImage;
using test::renderFloats;

// These equal kLumaR, kLumaG and kLumaB and sum to 1, so a grey pixel's luma is its own value and
// the saturation formulas leave greys unchanged.
constexpr float kR = 0.2125f, kG = 0.7154f, kB = 0.0721f;
// 1 and 7 are shorter than a block of eight, so forBlocks pads them. 9 leaves one pixel after a
// whole block, and 33 leaves one after two tiles of 16.
const int kWidths[] = {1, 7, 9, 33};
constexpr int kRows = 3;

// Pixel (x, y) of test input `seed`: mostly ordinary premultiplied colour, with transparent,
// clear-but-coloured, faint, negative-alpha and out-of-range pixels mixed in.
Px sample(int x, int y, int seed) {
  // The arithmetic is unsigned so that it wraps by definition. The result depends on x, y and seed
  // alone, which lets the references call sample() again and get exactly the pixels the image was
  // built from.
  std::uint32_t h =
      std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(seed) * 83492791u;
  // Advances h and returns its top 24 bits over 2^24. Those fit a float exactly, so the value lies
  // in [0, 1) with no rounding up to 1.
  auto next = [&h] {
    h = h * 1664525u + 1013904223u;
    return static_cast<float>(h >> 8) / 16777216.0f;
  };
  const float r = next(), g = next(), b = next(), a = next();
  // The kind of pixel moves by one per column and three per row, so three rows of seven already
  // hold all nine residues. Seed 2 is one kind ahead of seed 1 at the same position, so the blend
  // tests pair unlike pixels.
  switch ((x + 3 * y + seed) % 9) {
    case 0:
      return {0, 0, 0, 0};
    // Colour with zero alpha: code that unpremultiplies must take its a > 0 guard here, while
    // formulas on premultiplied values still see the colour.
    case 1:
      return {0.25f, -0.5f, 0.75f, 0};
    // At this alpha unpremultiplying multiplies by about 1000, so an imprecise reciprocal shows up
    // in the result.
    case 2:
      return {r * 1e-3f, g * 1e-3f, b * 1e-3f, 1e-3f};
    case 3:
      return {1.5f * a, -0.3f * a, 0.5f * a, a};
    // Negative alpha separates a guard of a > 0 from one of a != 0: the references treat such a
    // pixel's unpremultiplied colour as 0.
    case 4:
      return {-0.2f, 0.1f, 0.3f, -0.25f};
    case 5:
      return {r, g, b, 1};
    default:
      return {r * a, g * a, b * a, a};
  }
}

Image input(int w, int seed) {
  return floatImage(w, kRows, [=](int x, int y) { return sample(x, y, seed); });
}

using Ref1 = std::function<Px(const Px&)>;
using Ref2 = std::function<Px(const Px&, const Px&)>;

// The tolerance is absolute near zero and relative for large values: 2e-5 for a wanted 0, 8e-5 for
// a wanted 3. A failed assertion leaves this function only, so the caller goes on to its next
// width.
void expectClose(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Where the reference is NaN any result passes; a NaN result against a finite reference still
    // fails.
    if (std::isnan(want[i])) continue;
    ASSERT_NEAR(got[i], want[i], 2e-5f * (1 + std::abs(want[i])))
        << "pixel " << i / 4 << " ch " << i % 4;
  }
}

// Renders the filter over each width with small tiles (rows of 16 and their remainders) and
// compares every pixel with the reference.
void checkUnary(const std::string& name, const std::vector<std::pair<std::string, Value>>& params,
                const Ref1& ref) {
  SCOPED_TRACE(name);
  ContextOptions o;
  o.tileSize = 16;
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    const Image in = input(w, 1);
    const auto got = renderFloats(in.applyingFilter(name, params), cg::Rect(0, 0, w, kRows), o);
    // Filled row by row from y = 0, four channels to a pixel, because expectClose matches the two
    // lists by index.
    std::vector<float> want;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < w; ++x) {
        const Px p = ref(sample(x, y, 1));
        want.insert(want.end(), p.begin(), p.end());
      }
    expectClose(got, want);
  }
}

void checkBinary(const std::string& name, const Ref2& ref) {
  SCOPED_TRACE(name);
  ContextOptions o;
  o.tileSize = 16;
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    // The receiver of applyingFilter is the source and inputBackgroundImage the backdrop. The
    // reference below takes them in the same order, with the same seeds; swapping either pair
    // would break the modes that are not symmetric.
    const Image s = input(w, 1), d = input(w, 2);
    const auto got = renderFloats(s.applyingFilter(name, {{"inputBackgroundImage", d}}),
                                  cg::Rect(0, 0, w, kRows), o);
    std::vector<float> want;
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < w; ++x) {
        const Px p = ref(sample(x, y, 1), sample(x, y, 2));
        want.insert(want.end(), p.begin(), p.end());
      }
    expectClose(got, want);
  }
}

// Runs f on unpremultiplied colour (0 where a ≤ 0) and premultiplies again.
Px unpremultiplied(const Px& s, const std::function<void(float*)>& f) {
  // For a ≤ 0 f still runs, on black, and its result is multiplied by the original alpha. With the
  // colour controls below, black becomes 0.02, so an alpha of -0.25 gives -0.005 rather than 0.
  const float a = s[3];
  const float k = a > 0 ? 1.0f / a : 0.0f;
  float c[3] = {s[0] * k, s[1] * k, s[2] * k};
  f(c);
  return {c[0] * a, c[1] * a, c[2] * a, a};
}

// f receives premultiplied source and backdrop with their alphas and returns the whole composited
// channel, including the parts where only one layer covers. Alpha is the union of both: 0.5 over
// 0.5 gives 0.75.
Px blendRef(const Px& s, const Px& d, const std::function<float(float, float, float, float)>& f) {
  return {f(s[0], s[3], d[0], d[3]), f(s[1], s[3], d[1], d[3]), f(s[2], s[3], d[2], d[3]),
          s[3] + d[3] - s[3] * d[3]};
}

TEST(PointOpsTest, ColourFiltersMatchPlainReferences) {
  checkUnary("CIColorControls",
             {{"inputSaturation", 1.3}, {"inputBrightness", 0.1}, {"inputContrast", 1.2}},
             [](const Px& s) {
               return unpremultiplied(s, [](float* c) {
                 // Luma is taken before the loop overwrites c. Saturation comes first, then
                 // brightness, then contrast about 0.5: a grey of 0.5 goes to 0.6 and then to
                 // 0.62.
                 const float y = kR * c[0] + kG * c[1] + kB * c[2];
                 for (int k = 0; k < 3; ++k)
                   c[k] = ((y + (c[k] - y) * 1.3f + 0.1f) - 0.5f) * 1.2f + 0.5f;
               });
             });
  checkUnary("CIVibrance", {{"inputAmount", 0.6}}, [](const Px& s) {
    return unpremultiplied(s, [](float* c) {
      const float mx = std::max(c[0], std::max(c[1], c[2]));
      const float mn = std::min(c[0], std::min(c[1], c[2]));
      // The boost shrinks as the channels spread: 1.6 for a grey, 1.3 at a spread of 0.5, and 1
      // from a spread of 1 up. Without the clamp, the out-of-range samples with a spread of 1.8
      // would lose saturation.
      const float k = 1.0f + 0.6f * (1.0f - std::clamp(mx - mn, 0.0f, 1.0f));
      const float y = kR * c[0] + kG * c[1] + kB * c[2];
      for (int i = 0; i < 3; ++i) c[i] = y + (c[i] - y) * k;
    });
  });
  checkUnary("CIHighlightShadowAdjust", {{"inputShadowAmount", 0.4}, {"inputHighlightAmount", 0.7}},
             [](const Px& s) {
               return unpremultiplied(s, [](float* c) {
                 const float y = kR * c[0] + kG * c[1] + kB * c[2];
                 // Luma is the divisor below, so zero, negative or NaN luma leaves the colour as
                 // it is.
                 if (!(y > 0)) return;
                 const float t = std::clamp(y, 0.0f, 1.0f), u = 1 - t;
                 // The highlight factor 0.3 is 1 - 0.7, so a highlight amount of 1 changes
                 // nothing. Both terms vanish at t = 0 and t = 1. For y = 0.25 they are about
                 // 0.084 and 0.021, giving y2 = 0.313 and a gain of 1.25.
                 const float y2 = y + 0.4f * 1.5f * t * u * u - 0.3f * 1.5f * t * t * u;
                 const float k = std::max(y2, 0.0f) / y;
                 c[0] *= k, c[1] *= k, c[2] *= k;
               });
             });
  checkUnary("CIColorClamp",
             {{"inputMinComponents", Vector(0.1, 0, 0.2, 0)},
              {"inputMaxComponents", Vector(0.9, 1, 0.6, 0.8)}},
             [](const Px& s) {
               const float lo[4] = {0.1f, 0, 0.2f, 0}, hi[4] = {0.9f, 1, 0.6f, 0.8f};
               const float k = s[3] > 0 ? 1 / s[3] : 0;
               // Alpha is clamped too, and the clamped colour is premultiplied by the new alpha:
               // an opaque red of 1 becomes 0.9 * 0.8 = 0.72.
               const float a = std::clamp(s[3], lo[3], hi[3]);
               Px o;
               for (int c = 0; c < 3; ++c) o[c] = std::clamp(s[c] * k, lo[c], hi[c]) * a;
               o[3] = a;
               return o;
             });
  checkUnary("CIColorMatrix",
             {{"inputRVector", Vector(6, 3, 1, 0)},
              {"inputGVector", Vector(0.96, 0.48, 0.16, 0.1)},
              {"inputBVector", Vector(0, 0.2, 0.9, 0)},
              {"inputAVector", Vector(0, 0, 0.1, 0.9)},
              {"inputBiasVector", Vector(-7, -1.12, 0, 0.05)}},
             [](const Px& s) {
               // Four rows of four coefficients, then the four biases from index 16. Alpha has a
               // bias as well, so a fully clear pixel comes out with alpha 0.05 and red -7 * 0.05
               // = -0.35; nothing is clamped.
               const float m[20] = {6,    3, 1, 0, 0.96f, 0.48f, 0.16f, 0.1f,   0, 0.2f,
                                    0.9f, 0, 0, 0, 0.1f,  0.9f,  -7,    -1.12f, 0, 0.05f};
               const float k = s[3] > 0 ? 1 / s[3] : 0;
               const float c[4] = {s[0] * k, s[1] * k, s[2] * k, s[3]};
               float v[4];
               for (int j = 0; j < 4; ++j)
                 v[j] = m[4 * j] * c[0] + m[4 * j + 1] * c[1] + m[4 * j + 2] * c[2] +
                        m[4 * j + 3] * c[3] + m[16 + j];
               return Px{v[0] * v[3], v[1] * v[3], v[2] * v[3], v[3]};
             });
  // Alpha kept: the form without a division.
  checkUnary("CIColorMatrix",
             {{"inputRVector", Vector(1.2, 0.1, 0, 0.3)},
              {"inputGVector", Vector(0, 0.9, 0.2, 0)},
              {"inputBVector", Vector(0.1, 0, 1.1, -0.2)},
              {"inputBiasVector", Vector(0.05, -0.1, 0.2, 0)}},
             [](const Px& s) {
               const float m[12] = {1.2f, 0.1f, 0, 0.3f, 0, 0.9f, 0.2f, 0, 0.1f, 0, 1.1f, -0.2f};
               const float bias[3] = {0.05f, -0.1f, 0.2f};
               // For positive alpha the division cancels against the final product. For a ≤ 0 the
               // colour terms drop out and only (alpha coefficient * a + bias) * a is left: red at
               // a = -0.25 is (-0.075 + 0.05) * -0.25 = 0.00625.
               const float k = s[3] > 0 ? 1 / s[3] : 0;
               Px o;
               for (int j = 0; j < 3; ++j)
                 o[j] = (m[4 * j] * s[0] * k + m[4 * j + 1] * s[1] * k + m[4 * j + 2] * s[2] * k +
                         m[4 * j + 3] * s[3] + bias[j]) *
                        s[3];
               o[3] = s[3];
               return o;
             });
  // (1 - c / a) * a is a - c, with no division. It also holds at zero alpha, where a red of 0.25
  // must come out as -0.25 and not as 0.
  checkUnary("CIColorInvert", {}, [](const Px& s) {
    return Px{s[3] - s[0], s[3] - s[1], s[3] - s[2], s[3]};
  });
}

// With a radius the curve reads the blurred luma; on a flat colour that is the pixel's own.
TEST(PointOpsTest, LocalHighlightsAndShadowsOnAFlatColourMatchThePointForm) {
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    // The unpremultiplied lumas are about 0.21 and 0.81, so one colour mainly exercises the shadow
    // term and the other the highlight term.
    for (const Px& c : {Px{0.1f, 0.2f, 0.05f, 0.8f}, Px{0.7f, 0.75f, 0.6f, 0.9f}}) {
      const Image flat = floatImage(w, kRows, [&](int, int) { return c; });
      const auto params = std::vector<std::pair<std::string, Value>>{{"inputShadowAmount", 0.5},
                                                                     {"inputHighlightAmount", 0.4}};
      auto local = params;
      local.push_back({"inputRadius", 3.0});
      const cg::Rect r(0, 0, w, kRows);
      expectClose(renderFloats(flat.applyingFilter("CIHighlightShadowAdjust", local), r),
                  renderFloats(flat.applyingFilter("CIHighlightShadowAdjust", params), r));
    }
  }
}

TEST(PointOpsTest, VignetteMatchesThePlainFalloffAtOddOffsets) {
  ContextOptions o;
  o.tileSize = 16;
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    // The image is five columns wider than the rendered part, which starts at column 3. The
    // falloff therefore has to follow the image's own columns, not positions within the output
    // row.
    const Image in = input(w + 5, 1);
    const auto got = renderFloats(
        in.applyingFilter("CIVignette", {{"inputIntensity", 0.8}, {"inputRadius", 1.5}}),
        cg::Rect(3, 0, w, kRows), o);
    // Centre and half-diagonal come from the whole image. For w = 7 that is 12 by 3: the centre is
    // at x = 6 and the half-diagonal is about 6.18.
    const float cx = (w + 5) / 2.0f, cy = kRows / 2.0f;
    const float inv = static_cast<float>(1 / (0.5 * std::hypot(w + 5.0, double(kRows))));
    std::vector<float> want;
    for (int y = 0; y < kRows; ++y)
      for (int x = 3; x < 3 + w; ++x) {
        const Px s = sample(x, y, 1);
        const float dx = (x + 0.5f - cx) * inv, dy = (y + 0.5f - cy) * inv;
        // q2 is the squared distance from the centre in half-diagonals, times the radius squared.
        // The gain is 1 at the centre and 1 + 0.8 * (0.25 - 1) = 0.4 where q2 is 1. It scales
        // premultiplied colour directly and leaves alpha alone.
        const float q2 = (dx * dx + dy * dy) * 1.5f * 1.5f;
        const float k = 1 + 0.8f * (1 / ((1 + q2) * (1 + q2)) - 1);
        want.insert(want.end(), {s[0] * k, s[1] * k, s[2] * k, s[3]});
      }
    expectClose(got, want);
  }
}

TEST(PointOpsTest, BlendModesMatchPlainReferences) {
  checkBinary("CISourceOverCompositing", [](const Px& s, const Px& d) {
    Px o;
    for (int c = 0; c < 4; ++c) o[c] = s[c] + d[c] * (1 - s[3]);
    return o;
  });
  checkBinary("CIMultiplyBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      return S * (1 - Da) + D * (1 - Sa) + S * D;
    });
  });
  checkBinary("CIOverlayBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      // The backdrop chooses the branch here; in hard light below the source does. At 2 * D == Da
      // both branches equal S * Da, so the switch makes no jump.
      const float b = 2 * D <= Da ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
      return S * (1 - Da) + D * (1 - Sa) + b;
    });
  });
  checkBinary("CIHardLightBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      const float b = 2 * S <= Sa ? 2 * S * D : Sa * Da - 2 * (Da - D) * (Sa - S);
      return S * (1 - Da) + D * (1 - Sa) + b;
    });
  });
  checkBinary("CISoftLightBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      const float cs = Sa > 0 ? S / Sa : 0.0f;
      // The backdrop is clamped to 0..1, which keeps the square root's argument valid; the source
      // ratio is not. The two curves for dd meet at cd = 0.25, where both give 0.5.
      const float cd = Da > 0 ? std::clamp(D / Da, 0.0f, 1.0f) : 0.0f;
      float b;
      if (cs <= 0.5f) {
        b = cd - (1 - 2 * cs) * cd * (1 - cd);
      } else {
        const float dd = cd <= 0.25f ? ((16 * cd - 12) * cd + 4) * cd : std::sqrt(cd);
        b = cd + (2 * cs - 1) * (dd - cd);
      }
      return S * (1 - Da) + D * (1 - Sa) + Sa * Da * b;
    });
  });
  checkBinary("CIDarkenBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      // Cross-multiplying by the other layer's alpha compares the unpremultiplied colours without
      // dividing. With S = 0.2, Sa = 0.5, D = 0.3, Da = 1 the minimum is 0.15, and the total is
      // 0.15 + 0 + 0.15 = 0.3.
      return std::min(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
    });
  });
  checkBinary("CILightenBlendMode", [](const Px& s, const Px& d) {
    return blendRef(s, d, [](float S, float Sa, float D, float Da) {
      return std::max(S * Da, D * Sa) + S * (1 - Da) + D * (1 - Sa);
    });
  });
}

// Each step can be undone (a shifted xor or a product by an odd number), so different inputs never
// give the same output.
std::uint64_t mix64(std::uint64_t z) {
  z ^= z >> 33;
  z *= 0xFF51AFD7ED558CCDULL;
  z ^= z >> 33;
  z *= 0xC4CEB9FE1A85EC53ULL;
  return z ^ (z >> 33);
}

TEST(PointOpsTest, RandomNoiseIsTheMixOfItsPosition) {
  const Image noise = *Filter::make("CIRandomGenerator")->outputImage();
  ContextOptions o;
  o.tileSize = 16;
  for (int w : kWidths) {
    SCOPED_TRACE(w);
    // The rectangle starts left of and below the origin: -w / 2 truncates, so w = 1 starts at -3
    // and w = 33 at -19, running through to positive columns.
    const cg::Rect r(-w / 2 - 3, -1, w, kRows);
    const auto got = renderFloats(noise, r, o);
    std::vector<float> want;
    for (int y = -1; y < -1 + kRows; ++y) {
      // y is widened without its sign, so -1 becomes 4294967295, while x below keeps its sign, so
      // -1 subtracts one from the key. The two conversions are not interchangeable for negative
      // coordinates.
      const std::uint64_t key =
          mix64(std::uint64_t(std::uint32_t(y)) * 0x9E3779B97F4A7C15ULL + 0x632BE5AB68E31DA4ULL);
      for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
        const std::uint64_t z = mix64(key + std::uint64_t(std::int64_t(x)));
        // Red takes the lowest 16 bits and alpha the highest. Dividing 16 bits by 65536 is exact
        // in a float, which allows the exact comparison below.
        for (int c = 0; c < 4; ++c) want.push_back(float((z >> (16 * c)) & 0xFFFF) / 65536.0f);
      }
    }
    EXPECT_EQ(got, want);
  }
}

float srgbToLinearRef(double v) {
  return float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

// The transfer curve is not linear, so alpha is divided out before encoding and multiplied in
// afterwards. Linear 0.25 at alpha 0.5 encodes 0.5 to 0.735 and gives 94; encoding 0.25 directly
// would give 137.
int linearToSrgbByteRef(double linear, double a) {
  if (!(a > 0)) return 0;
  const double v = std::clamp(linear / a, 0.0, 1.0);
  const double e = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  return int(std::lround(std::clamp(e * a, 0.0, 1.0) * 255));
}

// Every byte over 255, eight lanes at a time, is the float division the 8-bit table holds.
TEST(PointOpsTest, BytesOverTwoFiftyFiveAreTheTable) {
  for (int b = 0; b < 256; b += 8) {
    F8 v;
    for (int k = 0; k < 8; ++k) v[k] = float(b + k);
    const F8 got = unitOf(v);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], float(b + k) / 255.0f) << b + k;
  }
}

// The vector minimum, maximum and clamp are the plain selects to the bit, zeros of either sign,
// infinities and NaN on either side included.
TEST(PointOpsTest, MinMaxAndClampAreThePlainSelects) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Includes 1 with its next larger float, and a subnormal that flushing to zero would lose.
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.0f + 1e-7f, 1e-40f, kInf, -kInf, kNaN};
  // Compared as bits because == treats the two zeros as equal and a NaN as different from itself.
  const auto bits = [](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  // Adding +0 to -0 gives +0, so splat would lose the sign under test.
  const auto lanes = [](float v) { return F8{v, v, v, v, v, v, v, v}; };  // splat adds +0
  for (float a : values)
    for (float b : values) {
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
      const F8 lo = vmin(lanes(a), lanes(b)), hi = vmax(lanes(a), lanes(b));
      EXPECT_EQ(bits(lo[3]), bits(b < a ? b : a));
      EXPECT_EQ(bits(hi[5]), bits(a < b ? b : a));
      // The plain form of the lower bound: NaN and -0 both fail a > 0 and become +0.
      const float t = a > 0 ? a : 0.0f;
      EXPECT_EQ(bits(vclamp(lanes(a), F8{}, splat(1))[7]), bits(t < 1 ? t : 1.0f));
      // Keeps to vclamp's lo ≤ hi and skips NaN bounds. -0 passes this test, and as the upper
      // bound it is what a clamped zero returns.
      if (b >= 0) {
        EXPECT_EQ(bits(vclamp(lanes(a), F8{}, lanes(b))[1]), bits(t < b ? t : b));
      }
    }
}

// A mask counts as all set only with every bit of every lane set.
TEST(PointOpsTest, AllLanesNeedsEveryBitOfEveryLane) {
  const I8 ones = I8{} - 1;
  EXPECT_TRUE(allLanes(ones));
  EXPECT_TRUE(allLanes(splat(0.5f) < splat(1)));
  EXPECT_FALSE(allLanes(I8{}));
  for (int lane = 0; lane < 8; ++lane)
    for (std::int32_t v : {0, 0x7fffffff, std::int32_t(0x80000000u), -2}) {
      I8 mask = ones;
      mask[lane] = v;
      EXPECT_FALSE(allLanes(mask)) << "lane " << lane << " " << v;
    }
}

// 8-bit sRGB bitmaps decode to the transfer function's values, opaque rows and rows with some
// transparency alike; without a colour space the bytes over 255 stay as they are.
TEST(PointOpsTest, EightBitDecodesByTheTransferFunction) {
  for (bool srgb : {true, false})
    for (int w : kWidths)
      for (bool someClear : {false, true}) {
        SCOPED_TRACE(std::to_string(w) + (someClear ? " with alpha" : " opaque") +
                     (srgb ? " sRGB" : " unconverted"));
        std::vector<std::uint8_t> bytes(std::size_t(w) * 4);
        for (int x = 0; x < w; ++x) {
          // Columns 2, 6, 10 and so on get partial alpha, 74 at column 2; the rest stay opaque.
          // Colour bytes are scaled by it below, so none exceeds its alpha.
          const int a = someClear && x % 4 == 2 ? (x * 37) % 256 : 255;
          for (int c = 0; c < 3; ++c)
            bytes[4 * x + c] = std::uint8_t(((x * 59 + c * 101) % 256) * a / 255);
          bytes[4 * x + 3] = std::uint8_t(a);
        }
        const Image img =
            Image::fromBitmapData(bytes, std::size_t(w) * 4, {double(w), 1}, Format::RGBA8,
                                  srgb ? cg::ColorSpace::sRGB() : nullptr);
        const auto got = renderFloats(img, cg::Rect(0, 0, w, 1));
        for (int x = 0; x < w; ++x) {
          const double a = bytes[4 * x + 3] / 255.0;
          EXPECT_NEAR(got[4 * x + 3], a, 1e-6);
          for (int c = 0; c < 3; ++c) {
            const double v = bytes[4 * x + c] / 255.0;
            // Alpha is divided out of the encoded value before the curve and multiplied back after
            // it. Column 2 has red 34 and alpha 74: 0.459 decodes to about 0.178, which gives
            // 0.052.
            const float want = !srgb ? float(v) : a > 0 ? srgbToLinearRef(v / a) * float(a) : 0;
            EXPECT_NEAR(got[4 * x + c], want, 2e-5) << x << " " << c;
          }
        }
      }
}

// Working floats encode to the nearest 8-bit values (within one step), premultiplied and
// clamped, in both byte orders, through sRGB or unconverted.
TEST(PointOpsTest, EightBitEncodesWithinOneStep) {
  for (bool srgb : {true, false})
    for (Format f : {Format::RGBA8, Format::BGRA8})
      for (int w : kWidths) {
        SCOPED_TRACE(std::to_string(w) + (srgb ? " sRGB" : " unconverted"));
        const Image in = input(w, 3);
        std::vector<std::uint8_t> out(std::size_t(w) * kRows * 4);
        Context::make()->render(in, out.data(), std::size_t(w) * 4, cg::Rect(0, 0, w, kRows), f,
                                srgb ? cg::ColorSpace::sRGB() : nullptr);
        for (int y = 0; y < kRows; ++y)
          for (int x = 0; x < w; ++x) {
            const Px s = sample(x, y, 3);
            // The bitmap's first row is the top one while y grows upwards, so y = 0 is read from
            // the last row.
            const std::uint8_t* d = out.data() + (std::size_t(kRows - 1 - y) * w + x) * 4;
            // The clamped alpha also goes to the colour references, so a pixel of negative alpha
            // must encode to four zero bytes.
            const double a = std::clamp(double(s[3]), 0.0, 1.0);
            // The byte offset of red, green and blue within a pixel: 2, 1, 0 for BGRA8. Alpha is
            // byte 3 in both orders.
            const int rgb[3] = {f == Format::BGRA8 ? 2 : 0, 1, f == Format::BGRA8 ? 0 : 2};
            EXPECT_NEAR(d[3], std::lround(a * 255), 1);
            for (int c = 0; c < 3; ++c)
              EXPECT_NEAR(d[rgb[c]],
                          srgb ? linearToSrgbByteRef(s[c], a)
                               : std::lround(std::clamp(double(s[c]), 0.0, a) * 255),
                          1)
                  << x << "," << y << " " << c;
          }
      }
}

}  // namespace
}  // namespace ci
