#pragma once

// Helpers for coreimage tests: small synthetic images and float renders.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"

namespace ci::test {

// A w × h float image (no colour management) whose pixel (x, y), y from the bottom, is f(x, y).
template <class F>
Image floatImage(int w, int h, F f) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 16);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::array<float, 4> px = f(x, y);
      std::memcpy(bytes.data() + (static_cast<std::size_t>(h - 1 - y) * w + x) * 16, px.data(), 16);
    }
  return Image::fromBitmapData(std::move(bytes), static_cast<std::size_t>(w) * 16,
                               {double(w), double(h)}, Format::RGBAf, nullptr);
}

// Distinct, premultiplied values per channel.
inline Image patternImage(int w, int h) {
  return floatImage(w, h, [&](int x, int y) {
    const float a = 0.5f + 0.5f * ((x + y) % 3) / 2.0f;
    return std::array<float, 4>{a * (x + 1) / (w + 1.0f), a * (y + 1) / (h + 1.0f),
                                a * ((x * 7 + y * 3) % 11) / 10.0f, a};
  });
}

// Rendered floats of `rect`, bottom row first, as RGBA quadruples.
inline std::vector<float> renderFloats(const Image& image, const cg::Rect& rect,
                                       ContextOptions options = {}) {
  auto ctx = Context::make(options);
  const int w = static_cast<int>(rect.width()), h = static_cast<int>(rect.height());
  std::vector<float> top(static_cast<std::size_t>(w) * h * 4);
  ctx->render(image, top.data(), static_cast<std::size_t>(w) * 16, rect, Format::RGBAf, nullptr);
  std::vector<float> out(top.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4,
                top.data() + static_cast<std::size_t>(h - 1 - y) * w * 4, sizeof(float) * w * 4);
  return out;
}

// Pixel (x, y) of a renderFloats result of width w.
inline std::array<float, 4> px(const std::vector<float>& v, int w, int x, int y) {
  const float* p = v.data() + (static_cast<std::size_t>(y) * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline float maxDiff(const std::vector<float>& a, const std::vector<float>& b) {
  float m = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return a.size() == b.size() ? m : 1e9f;
}

}  // namespace ci::test
