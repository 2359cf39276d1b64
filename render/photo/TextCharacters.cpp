#include "render/photo/TextCharacters.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace mirvok {
namespace {

// Calls f(start, end, code point) for each code point; malformed bytes count as U+FFFD.
template <class F>
void forEachCodePoint(std::string_view text, F&& f) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    f(size_t(start), size_t(i), c < 0 ? char32_t(0xFFFD) : char32_t(c));
  }
}

template <class Pred>
std::string trimming(std::string_view text, Pred&& keep) {
  size_t first = text.size(), last = 0;
  forEachCodePoint(text, [&](size_t start, size_t end, char32_t c) {
    if (keep(c)) return;
    first = std::min(first, start);
    last = end;
  });
  return first >= last ? std::string() : std::string(text.substr(first, last - first));
}

}  // namespace

bool isWhitespace(char32_t c) { return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR; }

bool isWhitespaceOrNewline(char32_t c) {
  return isWhitespace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::string trimmingWhitespace(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhitespace(c); });
}

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  return trimming(text, [](char32_t c) { return isWhitespaceOrNewline(c); });
}

std::vector<std::string> splitAtWhitespaceAndNewlines(std::string_view text) {
  std::vector<std::string> pieces;
  size_t pieceStart = 0;
  bool inPiece = false;
  forEachCodePoint(text, [&](size_t start, size_t, char32_t c) {
    if (isWhitespaceOrNewline(c)) {
      if (inPiece) pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
      inPiece = false;
    } else if (!inPiece) {
      pieceStart = start;
      inPiece = true;
    }
  });
  if (inPiece) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

bool containsLetter(std::string_view text) {
  bool found = false;
  forEachCodePoint(text, [&](size_t, size_t, char32_t c) { found = found || u_isalpha(UChar32(c)); });
  return found;
}

std::string sentenceCased(std::string_view text) {
  const std::string lower = lowercased(text);
  std::string out;
  bool capitalise = true;
  forEachCodePoint(lower, [&](size_t start, size_t end, char32_t c) {
    const std::string_view piece(lower.data() + start, end - start);
    if (u_isalpha(UChar32(c))) {
      out += capitalise ? uppercased(piece) : std::string(piece);
      capitalise = false;
      return;
    }
    out += piece;
    if (c == U'.' || c == U'!' || c == U'?' || c == U'\n') capitalise = true;
  });
  return out;
}

}  // namespace mirvok
