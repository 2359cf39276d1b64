/*
 * Decides from an address's scheme, host and path whether the catalog may load it. The
 * one-argument check supplies the bundle's catalog folder and hands over to the other, where an
 * address stays refused unless its scheme's branch admits it. Nothing is fetched here; a refusal
 * is logged and returned as false.
 */
#include "catalog/CatalogURLPolicy.h"

#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Logger.h"

namespace mirvok {
namespace {

const fnd::Logger& logger() {
  static const fnd::Logger log("com.mirvok.catalog", "media");
  return log;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowercased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Compares whole names, so "localhost.example.com" does not match. IPv6 loopback is accepted with
// or without brackets.
bool isLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

// Both paths are resolved first, so ".." and symbolic links cannot disguise where the file lies; a
// path that fails to resolve counts as outside. Comparing whole components keeps "/b/catalog2/x"
// out of "/b/catalog", which a text prefix test would let in.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code ec;
  const auto f = std::filesystem::weakly_canonical(file, ec);
  if (ec) return false;
  const auto d = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  auto fi = f.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
    if (di->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *di) return false;
  }
  // The file needs at least one component beyond the folder, so the folder itself is not inside.
  return fi != f.end();
}

}  // namespace

bool isFetchableCatalogURL(const fnd::URL& url) {
  return isFetchableCatalogURL(url, fnd::Bundle::main().bundlePath() / "catalog");
}

bool isFetchableCatalogURL(const fnd::URL& url, const std::filesystem::path& catalogFolder) {
  const std::string scheme = lowercased(url.scheme().value_or(""));
  bool allowed = false;
  if (scheme == "https") {
    allowed = url.host().has_value() && !url.host()->empty();
  } else if (scheme == "http") {
    // A missing host becomes "", which matches no loopback name.
    allowed = isLoopbackHost(lowercased(url.host().value_or("")));
  } else if (scheme == "file") {
    allowed = isInside(url.path(), catalogFolder);
  }
  if (!allowed)
    logger().notice(
        "skipped a catalog address that is not https, loopback http or a bundle "
        "file: " +
        url.absoluteString());
  return allowed;
}

}  // namespace mirvok
