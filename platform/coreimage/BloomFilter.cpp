/*
 * Adds a glow to an image by blurring it and screening the scaled blur over the original. The
 * order {blurred, source} and the single intensity parameter must match what bloomRow reads by
 * index.
 */
#include <algorithm>

#include "platform/coreimage/Blur.h"
#include "platform/coreimage/BuiltinFilters.h"
#include "platform/coreimage/Nodes.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputRadius", KeyType::Number, 10.0, 0.0, 100.0, "Radius"},
                       {"inputIntensity", KeyType::Number, 0.5, 0.0, 1.0, "Intensity"}};

// The blurred image scaled by the intensity, screened over the source.
void bloomRow(const Row& r) {
  const float k = r.p[0];
  const float* b = r.in[0];
  const float* s = r.in[1];
  for (int i = 0; i < 4 * r.n; ++i) {
    const float g = k * b[i];
    // Screening brightens without passing 1 for values in 0 to 1: k = 0.5, b = 0.8 and s = 0.5
    // give g = 0.4 and 0.4 + 0.5 − 0.2 = 0.7.
    r.out[i] = g + s[i] - g * s[i];
  }
}

std::optional<Image> bloom(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  const double radius = std::min(f.number("inputRadius"), kMaxBlurRadius);
  const float intensity = static_cast<float>(f.number("inputIntensity"));
  // At zero intensity g is 0 and the source comes out unchanged, so the blur is skipped.
  if (in->isEmpty() || intensity == 0) return in;
  const NodePtr blurred = radius > 0 ? makeGaussianNode(in->node(), radius) : in->node();
  // The glow spreads past the picture, so the result takes the blur's wider extent: radius 10 adds
  // 30 pixels a side.
  return Image(makeRowNode({blurred, in->node()}, bloomRow, {intensity}, blurred->extent()),
               in->sampling());
}

}  // namespace

void addBloomFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIBloom", "Bloom", kKeys, bloom});
}

}  // namespace ci
