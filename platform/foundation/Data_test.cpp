/*
 * Checks Base64 in both directions against fixed pairs, all byte values and malformed text.
 */
#include "platform/foundation/Data.h"

#include <gtest/gtest.h>

namespace fnd {
namespace {

TEST(Data, Base64KnownVectorsRoundTrip) {
  const struct {
    std::string plain, encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"},
               {std::string("\xff\xfe\x00?", 4), "//4APw=="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    const Data bytes = dataFromString(c.plain);
    EXPECT_EQ(base64Encode(bytes), c.encoded);
    EXPECT_EQ(base64Decode(c.encoded), bytes);
  }
}

TEST(Data, Base64HandlesEveryByteValue) {
  // 256 bytes are 85 groups of three and one byte over, so the padded ending is covered too.
  Data all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

TEST(Data, Base64RejectsInvalidInput) {
  // Covers wrong lengths, misplaced or repeated padding, non-zero bits under the padding ("Zh==",
  // "Zm9=") and the URL-style characters '-' and '_'.
  const char* bad[] = {"Zg",   "Zg=",  "Zm9v\n",   "Zm 9v", "Z===", "=Zg=", "Zm=v",
                       "Zh==", "Zm9=", "Zm8=Zm8=", "Zm9v!", "Zm9-", "Zm9_"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64Decode(text), std::nullopt);
  }
}

}  // namespace
}  // namespace fnd
