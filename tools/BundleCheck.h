#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"

namespace tools {

// The entries of a name list ("KIND NAME [FOLDER]" lines: image, file, color, font) that
// the bundle does not hold, as "KIND NAME" texts; empty when it holds them all.
std::vector<std::string> missingResources(const fnd::Bundle& bundle, const std::string& listPath);

}  // namespace tools
