#include "render/photo/TextCharacters.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

TEST(TextCharacters, TrimsByCharacterClass) {
  EXPECT_EQ(trimmingWhitespace(" \t a b \u00A0"), "a b");
  EXPECT_EQ(trimmingWhitespace("\na\n"), "\na\n");  // line feeds are not white space
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\r\n\u2028 word \u2029\n"), "word");
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \n "), "");
  EXPECT_EQ(splitAtWhitespaceAndNewlines("\u3000a\u2028b  c\n"),
            (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(uppercased("stra\xC3\x9F"
                       "e é"),
            "STRASSE É");
}

}  // namespace
}  // namespace mirvok
