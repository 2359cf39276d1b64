// Horizontal chromatic effects; each takes the source and the amount a in pixels and reads at
// most a to the left and right of the output pixel. Amount 0 returns the source unchanged.
// - "chromaticVHSBleed": colour smears to the right as on tape: the output keeps the pixel's
//   luma Y = 0.2126 R + 0.7152 G + 0.0722 B and takes its chroma (colour minus its luma) from
//   the mean of n + 1 samples spread evenly over [x - a, x], n = ceil(a).
// - "chromaticRedBlueFringe": red is read at x - a and blue at x + a (bilinear), green and
//   alpha at x.
#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "render/photo/PhotoKernels.h"

namespace mirvok {
namespace {

float luma(const float* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }

void chromaticVHSBleed(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const float a = std::max(t.args[0], 0.0f);
  const int n = int(std::ceil(a));
  float p[4], s[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    const double y = t.y + j + 0.5;
    for (int i = 0; i < t.w; ++i, out += 4) {
      src.read(t.x + i, t.y + j, p);
      out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
      if (n == 0) continue;
      float mean[3] = {0, 0, 0};
      for (int k = 0; k <= n; ++k) {
        src.sample(t.x + i + 0.5 - double(a) * k / n, y, s);
        for (int c = 0; c < 3; ++c) mean[c] += s[c];
      }
      for (float& m : mean) m /= float(n + 1);
      const float yp = luma(p), ym = luma(mean);
      for (int c = 0; c < 3; ++c) out[c] = yp + (mean[c] - ym);
    }
  }
}

void chromaticRedBlueFringe(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const double a = std::max(t.args[0], 0.0f);
  float p[4], s[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    const double y = t.y + j + 0.5;
    for (int i = 0; i < t.w; ++i, out += 4) {
      src.read(t.x + i, t.y + j, p);
      out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
      if (!(a > 0)) continue;
      const double x = t.x + i + 0.5;
      src.sample(x - a, y, s);
      out[0] = s[0];
      src.sample(x + a, y, s);
      out[2] = s[2];
    }
  }
}

}  // namespace

void registerChromaticKernels() {
  using T = ci::KernelArgType;
  ci::KernelRegistry::registerKernel("chromaticVHSBleed", {T::Image, T::Float}, chromaticVHSBleed);
  ci::KernelRegistry::registerKernel("chromaticRedBlueFringe", {T::Image, T::Float},
                                     chromaticRedBlueFringe);
}

}  // namespace mirvok
