#pragma once

#include <nlohmann/json_fwd.hpp>

#include "tools/Raster.h"

namespace tools {

// An icon from its recipe ({"name", "shape", "size": [w, h], "color": [r, g, b, a]}): a
// shape drawn in one colour on a transparent square.
Raster makeIcon(const nlohmann::json& recipe);

}  // namespace tools
