/*
 * Registers CIColorClamp, which limits each unpremultiplied component to a range given by two
 * vectors. colorClamp() packs the vectors into eight floats and hands them to pointImage() with
 * colorClampRow(), which unpacks them in the same order, minimum first, so the two functions must
 * change together.
 */
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputMinComponents", KeyType::Vector, Vector(0, 0, 0, 0), {}, {}, "Minimum Components"},
    {"inputMaxComponents", KeyType::Vector, Vector(1, 1, 1, 1), {}, {}, "Maximum Components"}};

// Clamps unpremultiplied RGBA between the two vectors.
void colorClampRow(const Row& r) {
  F8 lo[4], hi[4];
  for (int c = 0; c < 4; ++c) lo[c] = splat(r.p[c]), hi[c] = splat(r.p[4 + c]);
  // std::clamp's order of tests, so NaN stays NaN.
  auto clamp = [](F8 v, F8 l, F8 h) { return v < l ? l : (h < v ? h : v); };
  forBlocks<1>(r, [&](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]);
    const F8 k = safeInverse(s.a);
    const F8 a = clamp(s.a, lo[3], hi[3]);
    // Colour is multiplied by the clamped alpha, not the old one, to keep the result
    // premultiplied: colour 0.8 with alpha limited to 0.25 is stored as 0.2.
    storePlanar(o, {clamp(s.r * k, lo[0], hi[0]) * a, clamp(s.g * k, lo[1], hi[1]) * a,
                    clamp(s.b * k, lo[2], hi[2]) * a, a});
  });
}

// Without an input image there is no output.
std::optional<Image> colorClamp(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const Vector lo = f.vector("inputMinComponents"), hi = f.vector("inputMaxComponents");
  std::vector<float> p;
  for (int c = 0; c < 4; ++c) p.push_back(static_cast<float>(lo.value(c)));
  for (int c = 0; c < 4; ++c) p.push_back(static_cast<float>(hi.value(c)));
  return pointImage(*in, colorClampRow, std::move(p));
}

}  // namespace

void addColorClampFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIColorClamp", "Color Clamp", kKeys, colorClamp});
}

}  // namespace ci
