/*
 * Collects the filter definitions by passing one local vector through the registration functions
 * in a fixed order, then returns it by value, so each call builds a new list. A filter whose
 * registration function is not called here does not enter the list.
 */
#include "platform/coreimage/BuiltinFilters.h"

namespace ci {

std::vector<FilterDefinition> builtinFilterDefinitions() {
  std::vector<FilterDefinition> d;
  addColorMatrixFilter(d);
  addBlendModeFilters(d);
  addConstantColorGenerator(d);
  addGaussianBlurFilter(d);
  addAffineTransformFilter(d);
  addBloomFilter(d);
  addSharpenLuminanceFilter(d);
  addMotionBlurFilter(d);
  addLanczosScaleTransformFilter(d);
  addPixellateFilters(d);
  addColorControlsFilter(d);
  addVibranceFilter(d);
  addTemperatureAndTintFilter(d);
  addHighlightShadowAdjustFilter(d);
  addColorClampFilter(d);
  addColorInvertFilter(d);
  addToneCurveFilters(d);
  addVignetteFilter(d);
  addRandomGenerator(d);
  addRadialGradientFilter(d);
  addBlendWithMaskFilters(d);
  return d;
}

}  // namespace ci
