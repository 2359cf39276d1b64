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
  const I8 lane{kPlanarLane[0], kPlanarLane[1], kPlanarLane[2], kPlanarLane[3],
                kPlanarLane[4], kPlanarLane[5], kPlanarLane[6], kPlanarLane[7]};
  forBlocks<1>(r, [&](const float* const* in, float* o, int x) {
    const Planar s = loadPlanar(in[0]);
    const F8 dx = (__builtin_convertvector(x + lane, F8) + 0.5f - cx) * inv;
    const F8 q2 = (dx * dx + dy * dy) * radius * radius;
    const F8 f = 1.0f / ((1.0f + q2) * (1.0f + q2));
    const F8 k = 1.0f + intensity * (f - 1.0f);
    storePlanar(o, {s.r * k, s.g * k, s.b * k, s.a});
  });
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
