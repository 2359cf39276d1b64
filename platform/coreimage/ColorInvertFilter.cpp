/*
 * Registers CIColorInvert, which inverts colour and keeps alpha.
 */
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/PointOps.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"}};

// 1 − colour on unpremultiplied values: a − c in premultiplied form.
void invertRow(const Row& r) {
  forBlocks<1>(r, [](const float* const* in, float* o, int) {
    for (int j = 0; j < 32; j += 8) {
      const F8 s = loadF8(in[0] + j);
      // The subtraction leaves a − a = 0 in the alpha lane, so alpha is put back from s. Colour
      // 0.2 at alpha 0.5 gives 0.5 − 0.1 = 0.4.
      storeF8(o + j, withAlpha(alphaOf(s) - s, s));
    }
  });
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
