#pragma once

// Helpers for point-operation row kernels (internal to coreimage).

#include "platform/coreimage/Image.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

constexpr float kLumaR = 0.2125f, kLumaG = 0.7154f, kLumaB = 0.0721f;

// Runs f(r, g, b) on unpremultiplied colour and premultiplies again; alpha is kept.
template <class F>
inline void mapUnpremultiplied(const Row& row, F f) {
  const float* s = row.in[0];
  float* o = row.out;
  for (int i = 0; i < row.n; ++i, s += 4, o += 4) {
    const float a = s[3];
    const float k = a > 0 ? 1.0f / a : 0.0f;
    float c[3] = {s[0] * k, s[1] * k, s[2] * k};
    f(c);
    o[0] = c[0] * a, o[1] = c[1] * a, o[2] = c[2] * a, o[3] = a;
  }
}

// A point-operation image over `in` with its extent.
inline Image pointImage(const Image& in, RowFn fn, std::vector<float> params) {
  return Image(makeRowNode({in.node()}, fn, std::move(params), in.extent()), in.sampling());
}

}  // namespace ci
