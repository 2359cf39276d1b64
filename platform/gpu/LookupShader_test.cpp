/*
 * Checks the lookup shader against tables whose answer is known and against a second, scalar
 * version of the same arithmetic. The identity and inverse tables test shade() by simple sums,
 * one-texel textures test sample(), and plainFragment() gives the expected bytes for draw() on
 * random textures. Tolerances are given in steps of 1/255, because the tables hold rounded bytes;
 * exact comparison is kept for values that pass through without blending.
 */
#include "platform/gpu/LookupShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace gpu {
namespace {

// The 512 × 512 identity lookup: tile k (row k / 8, column k % 8) holds blue step k.
Texture identityLookup() {
  Texture t{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // Pixel (130, 70) lies in tile row 1, column 2, so it belongs to blue step 10.
      const int k = (y / 64) * 8 + x / 64;
      std::uint8_t* p = &t.texels[(y * 512 + x) * 4];
      // The 64 steps are spread over the whole byte range: step 1 is 4.05, stored as 4, and step
      // 63 is 255.
      p[0] = std::uint8_t(std::lround((x % 64) * 255.0 / 63));
      p[1] = std::uint8_t(std::lround((y % 64) * 255.0 / 63));
      p[2] = std::uint8_t(std::lround(k * 255.0 / 63));
      p[3] = 255;
    }
  return t;
}

// Every colour to its inverse.
Texture invertLookup() {
  Texture t = identityLookup();
  for (std::size_t i = 0; i < t.texels.size(); i += 4)
    for (int c = 0; c < 3; ++c) t.texels[i + c] = 255 - t.texels[i + c];
  return t;
}

TEST(LookupShader, IdentityTableGivesTheColourBack) {
  const Texture lut = identityLookup();
  for (float v : {0.0f, 0.1f, 0.5f, 0.73f, 1.0f}) {
    // Blue is half of v, so it mostly falls between two steps: v = 0.1 gives 3.15, which mixes
    // tiles 3 and 4 by 0.15.
    const auto out = LookupShader::shade({v, 1 - v, v * 0.5f, 0.8f}, lut, 1.0f);
    EXPECT_NEAR(out[0], v, 1.5f / 255);
    EXPECT_NEAR(out[1], 1 - v, 1.5f / 255);
    EXPECT_NEAR(out[2], v * 0.5f, 1.5f / 255);
    // Alpha is copied from the input and never looked up, so it must match exactly.
    EXPECT_EQ(out[3], 0.8f);
  }
}

TEST(LookupShader, VolumeMixesWithThePictureColour) {
  const Texture lut = invertLookup();
  const std::array<float, 4> c{0.2f, 0.6f, 0.4f, 1};
  struct Case {
    float volume;
    std::array<float, 3> expected;
  };
  // Volume 0 keeps the colour and 1 gives its inverse; at 0.5 each channel is the mean of the two,
  // as (0.2 + 0.8) / 2 = 0.5.
  const Case cases[] = {
      {0, {0.2f, 0.6f, 0.4f}}, {1, {0.8f, 0.4f, 0.6f}}, {0.5f, {0.5f, 0.5f, 0.5f}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.volume);
    const auto out = LookupShader::shade(c, lut, k.volume);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], k.expected[i], 2.0f / 255);
  }
}

TEST(LookupShader, WholeBlueStepSamplesOneTile) {
  // Blue exactly on step 9: floor and ceil pick tile 9 twice, the mix changes nothing.
  Texture lut = identityLookup();
  const auto out = LookupShader::shade({0.5f, 0.5f, 9.0f / 63, 1}, lut, 1.0f);
  // Step 9 is stored as byte 36 for an ideal 36.43, an error within the one-step tolerance.
  EXPECT_NEAR(out[2], 9.0f / 63, 1.0f / 255);
  // Samples clamp to the edge.
  const Texture one{1, 1, {10, 20, 30, 255}};
  // Both coordinates lie far outside 0…1, yet they must land on the only texel.
  const auto s = LookupShader::sample(one, -3, 7);
  EXPECT_NEAR(s[0], 10 / 255.0f, 1e-6);
}

TEST(LookupShader, TexelBytesReadAsTheirQuotientBy255) {
  for (int v = 0; v < 256; ++v) {
    const Texture one{1, 1, {std::uint8_t(v), std::uint8_t(255 - v), 0, 255}};
    // The centre of a single texel gives x = 0.5 * 1 - 0.5 = 0, so no blending disturbs the value
    // and equality can be exact.
    const auto s = LookupShader::sample(one, 0.5f, 0.5f);
    EXPECT_EQ(s[0], v / 255.0f) << v;
    EXPECT_EQ(s[1], (255 - v) / 255.0f) << v;
  }
}

