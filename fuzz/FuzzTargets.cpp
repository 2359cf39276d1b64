#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace mirvok::fuzz {

// On standard output: fuzz runs close standard error to quiet the decoders' log lines.
void fail(std::string_view what) {
  std::printf("fuzz target: %.*s\n", int(what.size()), what.data());
  std::fflush(stdout);
  std::abort();
}

}  // namespace mirvok::fuzz
