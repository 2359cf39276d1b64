#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/Raster.h"

namespace tools {

// Every look of the recipe file (optionally only one family) applied to the photos, one
// labelled cell per look after an unfiltered "Original" cell, for people to judge the looks.
Raster lookContactSheet(const std::string& recipesPath, const std::filesystem::path& bundle,
                        const std::vector<std::filesystem::path>& photos,
                        const std::string& family = "");

// Pictures side by side in a grid of `columns`, each scaled to fit a cell of `cell` pixels
// and labelled with its file name.
Raster pictureSheet(const std::vector<std::filesystem::path>& pictures, int columns, int cell);

}  // namespace tools
