/*
 * Looks up the names of a text list in a bundle and collects the ones it lacks, while an
 * unreadable list or an unknown kind throws.
 */
#include "tools/BundleCheck.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/foundation/Error.h"

namespace tools {

std::vector<std::string> missingResources(const fnd::Bundle& bundle, const std::string& listPath) {
  std::ifstream in(listPath);
  if (!in) throw fnd::Error("bundle check: cannot open " + listPath);
  nlohmann::json colors = nlohmann::json::object();
  if (auto path = bundle.path("colors", "json")) {
    std::ifstream c(*path);
    // Parsing with exceptions off turns malformed JSON into a discarded value, which fails the
    // is_object test below, so all listed colours then count as missing.
    colors = nlohmann::json::parse(c, nullptr, false);
  }
  std::vector<std::string> missing;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind, name, folder;
    // A line without a third word leaves folder empty.
    words >> kind >> name >> folder;
    bool found = false;
    if (kind == "image") {
      found = bundle.path(name, "png", folder).has_value();
    } else if (kind == "file") {
      found = bundle.path(name, "", folder).has_value();
    } else if (kind == "color") {
      found = colors.is_object() && colors.contains(name);
    } else if (kind == "font") {
      // Fonts are looked up in fonts, whatever folder the line gives.
      found = bundle.path(name, "ttf", "fonts") || bundle.path(name, "otf", "fonts");
    } else {
      throw fnd::Error("bundle check: unknown kind in \"" + line + "\"");
    }
    if (!found) missing.push_back(kind + " " + name);
  }
  return missing;
}

}  // namespace tools
