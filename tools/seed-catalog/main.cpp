// mirvok-seed-catalog: loads the curated catalog into the configured document database as its
// owner, after making the covers and hero clips missing from the bundle's catalog folder.
//
//   mirvok-seed-catalog [--if-unseeded] [--base-url https://host/path] [--catalog FILE]
//
// Without --base-url the documents point at the media by file URLs inside the bundle; with it,
// at the same names under that address (where the folder is served). --if-unseeded does nothing
// when the database already holds the catalog.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/services/Backend.h"
#include "platform/services/DocumentDatabase.h"
#include "tools/seed-catalog/CatalogSeed.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-seed-catalog [--if-unseeded] [--base-url URL] [--catalog FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool ifUnseeded = false;
  std::optional<std::string> baseURL;
  fs::path catalog = fs::path(MIRVOK_SOURCE_DIR) / "resources/catalog/catalog.json";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--if-unseeded") {
      ifUnseeded = true;
    } else if (arg == "--base-url" && i + 1 < argc) {
      baseURL = argv[++i];
    } else if (arg == "--catalog" && i + 1 < argc) {
      catalog = argv[++i];
    } else {
      return usage();
    }
  }
  try {
    const auto& bundle = fnd::Bundle::main();
    const auto location =
        svc::Backend::documentDatabaseLocation(svc::Backend::readConfiguration(bundle));
    auto owner = svc::DocumentDatabase::open({location, nullptr, nullptr, true});
    if (ifUnseeded && seed::CatalogSeed::isSeeded(*owner)) return 0;
    const auto source = seed::CatalogSeed::load(catalog);
    const fs::path folder = bundle.bundlePath() / "catalog";
    const size_t made =
        source.makeMedia(fs::path(MIRVOK_SOURCE_DIR) / "resources/photos", folder);
    const std::string base = baseURL ? seed::checkedBaseURL(*baseURL) : seed::mediaBaseFor(folder);
    const size_t written = source.seed(*owner, base);
    std::printf("mirvok-seed-catalog: %zu documents into the %s database, %zu media files made\n",
                written, owner->engineName().c_str(), made);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-seed-catalog: %s\n", e.what());
    return 1;
  }
}
