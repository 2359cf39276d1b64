#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace cd {

using Bytes = std::vector<uint8_t>;

// Seconds since 2001-01-01 00:00 UTC.
struct Timestamp {
  double secondsSinceReferenceDate = 0;
  auto operator<=>(const Timestamp&) const = default;
};

struct Uuid {
  std::array<uint8_t, 16> bytes{};
  auto operator<=>(const Uuid&) const = default;
};

// One attribute value as stored: nil, an integer (all integer widths), a floating-point number
// (Float and Double), a Boolean, a string, a date, bytes (binary data and encoded dictionaries)
// or a UUID.
using Value =
    std::variant<std::monostate, int64_t, double, bool, std::string, Timestamp, Bytes, Uuid>;

inline bool isNil(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Orders two values the way a fetch compares them: numbers (integers, floats, Booleans) by
// magnitude, strings bytewise, dates by time, bytes lexicographically. Values of unrelated kinds,
// or nil, are unordered.
std::partial_ordering compareValues(const Value& a, const Value& b);

// Equality as a predicate tests it: nil equals only nil.
bool valuesEqual(const Value& a, const Value& b);

}  // namespace cd
