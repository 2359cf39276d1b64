#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Number texts as the platform prints and reads them.
//
// description(float/double): shortest digits that read back as the same value, positional when
// the decimal exponent is at least -3 and the magnitude at most 2^24 (Float) or 2^53 (Double),
// exponential otherwise ("1e-05", "1.6777218e+07"); "0.0", "-0.0", "inf", "-inf", "nan".
std::string description(float value);
std::string description(double value);

// Reads a number as the C library does in the "C" locale (sign, digits, point, exponent,
// hexadecimal form, "inf"/"infinity"/"nan"). The whole text must be consumed; leading white
// space or NUL does not parse. An out-of-range magnitude reads as infinity or zero, as strtof
// gives it.
std::optional<float> parseFloat(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

// An optional "+" or "-" followed by one or more decimal digits, within the 64-bit range.
std::optional<int64_t> parseInt64(std::string_view text);

}  // namespace fnd
