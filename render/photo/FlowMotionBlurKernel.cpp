// "flowMotionBlur": averages `taps` samples of the source spaced `step` apart along a flow.
// Arguments: source, mode, taps, step, angle, omega, amplitude, centre (x, y).
// - Linear mode (0): with u = (cos angle, sin angle), n = (-sin angle, cos angle) and
//   s = dot(p - centre, u), sample i (t = (i - (taps - 1) / 2) × step) reads
//   p + u t + n amplitude (sin(omega (s + t)) - sin(omega s)): a streak along a wave through p.
// - Radial mode (1): sample i reads p rotated about the centre by -i × step radians.
// One tap or a zero step reads p alone, so the source passes unchanged.
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "render/photo/PhotoKernels.h"

namespace mirvok {
namespace {

void flowMotionBlur(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const float mode = t.args[0];
  const int taps = std::max(1, int(t.args[4]));
  const double step = t.args[8], angle = t.args[12], omega = t.args[16], amp = t.args[20];
  const double cx = t.args[24], cy = t.args[25];
  const double ux = std::cos(angle), uy = std::sin(angle);
  const double inv = 1.0 / taps;
  float s[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    const double py = t.y + j + 0.5;
    for (int i = 0; i < t.w; ++i, out += 4) {
      const double px = t.x + i + 0.5;
      double acc[4] = {0, 0, 0, 0};
      if (mode < 0.5f) {
        const double along = (px - cx) * ux + (py - cy) * uy;
        const double base = std::sin(omega * along);
        for (int k = 0; k < taps; ++k) {
          const double tt = (k - (taps - 1) * 0.5) * step;
          const double off = amp * (std::sin(omega * (along + tt)) - base);
          src.sample(px + ux * tt - uy * off, py + uy * tt + ux * off, s);
          for (int c = 0; c < 4; ++c) acc[c] += s[c];
        }
      } else {
        const double dx = px - cx, dy = py - cy;
        for (int k = 0; k < taps; ++k) {
          const double a = -k * step, ca = std::cos(a), sa = std::sin(a);
          src.sample(cx + dx * ca - dy * sa, cy + dx * sa + dy * ca, s);
          for (int c = 0; c < 4; ++c) acc[c] += s[c];
        }
      }
      for (int c = 0; c < 4; ++c) out[c] = float(acc[c] * inv);
    }
  }
}

}  // namespace

void registerFlowMotionBlurKernel() {
  using T = ci::KernelArgType;
  ci::KernelRegistry::registerKernel(
      "flowMotionBlur",
      {T::Image, T::Float, T::Float, T::Float, T::Float, T::Float, T::Float, T::Vec2},
      flowMotionBlur);
}

}  // namespace mirvok
