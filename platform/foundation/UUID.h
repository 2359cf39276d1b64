#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// A 128-bit universally unique identifier.
class UUID {
 public:
  // A new random (version 4) identifier.
  UUID();
  explicit UUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  // Parses "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either case; anything else gives nullopt.
  static std::optional<UUID> fromString(std::string_view text);

  // Upper-case text, 8-4-4-4-12 hexadecimal digits.
  std::string uuidString() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  auto operator<=>(const UUID&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace fnd

template <>
struct std::hash<fnd::UUID> {
  std::size_t operator()(const fnd::UUID& uuid) const noexcept;
};
