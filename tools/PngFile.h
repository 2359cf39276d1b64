#pragma once

#include <filesystem>

#include "tools/Raster.h"

namespace tools {

// Writes the raster as a PNG (no time stamp, fixed compression: same pixels, same bytes).
// Writes to a temporary file first and renames it into place.
void writePng(const std::filesystem::path& path, const Raster& raster);

// Reads a PNG as 8-bit RGBA.
Raster readPng(const std::filesystem::path& path);

}  // namespace tools
