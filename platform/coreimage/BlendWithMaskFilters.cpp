// CIBlendWithMask (mask from the green channel) and CIBlendWithAlphaMask (from alpha).
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputBackgroundImage", KeyType::Image, {}, {}, {}, "Background Image"},
                       {"inputMaskImage", KeyType::Image, {}, {}, {}, "Mask Image"}};

// Interpolates each lane, alpha included, from background to input by the mask's value t: with b =
// 0.2, s = 0.8 and t = 0.25 the result is 0.2 + 0.6 · 0.25 = 0.35.
template <int kChannel>
void maskRow(const Row& r) {
  const float* s = r.in[0];
  const float* b = r.in[1];
  const float* m = r.in[2];
  for (int i = 0; i < r.n; ++i) {
    const float t = m[4 * i + kChannel];
    for (int c = 0; c < 4; ++c) r.out[4 * i + c] = b[4 * i + c] + (s[4 * i + c] - b[4 * i + c]) * t;
  }
}

template <int kChannel>
std::optional<Image> blendWithMask(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  auto bg = f.image("inputBackgroundImage");
  auto mask = f.image("inputMaskImage");
  // Only the input is required; a background or mask that is not set becomes an empty image.
  if (!in) return std::nullopt;
  const Image background = bg ? *bg : Image();
  const Image m = mask ? *mask : Image();
  // Beyond the background the result is s · t, which needs both input and mask. In one dimension,
  // background 0–10, input 5–20 and mask 0–15 give 0–15.
  const cg::Rect extent = background.extent().unionWith(in->extent().intersection(m.extent()));
  if (extent.isEmpty()) return Image();
  return Image(
      makeRowNode({in->node(), background.node(), m.node()}, maskRow<kChannel>, {}, extent),
      Sampling::Linear);
}

}  // namespace

void addBlendWithMaskFilters(std::vector<FilterDefinition>& d) {
  // Pixels are stored R, G, B, A, so channel 1 is green and 3 is alpha.
  d.push_back({"CIBlendWithMask", "Blend With Mask", kKeys, blendWithMask<1>});
  d.push_back({"CIBlendWithAlphaMask", "Blend With Alpha Mask", kKeys, blendWithMask<3>});
}

}  // namespace ci
