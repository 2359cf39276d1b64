// mirvok-bake: turns the recipes of resources/ into the files of the bundle.
//   mirvok-bake look RECIPES NAME OUT.png
//   mirvok-bake manifest KERNELS.txt OUT
//   mirvok-bake texture RECIPES NAME OUT.png
//   mirvok-bake icon RECIPES NAME OUT.png
//   mirvok-bake picture RECIPES NAME OUT.png PHOTOS BUNDLE
//   mirvok-bake colors CATALOGUE OUT.json
//   mirvok-bake templates OUT.txt KEY RECIPES [KEY RECIPES]...
//   mirvok-bake font-config FONTS.json NODE_MODULES OUT.conf
//   mirvok-bake noise-frames WIDTH HEIGHT FRAMES SEED   (raw RGB24 on standard output)
//   mirvok-bake contact-sheet RECIPES BUNDLE OUT.png FAMILY|all PHOTO...
//   mirvok-bake picture-sheet OUT.png COLUMNS CELL PICTURE...
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "tools/Clip.h"
#include "tools/ContactSheet.h"
#include "tools/FontCatalog.h"
#include "tools/Icons.h"
#include "tools/KernelManifest.h"
#include "tools/LookRecipe.h"
#include "tools/LookTable.h"
#include "tools/Painter.h"
#include "tools/Pictures.h"
#include "tools/PngFile.h"
#include "tools/Textures.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/foundation/FileManager.h"

namespace {

using Args = std::vector<std::string>;

void bakeLook(const Args& a) {
  for (const auto& r : tools::loadLookRecipes(a.at(0))) {
    if (r.name == a.at(1)) {
      tools::writePng(a.at(2), tools::bakeLookTable(r));
      return;
    }
  }
  throw fnd::Error("look: no recipe named \"" + a.at(1) + "\"");
}

void bakeManifest(const Args& a) {
  tools::writeKernelManifest(a.at(1), tools::readKernelList(a.at(0)));
}

// The entry named `name` of the array `key` of a JSON recipe file.
nlohmann::json recipeNamed(const std::string& file, const char* key, const std::string& name) {
  std::ifstream in(file);
  if (!in) throw fnd::Error("cannot open " + file);
  nlohmann::json j = nlohmann::json::parse(in);
  for (const auto& e : j.at(key)) {
    if (e.at("name") == name) return e;
  }
  throw fnd::Error(std::string(key) + ": no recipe named \"" + name + "\"");
}

void bakeTexture(const Args& a) {
  tools::writePng(a.at(2), tools::makeTexture(recipeNamed(a.at(0), "textures", a.at(1))));
}

void bakeIcon(const Args& a) {
  tools::writePng(a.at(2), tools::makeIcon(recipeNamed(a.at(0), "icons", a.at(1))));
}

void bakePicture(const Args& a) {
  tools::writePng(a.at(2),
                  tools::makePicture(recipeNamed(a.at(0), "pictures", a.at(1)), a.at(3), a.at(4)));
}

// The colour catalogue, checked: every asset has a light and a dark "#RRGGBBAA".
void bakeColors(const Args& a) {
  std::ifstream in(a.at(0));
  if (!in) throw fnd::Error("cannot open " + a.at(0));
  nlohmann::json j = nlohmann::json::parse(in);
  static const std::regex hex("#[0-9A-F]{8}");
  for (const auto& [name, value] : j.items()) {
    for (const char* mode : {"light", "dark"}) {
      if (!value.contains(mode) || !std::regex_match(value.at(mode).get<std::string>(), hex)) {
        throw fnd::Error("colors: \"" + name + "\" needs a " + mode + " value \"#RRGGBBAA\"");
      }
    }
  }
  fnd::writeAtomically(a.at(1), j.dump(2) + "\n");
}

// The names of the pictures marked "template" in the arrays `key` of the recipe files, one a
// line: the pictures drawn in one colour, which the app tints at draw time.
void bakeTemplates(const Args& a) {
  if (a.size() % 2 == 0) throw fnd::Error("templates: expected KEY RECIPES pairs");
  std::string names;
  for (size_t i = 1; i + 1 < a.size(); i += 2) {
    std::ifstream in(a.at(i + 1));
    if (!in) throw fnd::Error("cannot open " + a.at(i + 1));
    const nlohmann::json j = nlohmann::json::parse(in);
    for (const auto& e : j.at(a.at(i)))
      if (e.value("template", false)) names += e.at("name").get<std::string>() + "\n";
  }
  fnd::writeAtomically(a.at(0), names);
}

void bakeFontConfig(const Args& a) {
  fnd::writeAtomically(a.at(2), tools::fontConfig(tools::loadFontList(a.at(0), a.at(1))));
}

void noiseFrames(const Args& a) {
  tools::writeNoiseFrames(stdout, std::stoi(a.at(0)), std::stoi(a.at(1)), std::stoi(a.at(2)),
                          std::stoull(a.at(3)));
  if (std::fflush(stdout) != 0) throw fnd::Error("noise frames: write failed");
}

void contactSheet(const Args& a) {
  std::vector<std::filesystem::path> photos(a.begin() + 4, a.end());
  std::string family = a.at(3) == "all" ? "" : a.at(3);
  tools::writePng(a.at(2), tools::lookContactSheet(a.at(0), a.at(1), photos, family));
}

void pictureSheet(const Args& a) {
  std::vector<std::filesystem::path> pictures(a.begin() + 3, a.end());
  tools::writePng(a.at(0), tools::pictureSheet(pictures, std::stoi(a.at(1)), std::stoi(a.at(2))));
}

struct Command {
  size_t args;  // the least number; more are allowed when `variadic`
  std::function<void(const Args&)> run;
  bool variadic = false;
};

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table{
      {"look", {3, bakeLook}},
      {"manifest", {2, bakeManifest}},
      {"texture", {3, bakeTexture}},
      {"icon", {3, bakeIcon}},
      {"picture", {5, bakePicture}},
      {"colors", {2, bakeColors}},
      {"templates", {3, bakeTemplates, true}},
      {"font-config", {3, bakeFontConfig}},
      {"noise-frames", {4, noiseFrames}},
      {"contact-sheet", {5, contactSheet, true}},
      {"picture-sheet", {4, pictureSheet, true}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  if (argc < 2 || !commands().count(argv[1])) {
    std::fprintf(stderr, "usage: mirvok-bake COMMAND ARGS... (commands:");
    for (const auto& [name, _] : commands()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, ")\n");
    return 2;
  }
  const Command& cmd = commands().at(argv[1]);
  Args args(argv + 2, argv + argc);
  if (args.size() < cmd.args || (!cmd.variadic && args.size() != cmd.args)) {
    std::fprintf(stderr, "mirvok-bake %s: expected %s%zu arguments\n", argv[1],
                 cmd.variadic ? "at least " : "", cmd.args);
    return 2;
  }
  int status = 0;
  try {
    cmd.run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-bake %s: %s\n", argv[1], e.what());
    status = 1;
  }
  tools::Painter::releaseFontCaches();
  return status;
}
