/*
 * Compares digests with fixed hex strings, so the hashing cases also depend on hexString being
 * right; the second test checks that on its own.
 */
#include "platform/foundation/SHA256.h"

#include <gtest/gtest.h>

namespace fnd {
namespace {

TEST(SHA256, KnownVectors) {
  const struct {
    std::string input, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Cuts the label to 20 characters, as one input is a million long.
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(hexString(sha256(c.input)), c.digest);
    EXPECT_EQ(hexString(sha256(dataFromString(c.input))), c.digest);
  }
}

TEST(SHA256, HexIsLowerCaseTwoDigitsPerByte) {
  // 0x00 and 0x0f show that leading zeros are kept.
  EXPECT_EQ(hexString(Data{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
  EXPECT_EQ(hexString(Data{}), "");
}

}  // namespace
}  // namespace fnd
