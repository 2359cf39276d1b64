#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputSaturation", KeyType::Number, 1.0, 0.0, 2.0, "Saturation"},
                       {"inputBrightness", KeyType::Number, 0.0, -1.0, 1.0, "Brightness"},
                       {"inputContrast", KeyType::Number, 1.0, 0.25, 4.0, "Contrast"}};

// Saturation mixes with the Rec. 709 luma, brightness adds, contrast scales about 0.5, all on
// unpremultiplied colour c. Premultiplied, c' · a = (y + (s − y) · sat) · con + ((bright − 0.5) ·
// con + 0.5) · a with s and y premultiplied, so no division is needed; where a ≤ 0 the colour
// counts as 0.
void colorControlsRow(const Row& r) {
  const F8 sat = splat(r.p[0]), con = splat(r.p[2]);
  const F8 offset = splat((r.p[1] - 0.5f) * r.p[2] + 0.5f);
  forBlocks<1>(r, [&](const float* const* in, float* o, int) {
    Planar s = loadPlanar(in[0]);
    const auto pos = s.a > 0;
    s.r = pos ? s.r : 0.0f, s.g = pos ? s.g : 0.0f, s.b = pos ? s.b : 0.0f;
    const F8 y = kLumaR * s.r + kLumaG * s.g + kLumaB * s.b;
    const F8 oa = offset * s.a;
    storePlanar(o, {(y + (s.r - y) * sat) * con + oa, (y + (s.g - y) * sat) * con + oa,
                    (y + (s.b - y) * sat) * con + oa, s.a});
  });
}

std::optional<Image> colorControls(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const float sat = static_cast<float>(f.number("inputSaturation"));
  const float bright = static_cast<float>(f.number("inputBrightness"));
  const float con = static_cast<float>(f.number("inputContrast"));
  if (sat == 1 && bright == 0 && con == 1) return in;
  return pointImage(*in, colorControlsRow, {sat, bright, con});
}

}  // namespace

void addColorControlsFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIColorControls", "Color Controls", kKeys, colorControls});
}

}  // namespace ci
