#pragma once

#include <nlohmann/json_fwd.hpp>

#include "tools/Raster.h"

namespace tools {

// A procedural texture from its recipe ({"name", "kind", "size": [w, h], "seed", ...}).
// Light, dust and chroma textures are for screen blending (black leaves the picture
// alone), digital and paper ones mostly for overlay (mid grey leaves it alone), edges are
// transparent inside their frame.
Raster makeTexture(const nlohmann::json& recipe);

}  // namespace tools
