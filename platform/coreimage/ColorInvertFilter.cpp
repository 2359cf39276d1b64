#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"}};

// 1 − colour on unpremultiplied values: a − c in premultiplied form.
void invertRow(const Row& r) {
  const float* s = r.in[0];
  for (int i = 0; i < 4 * r.n; i += 4) {
    const float a = s[i + 3];
    r.out[i] = a - s[i], r.out[i + 1] = a - s[i + 1], r.out[i + 2] = a - s[i + 2];
    r.out[i + 3] = a;
  }
}

std::optional<Image> colorInvert(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  return pointImage(*in, invertRow, {});
}

}  // namespace

void addColorInvertFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIColorInvert", "Color Invert", kKeys, colorInvert});
}

}  // namespace ci