TEST(LookupShader, DrawReadsThePictureAtPixelCentres) {
  Texture picture{3, 2, {}};
  for (int i = 0; i < 6; ++i)
    picture.texels.insert(picture.texels.end(), {std::uint8_t(i * 40), 100, 200, 255});
  // Target and picture have the same size, so each fragment falls on a texel centre and the
  // identity table should return the picture's bytes, give or take one step. The texels start
  // empty because draw() allocates them.
  Texture target{3, 2, {}};
  LookupShader::draw(picture, identityLookup(), 1.0f, target);
  ASSERT_EQ(target.texels.size(), picture.texels.size());
  for (std::size_t i = 0; i < target.texels.size(); ++i)
    EXPECT_NEAR(int(target.texels[i]), int(picture.texels[i]), 1) << i;
}

// The shader done plainly, channel by channel, for comparison with draw.
std::array<float, 4> plainSample(const Texture& texture, float s, float t) {
  // Needs a texture of at least 1 × 1: there is no guard for an empty one, as the clamps and the
  // texel read assume a valid index.
  const float x = s * texture.width - 0.5f, y = t * texture.height - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = std::clamp(int(fx), 0, texture.width - 1);
  const int x1 = std::clamp(int(fx) + 1, 0, texture.width - 1);
  const int y0 = std::clamp(int(fy), 0, texture.height - 1);
  const int y1 = std::clamp(int(fy) + 1, 0, texture.height - 1);
  auto at = [&](int xx, int yy, int c) {
    return texture.texels[(std::size_t(yy) * texture.width + xx) * 4 + c] / 255.0f;
  };
  std::array<float, 4> out;
  for (int c = 0; c < 4; ++c) {
    const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * (x - fx);
    const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * (x - fx);
    out[c] = top + (bottom - top) * (y - fy);
  }
  return out;
}

std::array<std::uint8_t, 4> plainFragment(const Texture& picture, const Texture& lookup,
                                          float volume, float s, float t) {
  const auto c = plainSample(picture, s, t);
  const float b = c[2] * 63;
  // Samples the tile of blue step k at the colour's red and green, with the same half-texel inset
  // as the shader.
  auto tile = [&](float k) {
    const float row = std::floor(k / 8), col = k - row * 8;
    return plainSample(lookup, col / 8 + 0.5f / 512 + (0.125f - 1.0f / 512) * c[0],
                       row / 8 + 0.5f / 512 + (0.125f - 1.0f / 512) * c[1]);
  };
  const auto lo = tile(std::floor(b)), hi = tile(std::ceil(b));
  std::array<std::uint8_t, 4> out;
  for (int i = 0; i < 4; ++i) {
    const float looked = lo[i] + (hi[i] - lo[i]) * (b - std::floor(b));
    // Alpha skips both the table and the volume mix, as in the shader.
    const float v = i == 3 ? c[3] : c[i] + (looked - c[i]) * volume;
    out[i] = std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  }
  return out;
}

TEST(LookupShader, DrawMatchesThePlainShaderOnRandomTexturesAndViewports) {
  // The fixed seed gives the same textures on every run, so a failure can be repeated.
  std::mt19937 rng(11);
  auto randomTexture = [&](int w, int h) {
    Texture t{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (auto& v : t.texels) v = std::uint8_t(rng());
    return t;
  };
  const Texture picture = randomTexture(13, 9);
  // The 64 × 64 table has tiles of 8 texels, which checks that coordinates scale with the
  // texture's own size; the inset is still that of a 512 table, in both versions.
  const Texture lookups[] = {randomTexture(512, 512), invertLookup(), randomTexture(64, 64)};
  struct Viewport {
    int w, h;
  };
  // Three tables, three volumes and four viewports make 36 draws: the picture's own size, a
  // smaller one, a larger one and a single pixel, which reads texel (6, 4) of the 13 × 9 picture.
  for (const Texture& lookup : lookups)
    for (float volume : {1.0f, 0.6f, 0.0f})
      for (const Viewport& v :
           {Viewport{13, 9}, Viewport{7, 5}, Viewport{20, 11}, Viewport{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << "lookup " << lookup.width << " volume " << volume
                                          << " viewport " << v.w << "x" << v.h);
        Texture target{v.w, v.h, {}};
        LookupShader::draw(picture, lookup, volume, target);
        ASSERT_EQ(target.texels.size(), std::size_t(v.w) * v.h * 4);
        for (int y = 0; y < v.h; ++y)
          for (int x = 0; x < v.w; ++x) {
            const auto expected =
                plainFragment(picture, lookup, volume, (x + 0.5f) / v.w, (y + 0.5f) / v.h);
            for (int i = 0; i < 4; ++i)
              // Float32 rounding may differ in the last bit: one step at most.
              EXPECT_NEAR(int(target.texels[(std::size_t(y) * v.w + x) * 4 + i]), int(expected[i]),
                          1)
                  << x << "," << y << " channel " << i;
          }
      }
}

}  // namespace
}  // namespace gpu
