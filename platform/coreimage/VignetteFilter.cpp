#include <cmath>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputIntensity", KeyType::Number, 0.0, -1.0, 1.0, "Intensity"},
                       {"inputRadius", KeyType::Number, 1.0, 0.0, 2.0, "Radius"}};

// cos⁴ falloff from the extent's centre: with d the distance over the half diagonal and
// q = d × radius, the colour is scaled by mix(1, 1 / (1 + q²)², intensity).
// p: centre x, centre y, 1 / half diagonal, radius, intensity.
void vignetteRow(const Row& r) {
  const float cx = r.p[0], cy = r.p[1], inv = r.p[2], radius = r.p[3], intensity = r.p[4];
  const float dy = (r.y + 0.5f - cy) * inv;
  const float* s = r.in[0];
  for (int i = 0; i < r.n; ++i) {
    const float dx = (r.x + i + 0.5f - cx) * inv;
    const float q2 = (dx * dx + dy * dy) * radius * radius;
    const float f = 1.0f / ((1.0f + q2) * (1.0f + q2));
    const float k = 1.0f + intensity * (f - 1.0f);
    for (int c = 0; c < 3; ++c) r.out[4 * i + c] = s[4 * i + c] * k;
    r.out[4 * i + 3] = s[4 * i + 3];
  }
}

std::optional<Image> vignette(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const float intensity = static_cast<float>(f.number("inputIntensity"));
  const float radius = static_cast<float>(f.number("inputRadius"));
  const cg::Rect e = in->extent();
  if (intensity == 0 || radius == 0 || e.isEmpty() || e.isInfinite()) return in;
  const double half = 0.5 * std::hypot(e.width(), e.height());
  return pointImage(*in, vignetteRow,
                    {static_cast<float>(e.midX()), static_cast<float>(e.midY()),
                     static_cast<float>(1.0 / half), radius, intensity});
}

}  // namespace

void addVignetteFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIVignette", "Vignette", kKeys, vignette});
}

}  // namespace ci
