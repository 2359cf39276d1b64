/*
 * Registers a filter that returns its input image moved through an affine transform, or no image
 * when the input is not set.
 */
#include "platform/coreimage/BuiltinFilters.h"

namespace ci {

namespace {

// The identity default leaves the image where it is.
const FilterKeys kKeys{
    {"inputImage", KeyType::Image, {}, {}, {}, "Image"},
    {"inputTransform", KeyType::Transform, cg::AffineTransform::identity(), {}, {}, "Transform"}};

std::optional<Image> affineTransform(const BuiltinFilterAccess& f) {
  auto in = f.image("inputImage");
  if (!in) return std::nullopt;
  return in->transformed(f.transform("inputTransform"));
}

}  // namespace

void addAffineTransformFilter(std::vector<FilterDefinition>& d) {
  d.push_back({"CIAffineTransform", "Affine Transform", kKeys, affineTransform});
}

}  // namespace ci
