// "shoulderRolloff": a film-like highlight shoulder. Arguments: source, strength s.
// Per colour channel x (straight, linear), with the knee k = max(1 - 0.6 s', 0.1) and
// s' = min(s, 1): above the knee the curve k + (1 - k)(1 - exp(-(x - k) / (1 - k))) bends the
// highlights towards white with slope 1 at the knee; the result is x + (curve - x) s'.
// Strength 0 (or less) returns every pixel unchanged.
#include <algorithm>
#include <cmath>

#include "platform/coreimage/Kernel.h"
#include "render/photo/PhotoKernels.h"

namespace mirvok {
namespace {

void shoulderRolloff(const ci::KernelTile& t) {
  const ci::KernelSampler& src = t.samplers[0];
  const float s = std::clamp(t.args[0], 0.0f, 1.0f);
  const float k = std::max(1.0f - 0.6f * s, 0.1f);
  const float range = 1.0f - k;
  float p[4];
  for (int j = 0; j < t.h; ++j) {
    float* out = t.out + j * t.stride;
    for (int i = 0; i < t.w; ++i, out += 4) {
      src.read(t.x + i, t.y + j, p);
      out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
      if (!(s > 0) || !(p[3] > 0)) continue;
      const float a = p[3], inv = 1.0f / a;
      for (int c = 0; c < 3; ++c) {
        const float x = p[c] * inv;
        if (x <= k) continue;
        const float curve = k + range * (1.0f - std::exp(-(x - k) / range));
        out[c] = (x + (curve - x) * s) * a;
      }
    }
  }
}

}  // namespace

void registerShoulderRolloffKernel() {
  using T = ci::KernelArgType;
  ci::KernelRegistry::registerKernel("shoulderRolloff", {T::Image, T::Float}, shoulderRolloff);
}

}  // namespace mirvok
