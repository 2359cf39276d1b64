#include <algorithm>

#include "platform/coreimage/Blur.h"
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputRadius", KeyType::Number, 0.0, 0.0, 10.0, "Radius"},
    {"inputShadowAmount", KeyType::Number, 0.0, -1.0, 1.0, "Shadow Amount"},
    {"inputHighlightAmount", KeyType::Number, 1.0, 0.0, 1.0, "Highlight Amount"}};

// Tone curves on luma Y: shadows lift (or deepen) by s·1.5·Y(1−Y)², highlights compress by
// (1−h)·1.5·Y²(1−Y); colour is scaled by Y'/Y so hue and saturation stay.
// The factor max(Y', 0)/Y for unpremultiplied luma y (1 where y ≤ 0). With t = min(y, 1) the
// curve's terms over y are s·u² − h·t·u for y ≤ 1 (t = y) and vanish above (u = 0), so no
// division is needed.
inline F8 toneScale(F8 y, F8 shadow, F8 highlight) {
  const auto pos = y > 0;
  const F8 t = vmin(pos ? y : 0.0f, splat(1.0f));
  const F8 u = 1.0f - t;
  return pos ? vmax(1.0f + shadow * u * u - highlight * t * u, F8{}) : 1.0f;
}

// p: shadow amount, highlight amount; the curve weights 1.5·s and 1.5·(1 − h).
void highlightShadowRow(const Row& r) {
  const F8 shadow = splat(r.p[0] * 1.5f), highlight = splat((1.0f - r.p[1]) * 1.5f);
  forBlocks<1>(r, [&](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]);
    const auto pos = s.a > 0;
    const F8 y = (kLumaR * s.r + kLumaG * s.g + kLumaB * s.b) * safeInverse(s.a);
    const F8 k = pos ? toneScale(y, shadow, highlight) : 0.0f;
    storePlanar(o, {s.r * k, s.g * k, s.b * k, s.a});
  });
}

// With a radius the tone curve reads the local (blurred) luma: in[1] is the blurred image and
// the colour is scaled by Yb'/Yb, so detail within a region keeps its contrast.
void localHighlightShadowRow(const Row& r) {
  const F8 shadow = splat(r.p[0] * 1.5f), highlight = splat((1.0f - r.p[1]) * 1.5f);
  forBlocks<2>(r, [&](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]), b = loadPlanar(in[1]);
    const F8 y = (kLumaR * b.r + kLumaG * b.g + kLumaB * b.b) * safeInverse(b.a);
    const F8 k = toneScale(y, shadow, highlight);
    storePlanar(o, {s.r * k, s.g * k, s.b * k, s.a});
  });
}

std::optional<Image> highlightShadow(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const float shadow = static_cast<float>(f.number("inputShadowAmount"));
  const float highlight = static_cast<float>(f.number("inputHighlightAmount"));
  if (shadow == 0 && highlight == 1) return in;
  const double radius = std::min(f.number("inputRadius"), kMaxBlurRadius);
  if (radius > 0 && !in->isEmpty()) {
    const NodePtr blurred = makeGaussianNode(makeClampNode(in->node()), radius);
    return Image(makeRowNode({in->node(), blurred}, localHighlightShadowRow, {shadow, highlight},
                             in->extent()),
                 in->sampling());
  }
  return pointImage(*in, highlightShadowRow, {shadow, highlight});
}

}  // namespace

void addHighlightShadowAdjustFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIHighlightShadowAdjust", "Highlight and Shadow Adjust", kKeys, highlightShadow});
}

}  // namespace ci
