#include "platform/coreimage/BuiltinFilters.h"

namespace ci {

std::vector<FilterDefinition> builtinFilterDefinitions() {
  std::vector<FilterDefinition> d;
  addColorMatrixFilter(d);
  addBlendModeFilters(d);
  addConstantColorGenerator(d);
  addGaussianBlurFilter(d);
  addAffineTransformFilter(d);
  return d;
}

}  // namespace ci
