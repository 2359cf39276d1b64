#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// String comparison options, as the platform's string searches take them.
namespace compareOptions {
constexpr unsigned caseInsensitive = 1, diacriticInsensitive = 2;
}

// The text folded without a locale: case folded and lower-cased (caseInsensitive), marks of
// accented letters removed (diacriticInsensitive). Invalid UTF-8 is replaced, never dropped.
std::string folding(std::string_view text, unsigned options);

// Unicode upper and lower case.
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// The user-perceived characters (extended grapheme clusters) of the text, in order.
std::vector<std::string> characters(std::string_view text);
// Where each of those characters starts, in bytes of the text, and the text's size last.
std::vector<size_t> characterStarts(std::string_view text);

// Where `needle` first occurs in `text` under the options, counted in characters from the
// start of `text`; nothing for an empty needle or no occurrence.
std::optional<size_t> characterOffset(std::string_view text, std::string_view needle,
                                      unsigned options);

// Whether a character is white space (any scalar with the Unicode White_Space property:
// spaces, tabs and line breaks).
bool isWhitespaceCharacter(std::string_view character);

// Only the scalars of the alphanumeric set (letters, marks, digits) of the text.
std::string keepingAlphanumerics(std::string_view text);

}  // namespace fnd
