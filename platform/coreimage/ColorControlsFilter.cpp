#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputSaturation", KeyType::Number, 1.0, 0.0, 2.0, "Saturation"},
                       {"inputBrightness", KeyType::Number, 0.0, -1.0, 1.0, "Brightness"},
                       {"inputContrast", KeyType::Number, 1.0, 0.25, 4.0, "Contrast"}};

// Saturation mixes with the Rec. 709 luma, brightness adds, contrast scales about 0.5.
void colorControlsRow(const Row& r) {
  const float sat = r.p[0], bright = r.p[1], con = r.p[2];
  mapUnpremultiplied(r, [&](float* c) {
    const float y = kLumaR * c[0] + kLumaG * c[1] + kLumaB * c[2];
    for (int k = 0; k < 3; ++k) c[k] = ((y + (c[k] - y) * sat + bright) - 0.5f) * con + 0.5f;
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
