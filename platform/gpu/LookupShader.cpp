/*
 * Computes the lookup shader four channels at a time with vector types. shadeColour() finds where
 * a colour lies in the two tiles around its blue step and has sampleTexture() blend the texels
 * there; draw() feeds it one picture sample per target pixel and stores the result as bytes.
 * sample() and shade() run the same helpers for a single point, without the rounding to bytes.
 */
#include "platform/gpu/LookupShader.h"

#include <algorithm>
#include <cmath>

namespace gpu {
namespace {

// A texel's four channels, or a colour.
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint32_t U4 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));

// Channel bytes as the texture unit reads them: each v / 255. The double product rounds to
// the same float as the division for every byte (no quotient lies near a float midpoint).
F4 unorm(const std::uint8_t* p) {
  const std::uint32_t word = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
  // The packed word is copied into every lane, and each lane shifts down its own byte and masks
  // off the rest.
  const I4 bytes = (I4)((U4{} + word) >> U4{0, 8, 16, 24} & 255u);
  return __builtin_convertvector(__builtin_convertvector(bytes, D4) * (1.0 / 255.0), F4);
}

F4 texel(const Texture& texture, int x, int y) {
  return unorm(&texture.texels[(std::size_t(y) * texture.width + x) * 4]);
}

F4 sampleTexture(const Texture& texture, float s, float t) {
  if (texture.width <= 0 || texture.height <= 0) return F4{};
  // The half-texel shift puts texel centres on whole numbers: at width 4, s = 0.375 gives x = 1,
  // exactly texel 1.
  const float x = s * texture.width - 0.5f, y = t * texture.height - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const float ax = x - fx, ay = y - fy;
  auto clampX = [&](int v) { return std::clamp(v, 0, texture.width - 1); };
  auto clampY = [&](int v) { return std::clamp(v, 0, texture.height - 1); };
  // Each neighbour is clamped on its own, so at s = 0 (x = -0.5) both are column 0 and the edge
  // colour comes out unmixed.
  const int x0 = clampX(int(fx)), x1 = clampX(int(fx) + 1);
  const int y0 = clampY(int(fy)), y1 = clampY(int(fy) + 1);
  const F4 t00 = texel(texture, x0, y0), t10 = texel(texture, x1, y0);
  const F4 t01 = texel(texture, x0, y1), t11 = texel(texture, x1, y1);
  const F4 top = t00 + (t10 - t00) * ax;
  const F4 bottom = t01 + (t11 - t01) * ax;
  return top + (bottom - top) * ay;
}

F4 shadeColour(F4 c, const Texture& lookup, float volume) {
  const float b = c[2] * 63.0f;
  auto position = [&](float k, float& s, float& t) {
    const float row = std::floor(k / 8.0f);
    const float col = k - row * 8.0f;
    // Red 0 to 1 spans 0.5 to 63.5 texels within the tile, from its first texel centre to its
    // last, so blending never reaches the next tile. Step 10 is row 1, column 2.
    s = col * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[0];
    t = row * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[1];
  };
  float s1, t1, s2, t2;
  position(std::floor(b), s1, t1);
  position(std::ceil(b), s2, t2);
  const F4 a = sampleTexture(lookup, s1, t1), z = sampleTexture(lookup, s2, t2);
  const float f = b - std::floor(b);
  const F4 looked = a + (z - a) * f;
  F4 out = c + (looked - c) * volume;
  out[3] = c[3];
  return out;
}

std::array<float, 4> toArray(F4 v) { return {v[0], v[1], v[2], v[3]}; }

}  // namespace

std::array<float, 4> LookupShader::sample(const Texture& texture, float s, float t) {
  return toArray(sampleTexture(texture, s, t));
}

std::array<float, 4> LookupShader::shade(const std::array<float, 4>& c, const Texture& lookup,
                                         float volume) {
  return toArray(shadeColour(F4{c[0], c[1], c[2], c[3]}, lookup, volume));
}

void LookupShader::draw(const Texture& picture, const Texture& lookup, float volume,
                        Texture& target) {
  // A negative size counts as 0 and leaves no texels; old contents are discarded.
  target.texels.assign(std::size_t(std::max(target.width, 0)) * std::max(target.height, 0) * 4, 0);
  for (int y = 0; y < target.height; ++y) {
    const float t = (y + 0.5f) / target.height;
    for (int x = 0; x < target.width; ++x) {
      const float s = (x + 0.5f) / target.width;
      F4 out = shadeColour(sampleTexture(picture, s, t), lookup, volume);
      // Nearest byte, halves up, as std::lround gives on 0…255.
      out = out > 0.0f ? out : F4{};
      out = (out < 1.0f ? out : F4{} + 1.0f) * 255.0f;
      I4 r = __builtin_convertvector(out, I4);
      // A true comparison is -1 in its lane, so subtracting it adds one: 127.5 truncates to 127,
      // leaves 0.5 and becomes 128.
      r -= (I4)(out - __builtin_convertvector(r, F4) >= 0.5f);
      std::uint8_t* d = &target.texels[(std::size_t(y) * target.width + x) * 4];
      for (int i = 0; i < 4; ++i) d[i] = std::uint8_t(r[i]);
    }
  }
}

}  // namespace gpu
