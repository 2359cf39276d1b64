// The two sRGB tone-curve filters, each the inverse of the other.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"}};

// The curved parts of the two transfer functions, as srgbToLinear and linearToSrgb compute
// them.
float encodeCurve(float v) { return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f; }
float decodeCurve(float v) { return std::pow((v + 0.055f) / 1.055f, 2.4f); }

// A curve on [2^-octaves, 1) from its values at 1024 points an octave, read with linear
// interpolation: within a few units in the last place of the curve's own values (the float
// pow's own rounding is of that size), at a table read instead of a pow.
class OctaveCurve {
 public:
  OctaveCurve(float (*f)(float), int octaves)
      : octaves_(octaves), t_(static_cast<std::size_t>(octaves) * (kSteps + 1)) {
    for (int o = 0; o < octaves; ++o)
      for (int i = 0; i <= kSteps; ++i)
        t_[static_cast<std::size_t>(o) * (kSteps + 1) + i] =
            f(std::ldexp(1.0f + float(i) / kSteps, o - octaves));
  }
  // v in [2^-octaves, 1).
  float operator()(float v) const {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    const int octave = static_cast<int>(bits >> 23) - 127 + octaves_;
    const std::uint32_t m = bits & 0x7fffffu;
    const float* p = t_.data() + static_cast<std::size_t>(octave) * (kSteps + 1) + (m >> 13);
    return p[0] + static_cast<float>(m & 0x1fffu) * 0x1p-13f * (p[1] - p[0]);
  }

 private:
  static constexpr int kSteps = 1024;
  int octaves_;
  std::vector<float> t_;
};

// The curved part starts at 0.0031308 (above 2^-9) and at 0.04045 (above 2^-5); other values
// (the straight part, and values outside 0…1) take the functions themselves.
float toSrgb(float v) {
  static const OctaveCurve curve(encodeCurve, 9);
  return v > 0.0031308f && v < 1.0f ? curve(v) : linearToSrgb(v);
}

float toLinear(float v) {
  static const OctaveCurve curve(decodeCurve, 5);
  return v > 0.04045f && v < 1.0f ? curve(v) : srgbToLinear(v);
}

void toSrgbRow(const Row& r) {
  mapUnpremultiplied(r, [](float* c) {
    for (int k = 0; k < 3; ++k) c[k] = toSrgb(c[k]);
  });
}

void toLinearRow(const Row& r) {
  mapUnpremultiplied(r, [](float* c) {
    for (int k = 0; k < 3; ++k) c[k] = toLinear(c[k]);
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
