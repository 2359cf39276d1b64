#pragma once

#include <string>
#include <vector>

namespace tools {

// One bundle font: the PostScript name the program asks for and the file that serves it
// (the real face, or a free stand-in). The bundle keeps it as fonts/<name>.<extension>.
struct BundleFont {
  std::string name;
  std::string source;  // absolute path
  std::string fileName() const;
};

// The fonts of a font list ({"fonts": [{"name", "npm": path under node_modules | "file"}]}).
std::vector<BundleFont> loadFontList(const std::string& path, const std::string& nodeModules);

// A fontconfig file for the bundle's fonts folder: each file, whatever face it holds, is
// known by its bundle name as PostScript name and family.
std::string fontConfig(const std::vector<BundleFont>& fonts);

}  // namespace tools
