#include <algorithm>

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
  const float* lo = r.p;
  const float* hi = r.p + 4;
  const float* s = r.in[0];
  for (int i = 0; i < r.n; ++i, s += 4) {
    float* o = r.out + 4 * i;
    const float a0 = s[3];
    const float k = a0 > 0 ? 1.0f / a0 : 0.0f;
    const float a = std::clamp(a0, lo[3], hi[3]);
    for (int c = 0; c < 3; ++c) o[c] = std::clamp(s[c] * k, lo[c], hi[c]) * a;
    o[3] = a;
  }
}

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
