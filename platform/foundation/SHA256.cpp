/*
 * Computes SHA-256 digests through OpenSSL in one call and formats bytes as hex.
 */
#include "platform/foundation/SHA256.h"

#include <openssl/evp.h>

#include "platform/foundation/Error.h"

namespace fnd {

Data sha256(std::string_view bytes) {
  Data digest(32);
  unsigned int length = 0;
  // A wrong digest length counts as failure too, so a returned digest always has 32 bytes.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size())
    throw Error("sha256: digest failed");
  return digest;
}

Data sha256(const Data& bytes) {
  return sha256(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string hexString(const Data& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // High half first: 0xa0 gives digits 10 and 0, so "a0".
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace fnd
