#include <algorithm>

#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputAmount", KeyType::Number, 0.0, -1.0, 1.0, "Amount"}};

// Saturation scaled by 1 + amount × (1 − s), s the pixel's own saturation (max − min): muted
// colours move most, saturated ones and skin tones little.
void vibranceRow(const Row& r) {
  const float amount = r.p[0];
  mapUnpremultiplied(r, [&](float* c) {
    const float mx = std::max(c[0], std::max(c[1], c[2]));
    const float mn = std::min(c[0], std::min(c[1], c[2]));
    const float s = std::clamp(mx - mn, 0.0f, 1.0f);
    const float k = 1.0f + amount * (1.0f - s);
    const float y = kLumaR * c[0] + kLumaG * c[1] + kLumaB * c[2];
    for (int i = 0; i < 3; ++i) c[i] = y + (c[i] - y) * k;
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
