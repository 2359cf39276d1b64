/*
 * Paints an unbounded radial blend between two colours, with no input image. radialGradient does
 * the shared work up front: it orders the radii, converts the colours and packs everything into
 * one list of floats. gradientRow then works row by row and reads those floats by position, so the
 * packing order and the reading offsets must change together.
 */
#include <algorithm>
#include <cmath>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputCenter", KeyType::Vector, Vector(150, 150), {}, {}, "Center"},
                       {"inputRadius0", KeyType::Number, 5.0, 0.0, 800.0, "Radius 1"},
                       {"inputRadius1", KeyType::Number, 100.0, 0.0, 800.0, "Radius 2"},
                       {"inputColor0", KeyType::Color, Color::white(), {}, {}, "Color 1"},
                       {"inputColor1", KeyType::Color, Color::black(), {}, {}, "Color 2"}};

// Colour 0 inside radius 0, colour 1 outside radius 1, linear in between.
// p: cx, cy, r0, 1 / (r1 − r0) (0 for a step), colour 0, colour 1 (premultiplied).
void gradientRow(const Row& r) {
  const float cx = r.p[0], cy = r.p[1], r0 = r.p[2], inv = r.p[3];
  const float* c0 = r.p + 4;
  const float* c1 = r.p + 8;
  // Half a pixel is added so that distances are measured from pixel centres.
  const float dy = r.y + 0.5f - cy;
  for (int i = 0; i < r.n; ++i) {
    const float dx = r.x + i + 0.5f - cx;
    const float d = std::sqrt(dx * dx + dy * dy);
    // With radii 5 and 100, inv is 1/95, so a pixel 52.5 away gets t = 0.5. Equal radii arrive as
    // inv = 0 and give a hard edge at r0.
    const float t = inv > 0 ? std::clamp((d - r0) * inv, 0.0f, 1.0f) : (d < r0 ? 0.0f : 1.0f);
    for (int c = 0; c < 4; ++c) r.out[4 * i + c] = c0[c] + (c1[c] - c0[c]) * t;
  }
}

std::optional<Image> radialGradient(const BuiltinFilterAccess& f) {
  const Vector c = f.vector("inputCenter");
  const double r0 = f.number("inputRadius0"), r1 = f.number("inputRadius1");
  const auto c0 = workingColor(f.color("inputColor0")), c1 = workingColor(f.color("inputColor1"));
  // The radii may come in either order: the colours follow their radii.
  const bool swap = r1 < r0;
  // Radii given as 100 and 5 become lo 5 and hi 100, and colour 1 then fills the centre.
  const double lo = swap ? r1 : r0, hi = swap ? r0 : r1;
  const auto& a = swap ? c1 : c0;
  const auto& b = swap ? c0 : c1;
  std::vector<float> p{static_cast<float>(c.x()), static_cast<float>(c.y()), static_cast<float>(lo),
                       hi > lo ? static_cast<float>(1.0 / (hi - lo)) : 0.0f};
  p.insert(p.end(), a.begin(), a.end());
  p.insert(p.end(), b.begin(), b.end());
  return Image(makeRowNode({}, gradientRow, std::move(p), cg::Rect::infinite()), Sampling::Linear);
}

}  // namespace

void addRadialGradientFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIRadialGradient", "Radial Gradient", kKeys, radialGradient});
}

}  // namespace ci
