#pragma once

#include <optional>
#include <string>

namespace fnd {

// NSNumberFormatter in the decimal style, on ICU: the locale's digits, minus sign and grouping,
// rounded half to even at the maximum number of fraction digits.
class NumberFormatter {
 public:
  int maximumFractionDigits = 3;
  // Replaces the locale's grouping separator when set.
  std::optional<std::string> groupingSeparator;
  std::string localeIdentifier = "en_US_POSIX";

  // Nothing when the locale or the value cannot be formatted.
  std::optional<std::string> string(double value) const;
};

}  // namespace fnd
