/*
 * Checks folding, cluster splitting, byte offsets, searching and scalar filtering against literal
 * expectations. The table-driven tests run each row under SCOPED_TRACE, so a failure names its
 * row. Where the exact byte sequence matters, as for decomposed or malformed text, the literals
 * use hex escapes.
 */
#include "platform/foundation/StringFolding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fnd {
namespace {

using namespace compareOptions;

// "Café Noir" runs with each option alone and with both, which shows that the flags act
// independently.
TEST(StringFolding, FoldsCaseAndMarks) {
  struct Case {
    const char* text;
    unsigned options;
    const char* expected;
  } cases[] = {
      {"Café Noir", caseInsensitive | diacriticInsensitive, "cafe noir"},
      {"Café Noir", caseInsensitive, "café noir"},
      {"Café Noir", diacriticInsensitive, "Cafe Noir"},
      {"ÅNGSTRÖM", caseInsensitive | diacriticInsensitive, "angstrom"},
      {"Straße", caseInsensitive, "strasse"},
      {"", caseInsensitive | diacriticInsensitive, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(folding(c.text, c.options), c.expected);
  }
}

TEST(StringFolding, CharactersAreGraphemeClusters) {
  // "e" with a combining acute, a flag of two regional indicators, a plain letter.
  const auto chars = characters("e\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7x");
  // Must be an ASSERT: the lines below index the vector.
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0], "e\xCC\x81");
  EXPECT_EQ(chars[2], "x");
  EXPECT_TRUE(characters("").empty());
}

// The starts are in bytes of the text as given, a byte that is no UTF-8 too.
TEST(StringFolding, CharacterStartsAreTheClustersBytes) {
  // The mixed row adds up as e plus a two-byte mark (3), two four-byte indicators (11), CR LF as
  // one cluster (13) and x (14). The stray-byte literal is split because "\xFFb" would read b as
  // another hex digit.
  struct Case {
    const char* name;
    std::string text;
    std::vector<size_t> expected;
  } cases[] = {
      {"empty", "", {0}},
      {"letters", "ab", {0, 1, 2}},
      {"a combining mark, a flag, CR LF", "e\xCC\x81\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\r\nx",
       {0, 3, 11, 13, 14}},
      {"a family of joined emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 ", {0, 11, 12}},
      {"a stray byte", "a\xFF" "b", {0, 1, 2, 3}},
      {"a cut sequence at the end", "a\xC3", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(characterStarts(c.text), c.expected);
  }
}

TEST(StringFolding, OffsetsCountCharactersOfTheText) {
  // "Große Nacht" expects 6 although its folded form has "nacht" at 7, since "ß" folds to two
  // letters but is one character.
  struct Case {
    const char* text;
    const char* needle;
    std::optional<size_t> expected;
  } cases[] = {
      {"Golden Hour", "hour", 7},
      {"Crème Brûlée", "brulee", 6},
      {"Crème Brûlée", "BRÛ", 6},
      {"e\xCC\x81t\xC3\xA9 Film", "film", 4},  // a decomposed é counts once
      {"Große Nacht", "nacht", 6},
      {"Golden Hour", "", std::nullopt},
      {"Golden Hour", "minute", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
    // Both options apply to each row, so needles such as "BRÛ" are folded too.
    EXPECT_EQ(characterOffset(c.text, c.needle, caseInsensitive | diacriticInsensitive),
              c.expected);
  }
}

TEST(StringFolding, WhitespaceAndAlphanumerics) {
  EXPECT_TRUE(isWhitespaceCharacter(" "));
  EXPECT_TRUE(isWhitespaceCharacter("\n"));
  EXPECT_TRUE(isWhitespaceCharacter("\xC2\xA0"));  // no-break space
  EXPECT_FALSE(isWhitespaceCharacter("a"));
  EXPECT_FALSE(isWhitespaceCharacter(""));
  EXPECT_EQ(keepingAlphanumerics("Black & White-2!"), "BlackWhite2");
  EXPECT_EQ(keepingAlphanumerics("Süß 8mm"), "Süß8mm");
  EXPECT_EQ(keepingAlphanumerics(" -_- "), "");
}

}  // namespace
}  // namespace fnd
