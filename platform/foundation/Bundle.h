#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"

namespace fnd {

// A folder of read-only resources looked up by name, extension and subdirectory.
// `Bundle::main()` is the application's: $MIRVOK_BUNDLE, else the folder baked at build time.
class Bundle {
 public:
  explicit Bundle(std::filesystem::path root);

  static const Bundle& main();

  const std::filesystem::path& bundlePath() const { return root_; }

  // The file `name` + "." + `extension` (or `name` alone when the extension is empty) in
  // `subdirectory`, or nothing when the bundle holds no such regular file. Names that
  // are empty or hold a path separator or ".." are never found.
  std::optional<std::filesystem::path> path(std::string_view forResource,
                                            std::string_view withExtension,
                                            std::string_view subdirectory = {}) const;

  // The same file as a file URL.
  std::optional<URL> url(std::string_view forResource, std::string_view withExtension,
                         std::string_view subdirectory = {}) const;

  // "CFBundleShortVersionString" of the bundle's "Info.json", when it is text: the one version
  // every screen shows.
  std::optional<std::string> shortVersion() const;

 private:
  std::filesystem::path root_;
};

}  // namespace fnd
