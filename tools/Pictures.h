#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

#include "tools/Raster.h"

namespace tools {

// A placeholder, preview or thumbnail picture from its recipe:
//   {"name", "kind": "photo", "photo": "coffee", "size": [w, h], "look": "LUT-…",
//    "caption": "…", "shade": 0.4}   a sample photo, cropped to fill, through a baked look;
//   {"kind": "placeholder"}           a grey card with a picture glyph;
//   {"kind": "empty-gallery", "color": [...]}   two fanned photos and a plus, on transparent;
//   {"kind": "gradient", "from": [r, g, b, a], "to": [...]}   top to bottom;
//   {"kind": "label", "text": "…", "family": "…", "color": [...], "background": [...]}.
// Photos are read from `photos` (name + ".png"), looks from the baked `bundle`.
Raster makePicture(const nlohmann::json& recipe, const std::filesystem::path& photos,
                   const std::filesystem::path& bundle);

}  // namespace tools
