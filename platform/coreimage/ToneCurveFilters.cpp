// The two sRGB tone-curve filters, each the inverse of the other.
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"}};

void toSrgbRow(const Row& r) {
  mapUnpremultiplied(r, [](float* c) {
    for (int k = 0; k < 3; ++k) c[k] = linearToSrgb(c[k]);
  });
}

void toLinearRow(const Row& r) {
  mapUnpremultiplied(r, [](float* c) {
    for (int k = 0; k < 3; ++k) c[k] = srgbToLinear(c[k]);
  });
}

template <RowFn fn>
std::optional<Image> toneCurve(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  return pointImage(*in, fn, {});
}

}  // namespace

void addToneCurveFilters(std::vector<FilterDefinition>& d) {
  d.push_back(
      {"CILinearToSRGBToneCurve", "Linear to sRGB Tone Curve", kKeys, toneCurve<toSrgbRow>});
  d.push_back(
      {"CISRGBToneCurveToLinear", "sRGB Tone Curve to Linear", kKeys, toneCurve<toLinearRow>});
}

}  // namespace ci
