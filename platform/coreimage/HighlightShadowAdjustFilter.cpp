#include <algorithm>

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

std::optional<Image> highlightShadow(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const float shadow = static_cast<float>(f.number("inputShadowAmount"));
  const float highlight = static_cast<float>(f.number("inputHighlightAmount"));
  if (shadow == 0 && highlight == 1) return in;
  return pointImage(*in, highlightShadowRow, {shadow, highlight});
}

}  // namespace

void addHighlightShadowAdjustFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIHighlightShadowAdjust", "Highlight and Shadow Adjust", kKeys, highlightShadow});
}

}  // namespace ci
