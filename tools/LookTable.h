#pragma once

#include "tools/LookRecipe.h"
#include "tools/Raster.h"

namespace tools {

// The look-up-table picture: 512 x 512 RGBA in 8 x 8 tiles of 64 x 64. Tile k holds blue
// step k at tile row k / 8 (from the top) and tile column k % 8; inside a tile red grows
// to the right and green downwards. Step s stands for the value s / 63.
constexpr int kLookSteps = 64;
constexpr int kLookTableSide = 512;

Raster bakeLookTable(const LookRecipe& recipe);

// The colour the table gives for c, interpolated between the 8 surrounding steps, as the
// lookup shader samples it.
Rgb sampleLookTable(const Raster& table, Rgb c);

// The picture through the table (RGBA in, RGBA out; alpha kept).
Raster applyLookTable(const Raster& picture, const Raster& table);

}  // namespace tools
