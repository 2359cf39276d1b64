#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace cd {

using Bytes = fnd::Data;

// One attribute value as stored: nil, an integer (all integer widths), a floating-point number
// (Float and Double), a Boolean, a string, a date, bytes (binary data and encoded dictionaries)
// or a UUID.
using Value =
    std::variant<std::monostate, int64_t, double, bool, std::string, fnd::Date, Bytes, fnd::UUID>;

inline bool isNil(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// Orders two values the way a fetch compares them: numbers (integers, floats, Booleans) by
// magnitude, strings bytewise, dates by time, bytes lexicographically. Values of unrelated kinds,
// or nil, are unordered.
std::partial_ordering compareValues(const Value& a, const Value& b);

// Equality as a predicate tests it: nil equals only nil.
bool valuesEqual(const Value& a, const Value& b);

}  // namespace cd
