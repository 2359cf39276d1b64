#include "platform/gpu/LookupShader.h"

#include <algorithm>
#include <cmath>

namespace gpu {

std::array<float, 4> LookupShader::sample(const Texture& texture, float s, float t) {
  std::array<float, 4> out{0, 0, 0, 0};
  if (texture.width <= 0 || texture.height <= 0) return out;
  const float x = s * texture.width - 0.5f, y = t * texture.height - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const float ax = x - fx, ay = y - fy;
  auto clampX = [&](int v) { return std::clamp(v, 0, texture.width - 1); };
  auto clampY = [&](int v) { return std::clamp(v, 0, texture.height - 1); };
  const int x0 = clampX(int(fx)), x1 = clampX(int(fx) + 1);
  const int y0 = clampY(int(fy)), y1 = clampY(int(fy) + 1);
  const std::uint8_t* p = texture.texels.data();
  auto at = [&](int xx, int yy, int c) {
    return p[(std::size_t(yy) * texture.width + xx) * 4 + c] / 255.0f;
  };
  for (int c = 0; c < 4; ++c) {
    const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * ax;
    const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * ax;
    out[c] = top + (bottom - top) * ay;
  }
  return out;
}

std::array<float, 4> LookupShader::shade(const std::array<float, 4>& c, const Texture& lookup,
                                         float volume) {
  const float b = c[2] * 63.0f;
  auto position = [&](float k, float& s, float& t) {
    const float row = std::floor(k / 8.0f);
    const float col = k - row * 8.0f;
    s = col * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[0];
    t = row * 0.125f + 0.5f / 512.0f + (0.125f - 1.0f / 512.0f) * c[1];
  };
  float s1, t1, s2, t2;
  position(std::floor(b), s1, t1);
  position(std::ceil(b), s2, t2);
  const auto a = sample(lookup, s1, t1), z = sample(lookup, s2, t2);
  const float f = b - std::floor(b);
  std::array<float, 4> out;
  for (int i = 0; i < 3; ++i) {
    const float looked = a[i] + (z[i] - a[i]) * f;
    out[i] = c[i] + (looked - c[i]) * volume;
  }
  out[3] = c[3];
  return out;
}

void LookupShader::draw(const Texture& picture, const Texture& lookup, float volume,
                        Texture& target) {
  target.texels.assign(std::size_t(std::max(target.width, 0)) * std::max(target.height, 0) * 4, 0);
  for (int y = 0; y < target.height; ++y) {
    const float t = (y + 0.5f) / target.height;
    for (int x = 0; x < target.width; ++x) {
      const float s = (x + 0.5f) / target.width;
      const auto out = shade(sample(picture, s, t), lookup, volume);
      std::uint8_t* d = &target.texels[(std::size_t(y) * target.width + x) * 4];
      for (int i = 0; i < 4; ++i)
        d[i] = static_cast<std::uint8_t>(std::lround(std::clamp(out[i], 0.0f, 1.0f) * 255.0f));
    }
  }
}

}  // namespace gpu
