#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/CharacterSet.h"

namespace fnd {

// Every byte of the UTF-8 text that is not in `allowed` becomes "%" and two upper-case hex
// digits.
std::string addingPercentEncoding(std::string_view text, const CharacterSet& allowed);

// Decodes every "%XX"; nothing when an escape is not "%" and two hex digits, or when the decoded
// bytes are not valid UTF-8.
std::optional<std::string> removingPercentEncoding(std::string_view text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUTF8(std::string_view bytes);

}  // namespace fnd
