// "pathFieldBlur": averages `taps` samples of the source spaced `step` apart along the
// direction read from the field image. Arguments: source, field, taps, step, picture rect
// (x, y, w, h), field size (w, h). The pixel maps into the field as
// ((p - rect origin) / rect size) × field size; the direction there is
// (2 red - 1, 2 green - 1), and sample i reads p + direction × (i - (taps - 1) / 2) × step.
// A flat field (0.5, 0.5) or one tap reads p alone, so the source passes unchanged.
#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "render/photo/PhotoKernels.h"

namespace mirvok {
namespace {

void pathFieldBlur(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const ci::KernelSampler& field = t.samplers[1];
  const int taps = std::max(1, int(t.args[0]));
  const double step = t.args[4];
  const double rx = t.args[8], ry = t.args[9], rw = t.args[10], rh = t.args[11];
  const double fw = t.args[12], fh = t.args[13];
  const double inv = 1.0 / taps;
  float s[4], f[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    const double py = t.y + j + 0.5;
    for (int i = 0; i < t.w; ++i, out += 4) {
      const double px = t.x + i + 0.5;
      // Inside the field's outer cell centres, so edge cells are not mixed with nothing.
      const double fx =
          std::clamp(rw > 0 ? (px - rx) / rw * fw : 0.0, 0.5, std::max(0.5, fw - 0.5));
      const double fy =
          std::clamp(rh > 0 ? (py - ry) / rh * fh : 0.0, 0.5, std::max(0.5, fh - 0.5));
      field.sample(fx, fy, f);
      const double dx = 2.0 * f[0] - 1.0, dy = 2.0 * f[1] - 1.0;
      double acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < taps; ++k) {
        const double tt = (k - (taps - 1) * 0.5) * step;
        src.sample(px + dx * tt, py + dy * tt, s);
        for (int c = 0; c < 4; ++c) acc[c] += s[c];
      }
      for (int c = 0; c < 4; ++c) out[c] = float(acc[c] * inv);
    }
  }
}

}  // namespace

void registerPathFieldBlurKernel() {
  using T = ci::KernelArgType;
  ci::KernelRegistry::registerKernel(
      "pathFieldBlur", {T::Image, T::Image, T::Float, T::Float, T::Vec4, T::Vec2}, pathFieldBlur);
}

}  // namespace mirvok
