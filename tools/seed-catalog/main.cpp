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
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "tools/seed-catalog/CatalogSeed.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: mirvok-seed-catalog [--if-unseeded] [--base-url URL] [--catalog FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  seed::SeedRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--if-unseeded") {
      request.ifUnseeded = true;
    } else if (arg == "--base-url" && i + 1 < argc) {
      request.baseURL = argv[++i];
    } else if (arg == "--catalog" && i + 1 < argc) {
      request.catalog = argv[++i];
    } else {
      return usage();
    }
  }
  try {
    const auto report = seed::seedConfiguredDatabase(fnd::Bundle::main(), request);
    if (report)
      std::printf("mirvok-seed-catalog: %zu documents into the %s database, %zu media files made\n",
                  report->documents, report->engine.c_str(), report->mediaMade);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-seed-catalog: %s\n", e.what());
    return 1;
  }
}
