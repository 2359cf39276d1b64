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
void highlightShadowRow(const Row& r) {
  const float shadow = r.p[0], highlight = r.p[1];
  mapUnpremultiplied(r, [&](float* c) {
    const float y = kLumaR * c[0] + kLumaG * c[1] + kLumaB * c[2];
    if (!(y > 0)) return;
    const float t = std::clamp(y, 0.0f, 1.0f);
    const float u = 1.0f - t;
    const float y2 = y + shadow * 1.5f * t * u * u - (1.0f - highlight) * 1.5f * t * t * u;
    const float k = std::max(y2, 0.0f) / y;
    c[0] *= k, c[1] *= k, c[2] *= k;
  });
}

// With a radius the tone curve reads the local (blurred) luma: in[1] is the blurred image and
// the colour is scaled by Yb'/Yb, so detail within a region keeps its contrast.
void localHighlightShadowRow(const Row& r) {
  const float shadow = r.p[0], highlight = r.p[1];
  const float* s = r.in[0];
  const float* b = r.in[1];
  for (int i = 0; i < r.n; ++i, s += 4, b += 4) {
    float* o = r.out + 4 * i;
    const float ba = b[3] > 0 ? 1.0f / b[3] : 0.0f;
    const float y = (kLumaR * b[0] + kLumaG * b[1] + kLumaB * b[2]) * ba;
    float k = 1.0f;
    if (y > 0) {
      const float t = std::clamp(y, 0.0f, 1.0f);
      const float u = 1.0f - t;
      const float y2 = y + shadow * 1.5f * t * u * u - (1.0f - highlight) * 1.5f * t * t * u;
      k = std::max(y2, 0.0f) / y;
    }
    o[0] = s[0] * k, o[1] = s[1] * k, o[2] = s[2] * k, o[3] = s[3];
  }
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
