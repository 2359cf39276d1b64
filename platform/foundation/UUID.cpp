/*
 * Creates random identifiers, converts them to and from their 36-character text, and hashes them.
 * All of it works on the same 16 bytes in text order, so parsing and printing mirror each other.
 */
#include "platform/foundation/UUID.h"

#include <openssl/rand.h>

#include "platform/foundation/Error.h"

namespace fnd {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

UUID::UUID() {
  if (RAND_bytes(bytes_.data(), static_cast<int>(bytes_.size())) != 1)
    throw Error("UUID: no random bytes available");
  // Keeps the low four bits and sets the high four to 4: 0xE7 becomes 0x47.
  bytes_[6] = static_cast<uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  // Fixes the top two bits to 10, so 0xFF becomes 0xBF and the digit printed here is 8, 9, A or B.
  bytes_[8] = static_cast<uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  // With the length fixed and four places reserved for dashes, 32 digits remain, which fill the 16
  // bytes exactly and keep i + 1 in range.
  if (text.size() != 36) return std::nullopt;
  std::array<uint8_t, 16> bytes{};
  size_t n = 0;
  for (size_t i = 0; i < text.size();) {
    if (isDashPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = hexValue(text[i]);
    const int lo = isDashPosition(i + 1) ? -1 : hexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[n++] = static_cast<uint8_t>(hi << 4 | lo);
    i += 2;
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // A dash before these bytes gives groups of 4, 2, 2, 2 and 6 bytes.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes_[i] >> 4];
    out += kDigits[bytes_[i] & 15];
  }
  return out;
}

}  // namespace fnd

std::size_t std::hash<fnd::UUID>::operator()(const fnd::UUID& uuid) const noexcept {
  std::size_t h = 1469598103934665603ull;
  // Multiplying after each byte makes the result depend on byte order as well as on the values.
  for (uint8_t b : uuid.bytes()) h = (h ^ b) * 1099511628211ull;
  return h;
}
