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

// A curve on [2^-octaves, 2) from its values at 1024 points an octave, read with linear
// interpolation: within a few units in the last place of the curve's own values (the float
// pow's own rounding is of that size), at a table read instead of a pow.
class OctaveCurve {
 public:
  OctaveCurve(float (*f)(float), int octaves)
      : octaves_(octaves), t_(static_cast<std::size_t>(octaves + 1) * (kSteps + 1)) {
    for (int o = 0; o <= octaves; ++o)
      for (int i = 0; i <= kSteps; ++i)
        t_[static_cast<std::size_t>(o) * (kSteps + 1) + i] =
            f(std::ldexp(1.0f + float(i) / kSteps, o - octaves));
  }
  // Eight values, each in [2^-octaves, 2) where `in` is set; the other lanes read the table's
  // first entry.
  F8 operator()(F8 v, I8 in) const {
    U8 bits;
    std::memcpy(&bits, &v, sizeof bits);
    const I8 octave = (I8)(bits >> 23) - (127 - octaves_);
    const I8 m = (I8)(bits & 0x7fffffu);
    const I8 i = in ? octave * (kSteps + 1) + (m >> 13) : I8{};
    const F8 p0 = gatherF8(t_.data(), i), p1 = gatherF8(t_.data() + 1, i);
    return p0 + __builtin_convertvector(m & 0x1fff, F8) * 0x1p-13f * (p1 - p0);
  }

 private:
  static constexpr int kSteps = 1024;
  int octaves_;
  std::vector<float> t_;
};

// A transfer function on unpremultiplied colour, eight pixels at a time: the straight part
// below `knee` is v × slope (or v / divisor), the curved part up to 2 comes from the table, both
// extended to negative values by symmetry; other values (larger, or not numbers) take `exact`.
struct Transfer {
  const OctaveCurve& curve;
  float knee, slope, divisor;
  float (*exact)(float);

  F8 operator()(F8 v) const {
    const I8 sign = (I8)v & INT32_MIN;
    const F8 a = (F8)((I8)v ^ sign);
    const I8 straight = a <= knee, inTable = a > knee && a < 2.0f;
    const F8 r = inTable ? curve(a, inTable) : a * slope / divisor;
    F8 out = (F8)((I8)r ^ sign);
    if (!allLanes(straight | inTable))
      for (int j = 0; j < 8; ++j)
        if (!(straight[j] | inTable[j])) out[j] = exact(v[j]);
    return out;
  }

  void row(const Row& r) const {
    forBlocks<1>(r, [this](const float* const* in, float* o, int) {
      Planar p = loadPlanar(in[0]);
      if (allLanes(p.a == 1.0f)) {
        p.r = (*this)(p.r), p.g = (*this)(p.g), p.b = (*this)(p.b);
      } else {
        const F8 k = safeInverse(p.a);
        p.r = (*this)(p.r * k) * p.a, p.g = (*this)(p.g * k) * p.a, p.b = (*this)(p.b * k) * p.a;
      }
      storePlanar(o, p);
    });
  }
};

// The curved parts start at 0.0031308 (above 2^-9) and at 0.04045 (above 2^-5).
void toSrgbRow(const Row& r) {
  static const OctaveCurve curve(encodeCurve, 9);
  static const Transfer t{curve, 0.0031308f, 12.92f, 1.0f, linearToSrgb};
  t.row(r);
}

void toLinearRow(const Row& r) {
  static const OctaveCurve curve(decodeCurve, 5);
  static const Transfer t{curve, 0.04045f, 1.0f, 12.92f, srgbToLinear};
  t.row(r);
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
