/*
 * Converts UTF-8 text to ICU's UTF-16 strings, works on it there and converts the result back. The
 * substring search runs the same folding pipeline over the needle as a whole and over the text one
 * grapheme cluster at a time. Cluster boundaries come from a root-locale break iterator; when ICU
 * cannot supply one, the code falls back to simpler units rather than failing. The byte-offset
 * function is the exception to the conversion: it iterates over the UTF-8 in place, so its offsets
 * fit the caller's bytes even where they are malformed.
 */
#include "platform/foundation/StringFolding.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

namespace fnd {
namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// Decomposed, nonspacing marks dropped, composed again.
icu::UnicodeString withoutMarks(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // ICU calls do nothing once status holds a failure, so one check covers both lookups.
  if (U_FAILURE(status)) return text;
  icu::UnicodeString decomposed = nfd->normalize(text, status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString kept;
  for (int32_t i = 0; i < decomposed.length();) {
    // Steps by code point, so a surrogate pair is classified as one character. "é" arrives here as
    // "e" and U+0301; the second is a nonspacing mark and is dropped.
    const UChar32 c = decomposed.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
    i += U16_LENGTH(c);
  }
  icu::UnicodeString composed = nfc->normalize(kept, status);
  return U_FAILURE(status) ? kept : composed;
}

icu::UnicodeString folded(const icu::UnicodeString& text, unsigned options) {
  icu::UnicodeString out = text;
  if (options & compareOptions::diacriticInsensitive) out = withoutMarks(out);
  // Case folding can lengthen the text ("ß" becomes "ss"), so offsets into the result do not fit
  // the input.
  if (options & compareOptions::caseInsensitive) out.foldCase(U_FOLD_CASE_DEFAULT).toLower(icu::Locale::getRoot());
  return out;
}

// The iterator refers to `text` without copying it, so the string must outlive the iterator and
// stay unchanged.
std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return nullptr;
  it->setText(text);
  return it;
}

// The character boundaries of the text as UTF-16 offsets, the end included.
std::vector<int32_t> boundaries(const icu::UnicodeString& text) {
  std::vector<int32_t> out;
  auto it = characterBreaks(text);
  if (!it) {
    // Without an iterator every UTF-16 unit is a boundary; the end is still included, as callers
    // rely on it to close the last piece.
    for (int32_t i = 0; i <= text.length(); ++i) out.push_back(i);
    return out;
  }
  for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(b);
  return out;
}

}  // namespace

std::string folding(std::string_view text, unsigned options) {
  return toUTF8(folded(fromUTF8(text), options));
}

// No locale is passed, so ICU's default locale decides: under a Turkish one "i" becomes "İ".
// Folding uses the root locale instead.
std::string uppercased(std::string_view text) { return toUTF8(fromUTF8(text).toUpper()); }

std::string lowercased(std::string_view text) { return toUTF8(fromUTF8(text).toLower()); }

std::vector<std::string> characters(std::string_view text) {
  const icu::UnicodeString u = fromUTF8(text);
  const auto b = boundaries(u);
  std::vector<std::string> out;
  // n characters have n + 1 boundaries. Writing i + 1 on the left keeps an empty list from
  // wrapping around.
  for (size_t i = 0; i + 1 < b.size(); ++i)
    out.push_back(toUTF8(icu::UnicodeString(u, b[i], b[i + 1] - b[i])));
  return out;
}

std::vector<size_t> characterStarts(std::string_view text) {
  std::vector<size_t> out;
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), int64_t(text.size()), &status);
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) it->setText(utext, status);
  if (U_SUCCESS(status)) {
    // The break iterator reads the bytes in place and answers byte offsets.
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) out.push_back(size_t(b));
  } else {
    out.push_back(0);
    // Fallback by code point: bytes of the form 10xxxxxx continue a sequence and start nothing, so
    // "é" (C3 A9) gives 0 and 2.
    for (size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  it.reset();
  utext_close(utext);
  return out;
}

std::optional<size_t> characterOffset(std::string_view text, std::string_view needle,
                                      unsigned options) {
  const icu::UnicodeString n = folded(fromUTF8(needle), options);
  // Also reached when folding leaves nothing, as for a lone combining mark with
  // diacriticInsensitive.
  if (n.isEmpty()) return std::nullopt;
  // Each character folded on its own, so a match maps back to the character it starts in.
  const icu::UnicodeString u = fromUTF8(text);
  const auto b = boundaries(u);
  icu::UnicodeString haystack;
  std::vector<int32_t> starts;  // where each character's folded form begins
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    starts.push_back(haystack.length());
    haystack.append(folded(icu::UnicodeString(u, b[i], b[i + 1] - b[i]), options));
  }
  const int32_t at = haystack.indexOf(n);
  if (at < 0) return std::nullopt;
  // Finds the last character whose folded form starts at or before the match. In "Große Nacht" the
  // starts are 0, 1, 2, 3, 5, 6, 7, ...; "nacht" is found at 7, which is character 6. A match on
  // the second "s" of "ß" maps to "ß" itself.
  size_t index = 0;
  while (index + 1 < starts.size() && starts[index + 1] <= at) ++index;
  return index;
}

bool isWhitespaceCharacter(std::string_view character) {
  const icu::UnicodeString u = fromUTF8(character);
  if (u.isEmpty()) return false;
  // The first code point decides for the whole cluster, so CR LF is judged by its CR.
  return u_hasBinaryProperty(u.char32At(0), UCHAR_WHITE_SPACE);
}

std::string keepingAlphanumerics(std::string_view text) {
  const icu::UnicodeString u = fromUTF8(text);
  icu::UnicodeString kept;
  for (int32_t i = 0; i < u.length();) {
    const UChar32 c = u.char32At(i);
    const int8_t type = u_charType(c);
    const uint32_t mask = U_MASK(type);
    // Marks are kept so that decomposed accents survive, and the number group takes in characters
    // such as "½" besides plain digits.
    if (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) kept.append(c);
    i += U16_LENGTH(c);
  }
  return toUTF8(kept);
}

}  // namespace fnd
