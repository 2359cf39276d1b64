/*
 * Checks rounding, sign and grouping of formatted numbers in the en_US locale against fixed texts.
 */
#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

namespace fnd {
namespace {

TEST(NumberFormatter, DecimalStyleWithoutFractionsInTheUnitedStates) {
  NumberFormatter f;
  f.maximumFractionDigits = 0;
  f.groupingSeparator = ",";
  f.localeIdentifier = "en_US";
  // 1234.5 and 1235.5 are ties and go to the even neighbour, and -0.4 rounds to zero but keeps its
  // minus sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},          {-50, "-50"},        {99, "99"},
               {99.0, "99"},      {1234.6, "1,235"},   {1234.5, "1,234"},
               {1235.5, "1,236"}, {1500, "1,500"},     {-0.4, "-0"},
               {1234567.25, "1,234,567"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(f.string(c.value), c.text);
  }
}

TEST(NumberFormatter, FractionDigitsAndSeparators) {
  NumberFormatter f;
  f.localeIdentifier = "en_US";
  // The default limit of three digits applies here, so .5678 rounds to .568.
  EXPECT_EQ(f.string(1234.5678), "1,234.568");
  f.maximumFractionDigits = 1;
  EXPECT_EQ(f.string(0.25), "0.2");  // half to even
  f.groupingSeparator = " ";
  EXPECT_EQ(f.string(12345.0), "12 345");
}

}  // namespace
}  // namespace fnd
