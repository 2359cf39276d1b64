#pragma once

#include <string>
#include <vector>

namespace tools {

// The first line of a kernel library manifest; the names follow, one a line.
inline constexpr const char* kKernelManifestHeader = "MIRVOK-METALLIB 1";

// Reads a kernel list ('#' comments and blank lines skipped); throws on a name that is not
// an identifier or appears twice.
std::vector<std::string> readKernelList(const std::string& path);

// Writes the manifest atomically.
void writeKernelManifest(const std::string& path, const std::vector<std::string>& names);

}  // namespace tools
