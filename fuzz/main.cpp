// mirvok-fuzz-seeds <dir>: writes the fuzz targets' seed corpora into <dir>/<target>/.
#include <cstdio>
#include <exception>

#include "fuzz/Seeds.h"
#include "platform/foundation/DispatchQueue.h"

int main(int argc, char** argv) {
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  if (argc != 2) {
    std::fprintf(stderr, "usage: mirvok-fuzz-seeds <dir>\n");
    return 2;
  }
  try {
    mirvok::fuzz::writeSeeds(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirvok-fuzz-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
