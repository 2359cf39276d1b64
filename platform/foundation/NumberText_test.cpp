/*
 * Checks number texts in both directions. Tables of fixed cases pin the layout and the parsing
 * rules, with rows on both sides of the points where the result changes. Two further tests send
 * random bit patterns through description() and back through the matching parser. Table rows run
 * under a trace of their text, so a failure names its row.
 */
#include "platform/foundation/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

TEST(NumberText, FloatDescription) {
  const float inf = std::numeric_limits<float>::infinity();
  // 16777216 is 2^24 and the last value written positionally; the next float, 16777218, turns
  // exponential. At the low end 0.0001 stays positional and 9.999999e-05 does not.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.0f, "1.0"},
      {6500.0f, "6500.0"},
      {1e-05f, "1e-05"},
      {1.5e-05f, "1.5e-05"},
      {0.0001f, "0.0001"},
      {16777216.0f, "16777216.0"},
      {16777218.0f, "1.6777218e+07"},
      {-0.0f, "-0.0"},
      {0.0f, "0.0"},
      {inf, "inf"},
      {-inf, "-inf"},
      {0.1f, "0.1"},
      {0.5f, "0.5"},
      {12.5f, "12.5"},
      {-12.5f, "-12.5"},
      {1.2f, "1.2"},
      {5000.0f, "5000.0"},
      {0.995f, "0.995"},
      {4.712389f, "4.712389"},
      {100.0f, "100.0"},
      {1e-45f, "1e-45"},
      {3.4028235e38f, "3.4028235e+38"},
      {0.001f, "0.001"},
      {0.00012f, "0.00012"},
      {9.999999e-05f, "9.999999e-05"},
      {1234567.9f, "1234567.9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::description(c.value), c.text);
  }
  EXPECT_EQ(fnd::description(std::numeric_limits<float>::quiet_NaN()), "nan");
  // The sign bit of a NaN is not printed.
  EXPECT_EQ(fnd::description(-std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(NumberText, DoubleDescription) {
  // The upper edge for double is 2^53: 9007199254740992 is positional, and the next double, two
  // higher, is exponential. 5e-324 is the smallest subnormal and needs a single digit.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {9007199254740992.0, "9007199254740992.0"},
      {9007199254740994.0, "9.007199254740994e+15"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {-0.0, "-0.0"},
      {1.0 / 3.0, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {1e100, "1e+100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::description(c.value), c.text);
  }
  EXPECT_EQ(fnd::description(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(NumberText, FloatRoundTrip) {
  // The fixed seed gives the same patterns on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Random bits cover the whole range of exponents, including subnormals and infinities, which
    // random values from an interval would hardly reach.
    const float v = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    // "nan" carries neither sign nor payload, so the bits of a NaN could not come back.
    if (std::isnan(v)) continue;
    const std::string text = fnd::description(v);
    const auto back = fnd::parseFloat(text);
    ASSERT_TRUE(back) << text;
    // Bits are compared because == would accept 0.0 in place of -0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(v)) << text;
  }
}

TEST(NumberText, DoubleRoundTrip) {
  // The 64-bit engine fills a whole double with one draw.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(static_cast<uint64_t>(rng()));
    if (std::isnan(v)) continue;
    const std::string text = fnd::description(v);
    const auto back = fnd::parseDouble(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(v)) << text;
  }
}

TEST(NumberText, ParseFloat) {
  // The text is a std::string with an explicit length so that rows with an embedded NUL keep what
  // follows it. Their literals are split because "\01" would be read as one octal escape. "0x1p4"
  // is 1 x 2^4 = 16, "1e50" exceeds float and reads as infinity, and "1.0f" fails on the leftover
  // letter.
  const struct {
    std::string text;
    std::optional<float> value;
  } cases[] = {
      {"1.0", 1.0f},
      {"-2.5", -2.5f},
      {"+3", 3.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1e3", 1000.0f},
      {"0x1p4", 16.0f},
      {"1e50", INFINITY},
      {"", std::nullopt},
      {" 1", std::nullopt},
      {"\t1", std::nullopt},
      {"1 ", std::nullopt},
      {"abc", std::nullopt},
      {"1.0f", std::nullopt},
      {"--1", std::nullopt},
      {std::string("\0"
                   "1",
                   2),
       std::nullopt},
      {std::string("1\0"
                   "2",
                   3),
       std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::parseFloat(c.text), c.value);
  }
  // These words are tested apart from the table because a NaN never compares equal, not even to
  // itself.
  for (const char* word : {"nan", "NaN", "inf", "-Infinity", "INF"}) {
    SCOPED_TRACE(word);
    auto v = fnd::parseFloat(word);
    ASSERT_TRUE(v);
    EXPECT_FALSE(std::isfinite(*v));
  }
}

TEST(NumberText, ParseInt64) {
  // Both ends of the range are paired with their first value outside it. "3.0", "0x10" and "1e3"
  // fail because the scan stops at the first character that is no decimal digit and leaves text
  // over.
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"3", 3},
      {"+3", 3},
      {"-12", -12},
      {"0", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"3.0", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-3", std::nullopt},
      {"--3", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fnd::parseInt64(c.text), c.value);
  }
}

}  // namespace
