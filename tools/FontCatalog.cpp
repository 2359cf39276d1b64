/*
 * Turns a JSON font list into bundle file names and a fontconfig file that gives those files their
 * bundle names. loadFontList resolves where each font comes from, and fontConfig writes one scan
 * rule per font, using the file name that BundleFont derives. The rules match on that file name,
 * so the files have to sit in a folder called fonts under exactly those names.
 */
#include "tools/FontCatalog.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace tools {
namespace {

// Works character by character, so an ampersand it has just written is not escaped again.
std::string xmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string BundleFont::fileName() const {
  // Only the extension comes from the source: Tippa with /y/Other.otf becomes Tippa.otf.
  return name + std::filesystem::path(source).extension().string();
}

std::vector<BundleFont> loadFontList(const std::string& path, const std::string& nodeModules) {
  std::ifstream in(path);
  if (!in) throw fnd::Error("font list: cannot open " + path);
  std::vector<BundleFont> out;
  try {
    const nlohmann::json list = nlohmann::json::parse(in);
    for (const auto& f : list.at("fonts")) {
      std::string name = f.at("name");
      // The name becomes a file name, so a slash would point into another folder.
      if (name.empty() || name.find('/') != std::string::npos) {
        throw fnd::Error("font list: bad name \"" + name + "\"");
      }
      // npm wins when an entry has both keys.
      std::string source = f.contains("npm") ? nodeModules + "/" + f.at("npm").get<std::string>()
                                             : f.at("file").get<std::string>();
      out.push_back({name, source});
    }
  } catch (const nlohmann::json::exception& e) {
    // Malformed JSON and missing or mistyped keys end up here and leave as one error type that
    // names the list.
    throw fnd::Error("font list: " + path + ": " + e.what());
  }
  return out;
}

std::string fontConfig(const std::vector<BundleFont>& fonts) {
  std::string out =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<!-- The bundle's fonts, each known by the PostScript name of its file. -->\n"
      "<fontconfig>\n";
  for (const auto& f : fonts) {
    std::string file = xmlEscaped("/fonts/" + f.fileName());
    std::string name = xmlEscaped(f.name);
    out += "  <match target=\"scan\">\n";
    // contains lets the rule match wherever the bundle folder lies.
    out += "    <test name=\"file\" compare=\"contains\"><string>" + file + "</string></test>\n";
    out +=
        "    <edit name=\"postscriptname\" mode=\"assign\"><string>" + name + "</string></edit>\n";
    out +=
        "    <edit name=\"family\" mode=\"assign_replace\"><string>" + name + "</string></edit>\n";
    out += "  </match>\n";
  }
  out += "</fontconfig>\n";
  return out;
}

}  // namespace tools
