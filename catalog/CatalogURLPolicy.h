#pragma once

#include <filesystem>

#include "platform/foundation/URL.h"

namespace mirvok {

// Whether the catalog may fetch `url`: https, http to this machine's loopback, or a file inside
// the bundle's catalog folder (where the embedded seed puts its media). Refusals are logged.
bool isFetchableCatalogURL(const fnd::URL& url);
// The same against another catalog folder.
bool isFetchableCatalogURL(const fnd::URL& url, const std::filesystem::path& catalogFolder);

}  // namespace mirvok
