#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace mirvok::fuzz {

void fail(std::string_view what) {
  std::fprintf(stderr, "fuzz target: %.*s\n", int(what.size()), what.data());
  std::abort();
}

}  // namespace mirvok::fuzz
