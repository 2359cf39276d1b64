#include "platform/gpu/LookupShader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gpu {
namespace {

// The 512 × 512 identity lookup: tile k (row k / 8, column k % 8) holds blue step k.
Texture identityLookup() {
  Texture t{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const int k = (y / 64) * 8 + x / 64;
      std::uint8_t* p = &t.texels[(y * 512 + x) * 4];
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
    const auto out = LookupShader::shade({v, 1 - v, v * 0.5f, 0.8f}, lut, 1.0f);
    EXPECT_NEAR(out[0], v, 1.5f / 255);
    EXPECT_NEAR(out[1], 1 - v, 1.5f / 255);
    EXPECT_NEAR(out[2], v * 0.5f, 1.5f / 255);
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
  EXPECT_NEAR(out[2], 9.0f / 63, 1.0f / 255);
  // Samples clamp to the edge.
  const Texture one{1, 1, {10, 20, 30, 255}};
  const auto s = LookupShader::sample(one, -3, 7);
  EXPECT_NEAR(s[0], 10 / 255.0f, 1e-6);
}

TEST(LookupShader, DrawReadsThePictureAtPixelCentres) {
  Texture picture{3, 2, {}};
  for (int i = 0; i < 6; ++i)
    picture.texels.insert(picture.texels.end(), {std::uint8_t(i * 40), 100, 200, 255});
  Texture target{3, 2, {}};
  LookupShader::draw(picture, identityLookup(), 1.0f, target);
  ASSERT_EQ(target.texels.size(), picture.texels.size());
  for (std::size_t i = 0; i < target.texels.size(); ++i)
    EXPECT_NEAR(int(target.texels[i]), int(picture.texels[i]), 1) << i;
}

}  // namespace
}  // namespace gpu
