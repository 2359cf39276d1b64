/*
 * Pins down how stored proportions are read, written, compared and turned. One table drives both
 * the bare text reader and the JSON reader, so the two cannot drift apart for those inputs.
 */
#include "Model/AspectRatio.h"

#include <gtest/gtest.h>

namespace mirvok {
namespace {

// The table separates leniency from rejection: extra colons and a leading plus are accepted, but
// spaces, lower-case names, zeros and numbers beyond 64 bits become free form. A negative side
// survives reading, since only lockValue turns it away.
TEST(AspectRatio, DecodesStoredTexts) {
  const struct {
    const char* text;
    AspectRatio expected;
  } cases[] = {
      {"9:16", AspectRatio::ratio(9, 16)},
      {"9::16", AspectRatio::ratio(9, 16)},
      {":9:16:", AspectRatio::ratio(9, 16)},
      {"+3:-4", AspectRatio::ratio(3, -4)},
      {"18:32", AspectRatio::ratio(18, 32)},
      {"ORIGINAL", AspectRatio::original()},
      {"FREEFORM", AspectRatio::freeForm()},
      {"SQUARE", AspectRatio::square()},
      {"9", AspectRatio::freeForm()},
      {"1:2:3", AspectRatio::freeForm()},
      {"9:x", AspectRatio::freeForm()},
      {" 9:16", AspectRatio::freeForm()},
      {"original", AspectRatio::freeForm()},
      {"", AspectRatio::freeForm()},
      {"99999999999999999999:1", AspectRatio::freeForm()},
      {"+-3:4", AspectRatio::freeForm()},
      {"3:0", AspectRatio::freeForm()},
      {"0:5", AspectRatio::freeForm()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AspectRatio::fromDescription(c.text), c.expected);
    EXPECT_EQ(AspectRatio::fromJSON({{"description", c.text}}), c.expected);
  }
}

TEST(AspectRatio, JSONForm) {
  EXPECT_EQ(AspectRatio::ratio(2, 3).json(), fnd::Json({{"description", "2:3"}}));
  EXPECT_EQ(AspectRatio::square().json(), fnd::Json({{"description", "SQUARE"}}));
  // The trip goes through serialised text, not just the JSON value, for one proportion of each
  // kind.
  for (const AspectRatio& r : {AspectRatio::ratio(18, 32), AspectRatio::original(),
                               AspectRatio::freeForm(), AspectRatio::square()})
    EXPECT_EQ(AspectRatio::fromJSON(fnd::parseJSON(fnd::serializeJSON(r.json()))), r);
  // Absent and null descriptions are tolerated, but a wrong type must throw.
  EXPECT_EQ(AspectRatio::fromJSON(fnd::Json::object()), AspectRatio::freeForm());
  EXPECT_EQ(AspectRatio::fromJSON({{"description", nullptr}}), AspectRatio::freeForm());
  EXPECT_THROW(AspectRatio::fromJSON(fnd::Json::array()), fnd::JSONError);
  EXPECT_THROW(AspectRatio::fromJSON({{"description", 3}}), fnd::JSONError);
}

// Equality is by stored form, not by proportion: 1:1 is not the square case, and 9:16 differs from
// 18:32 although both lock to 0.5625.
TEST(AspectRatio, EqualityTurnAndLock) {
  EXPECT_NE(AspectRatio::ratio(1, 1), AspectRatio::square());
  EXPECT_NE(AspectRatio::ratio(9, 16), AspectRatio::ratio(18, 32));
  EXPECT_EQ(AspectRatio::ratio(9, 16).turned(), AspectRatio::ratio(16, 9));
  EXPECT_EQ(AspectRatio::original().turned(), AspectRatio::original());
  EXPECT_DOUBLE_EQ(*AspectRatio::ratio(9, 16).lockValue(), 0.5625);
  EXPECT_FALSE(AspectRatio::ratio(3, -4).lockValue());
  EXPECT_FALSE(AspectRatio::ratio(3, 0).lockValue());
  EXPECT_FALSE(AspectRatio::square().lockValue());
}

}  // namespace
}  // namespace mirvok
