#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/StringFolding.h"

namespace mirvok {

// Spaces and tabs: the tab and every Unicode space separator.
bool isWhitespace(char32_t c);
// White space plus line feeds, carriage returns, U+000B, U+000C, U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

// `text` without white space (and line breaks, for the second form) at both ends.
std::string trimmingWhitespace(std::string_view text);
std::string trimmingWhitespaceAndNewlines(std::string_view text);

// The pieces of `text` between runs of white space and line breaks, empty pieces dropped.
std::vector<std::string> splitAtWhitespaceAndNewlines(std::string_view text);

using fnd::lowercased;
using fnd::uppercased;
// Whether any character is a Unicode letter.
bool containsLetter(std::string_view text);
// Lower case with the first letter of the text and of each sentence (after ".", "!", "?" or a
// line feed) upper-cased.
std::string sentenceCased(std::string_view text);

}  // namespace mirvok
