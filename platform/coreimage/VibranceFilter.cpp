#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputAmount", KeyType::Number, 0.0, -1.0, 1.0, "Amount"}};

// Saturation scaled by 1 + amount × (1 − s), s the pixel's own saturation (max − min): muted
// colours move most, saturated ones and skin tones little.
// On premultiplied values: y + (c − y)·k scales with alpha, only the saturation needs 1 / a.
void vibranceRow(const Row& r) {
  const float amount = r.p[0];
  forBlocks<1>(r, [amount](const float* const* in, float* o, int) {
    const Planar s = loadPlanar(in[0]);
    const auto pos = s.a > 0;
    const F8 mx = vmax(s.r, vmax(s.g, s.b)), mn = vmin(s.r, vmin(s.g, s.b));
    const F8 d = (mx - mn) * safeInverse(s.a);
    const F8 sat = d < 0 ? F8{} : (1 < d ? splat(1) : d);
    const F8 k = 1.0f + amount * (1.0f - sat);
    const F8 y = kLumaR * s.r + kLumaG * s.g + kLumaB * s.b;
    auto mix = [&](F8 c) { return pos ? y + (c - y) * k : 0.0f; };
    storePlanar(o, {mix(s.r), mix(s.g), mix(s.b), s.a});
  });
}

std::optional<Image> vibrance(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const float amount = static_cast<float>(f.number("inputAmount"));
  if (amount == 0) return in;
  return pointImage(*in, vibranceRow, {amount});
}

}  // namespace

void addVibranceFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIVibrance", "Vibrance", kKeys, vibrance});
}

}  // namespace ci
