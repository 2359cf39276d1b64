#pragma once

#include <filesystem>

namespace mirvok::fuzz {

// Writes each target's seed inputs into `dir`/<target name>/, made by our own encoders and
// writers: pictures of every format and depth with EXIF, GPS and ICC data, a minimal DNG, links,
// JSON, defaults files, colours, movies, catalog documents and photo edit links.
void writeSeeds(const std::filesystem::path& dir);

}  // namespace mirvok::fuzz
