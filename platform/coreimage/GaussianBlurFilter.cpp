#include <algorithm>
#include "platform/coreimage/Blur.h"

#include "platform/coreimage/BuiltinFilters.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputImage", KeyType::Image, {}, {}, {}, "Image"},
                       {"inputRadius", KeyType::Number, 10.0, 0.0, 100.0, "Radius"}};

// Core Image's radius is the Gaussian's standard deviation.
std::optional<Image> gaussianBlur(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  // Radii past kMaxBlurRadius blur like it (the image is one flat average long before).
  const double radius = std::min(f.number("inputRadius"), kMaxBlurRadius);
  if (!(radius > 0) || in->isEmpty()) return in;
  return Image(makeGaussianNode(in->node(), radius), in->sampling());
}

}  // namespace

void addGaussianBlurFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIGaussianBlur", "Gaussian Blur", kKeys, gaussianBlur});
}

}  // namespace ci
