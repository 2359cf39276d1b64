#pragma once

// The built-in filters, one registration function per filter file (internal to coreimage).

#include <vector>

#include "platform/coreimage/Filter.h"

namespace ci {

std::vector<FilterDefinition> builtinFilterDefinitions();

void addColorMatrixFilter(std::vector<FilterDefinition>&);
void addBlendModeFilters(std::vector<FilterDefinition>&);
void addConstantColorGenerator(std::vector<FilterDefinition>&);
void addGaussianBlurFilter(std::vector<FilterDefinition>&);
void addAffineTransformFilter(std::vector<FilterDefinition>&);

}  // namespace ci
