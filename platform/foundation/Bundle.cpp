/*
 * Turns a resource name, extension and subdirectory into an absolute path under one root folder,
 * yielding nothing when a name is unsafe or no regular file is there. path() does the lookup;
 * url() and shortVersion() go through it and so share its refusals.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <system_error>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"

namespace fnd {
namespace {

std::filesystem::path defaultRoot() {
  // A variable set to the empty string counts as unset.
  if (const char* env = std::getenv("MIRVOK_BUNDLE"); env != nullptr && *env != '\0') {
    return env;
  }
#ifdef MIRVOK_DEFAULT_BUNDLE
  return MIRVOK_DEFAULT_BUNDLE;
#else
  return "bundle";
#endif
}

}  // namespace

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root)) {}

const Bundle& Bundle::main() {
  // Built on the first call, so a later change to the environment has no effect.
  static const Bundle bundle(defaultRoot());
  return bundle;
}

std::optional<std::filesystem::path> Bundle::path(std::string_view forResource,
                                                  std::string_view withExtension,
                                                  std::string_view subdirectory) const {
  if (withExtension.find('/') != std::string_view::npos) return std::nullopt;
  std::string file(forResource);
  if (!withExtension.empty()) {
    file += '.';
    file += withExtension;
  }
  std::filesystem::path p = root_;
  try {
    // A subdirectory may have several components, each a plain name.
    while (!subdirectory.empty()) {
      // One component per pass: "a/b" joins "a", then "b". Without a slash, substr(0, npos) takes
      // the whole rest.
      size_t slash = subdirectory.find('/');
      p = safeJoin(p, subdirectory.substr(0, slash));
      subdirectory = slash == std::string_view::npos ? "" : subdirectory.substr(slash + 1);
      // "Frames/" leaves nothing after its slash and is refused here; otherwise the loop would end
      // as if "Frames" had been asked for.
      if (slash != std::string_view::npos && subdirectory.empty()) return std::nullopt;
    }
    // Without this, an empty name with "png" would look for a file called ".png".
    if (forResource.empty()) return std::nullopt;
    p = safeJoin(p, file);
  } catch (const UnsafePathError&) {
    return std::nullopt;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return std::filesystem::absolute(p, ec);
}

std::optional<URL> Bundle::url(std::string_view forResource, std::string_view withExtension,
                               std::string_view subdirectory) const {
  auto p = path(forResource, withExtension, subdirectory);
  if (!p) return std::nullopt;
  return URL::fileURL(*p);
}

std::optional<std::string> Bundle::shortVersion() const {
  const auto file = path("Info", "json");
  if (!file) return std::nullopt;
  // A file that cannot be read or parsed gives no version, just as a missing one does.
  try {
    const Json info = readJSONFile(*file);
    const auto it = info.find("CFBundleShortVersionString");
    if (it != info.end() && it->is_string()) return it->get<std::string>();
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

}  // namespace fnd
