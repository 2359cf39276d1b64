/*
 * Declares the function that gathers the built-in filter definitions, together with the
 * registration functions it calls. Each registration function takes the shared vector by reference
 * and returns nothing, so what it adds to the vector is its whole result. A new filter file needs
 * both a declaration here and a call in builtinFilterDefinitions().
 */
#pragma once

// The built-in filters, one registration function per filter file (internal to coreimage).

#include <vector>

#include "platform/coreimage/Filter.h"

namespace ci {

// Returns the list by value, so the caller owns it and may change it without affecting the result
// of a later call.
std::vector<FilterDefinition> builtinFilterDefinitions();

void addColorMatrixFilter(std::vector<FilterDefinition>&);
void addBlendModeFilters(std::vector<FilterDefinition>&);
void addConstantColorGenerator(std::vector<FilterDefinition>&);
void addGaussianBlurFilter(std::vector<FilterDefinition>&);
void addAffineTransformFilter(std::vector<FilterDefinition>&);
void addBloomFilter(std::vector<FilterDefinition>&);
void addSharpenLuminanceFilter(std::vector<FilterDefinition>&);
void addMotionBlurFilter(std::vector<FilterDefinition>&);
void addLanczosScaleTransformFilter(std::vector<FilterDefinition>&);
void addPixellateFilters(std::vector<FilterDefinition>&);
void addColorControlsFilter(std::vector<FilterDefinition>&);
void addVibranceFilter(std::vector<FilterDefinition>&);
void addTemperatureAndTintFilter(std::vector<FilterDefinition>&);
void addHighlightShadowAdjustFilter(std::vector<FilterDefinition>&);
void addColorClampFilter(std::vector<FilterDefinition>&);
void addColorInvertFilter(std::vector<FilterDefinition>&);
void addToneCurveFilters(std::vector<FilterDefinition>&);
void addVignetteFilter(std::vector<FilterDefinition>&);
void addRandomGenerator(std::vector<FilterDefinition>&);
void addRadialGradientFilter(std::vector<FilterDefinition>&);
void addBlendWithMaskFilters(std::vector<FilterDefinition>&);

}  // namespace ci
