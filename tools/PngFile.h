#pragma once

#include <filesystem>

#include "tools/Raster.h"

namespace tools {

// Writes the raster as a PNG with the graphics layer's encoder (no time stamps: same pixels,
// same bytes), atomically.
void writePng(const std::filesystem::path& path, const Raster& raster);

// Reads a PNG as 8-bit straight RGBA in sRGB.
Raster readPng(const std::filesystem::path& path);

}  // namespace tools
