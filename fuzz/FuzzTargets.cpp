#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

namespace mirvok::fuzz {

// On standard output: fuzz runs close standard error to quiet the decoders' log lines.
void fail(std::string_view what) {
  std::printf("fuzz target: %.*s\n", int(what.size()), what.data());
  std::fflush(stdout);
  std::abort();
}

const std::filesystem::path& scratchFolder() {
  struct Folder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("mirvok-fuzz-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace mirvok::fuzz
