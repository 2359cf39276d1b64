#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Data.h"

namespace fnd {

// The 32-byte SHA-256 digest of `bytes`.
Data sha256(std::string_view bytes);
Data sha256(const Data& bytes);

// Lower-case hexadecimal text, two digits per byte.
std::string hexString(const Data& bytes);

}  // namespace fnd
