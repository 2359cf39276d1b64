// mirvok-bake: turns the recipes of resources/ into the files of the bundle.
//   mirvok-bake look RECIPES NAME OUT.png
//   mirvok-bake manifest KERNELS.txt OUT
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "tools/KernelManifest.h"
#include "tools/LookRecipe.h"
#include "tools/LookTable.h"
#include "tools/PngFile.h"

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

struct Command {
  size_t args;
  std::function<void(const Args&)> run;
};

const std::map<std::string, Command>& commands() {
  static const std::map<std::string, Command> table{
      {"look", {3, bakeLook}},
      {"manifest", {2, bakeManifest}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !commands().count(argv[1])) {
    std::fprintf(stderr, "usage: mirvok-bake COMMAND ARGS... (commands:");
    for (const auto& [name, _] : commands()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, ")\n");
    return 2;
  }
  const Command& cmd = commands().at(argv[1]);
  Args args(argv + 2, argv + argc);
  if (args.size() != cmd.args) {
    std::fprintf(stderr, "mirvok-bake %s: expected %zu arguments\n", argv[1], cmd.args);
    return 2;
  }
  try {
    cmd.run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-bake %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
