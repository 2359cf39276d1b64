/*
 * Checks the form of random identifiers, the round trip through text, the refusal of malformed
 * text, and comparison and hashing by value.
 */
#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <unordered_set>

namespace fnd {
namespace {

TEST(UUID, RandomIdentifiersAreVersion4InUpperCase) {
  // The fixed "4" is the version digit, and [89AB] covers the four digits that the variant bits
  // allow.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = UUID().uuidString();
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  // A set drops duplicates, so 100 entries mean that no identifier came twice.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(UUID, ParsesEitherCaseAndPrintsUpperCase) {
  const auto upper = UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  const auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(*upper, *lower);
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(upper->bytes()[0], 0xE6);
  EXPECT_EQ(upper->bytes()[15], 0x5F);
}

TEST(UUID, RejectsMalformedText) {
  // Several entries have the right length of 36 and fail for another reason: a "G" as the last
  // digit, a dash one place early, a "+" where a dash belongs, or a leading space.
  const char* bad[] = {"",
                       "E621E1F8C36C495A93FC0C247A3E6E5F",
                       "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
                       "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                       "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",
                       "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
                       "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",
                       "E621E1F8-C36C-495A-93FC+0C247A3E6E5F",
                       " E621E1F8-C36C-495A-93FC-0C247A3E6E5"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UUID::fromString(text), std::nullopt);
  }
}

TEST(UUID, OrdersAndHashesByValue) {
  const auto a = *UUID::fromString("00000000-0000-4000-8000-000000000001");
  const auto b = *UUID::fromString("00000000-0000-4000-8000-000000000002");
  EXPECT_LT(a, b);
  EXPECT_NE(a, b);
  // The third element is a parsed again from its own text. It equals the first and must hash
  // alike, so the set keeps two.
  std::unordered_set<UUID> set{a, b, *UUID::fromString(a.uuidString())};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace fnd
