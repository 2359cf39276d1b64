/*
 * Converts between a date's floating-point seconds and whole seconds plus nanoseconds.
 */
#include "platform/docdb/FieldValue.h"

#include <cmath>

namespace svc {

Timestamp Timestamp::fromDate(fnd::Date date) {
  const double since1970 = date.timeIntervalSince1970();
  // Rounding down keeps nanos from going negative before 1970: -0.25 becomes -1 and 750,000,000.
  double whole = std::floor(since1970);
  auto nanos = static_cast<std::int64_t>(std::llround((since1970 - whole) * 1e9));
  // Rounding can reach a full second, which is carried.
  if (nanos >= 1'000'000'000) {
    whole += 1;
    nanos -= 1'000'000'000;
  }
  return {static_cast<std::int64_t>(whole), static_cast<std::int32_t>(nanos)};
}

fnd::Date Timestamp::dateValue() const {
  return fnd::Date::fromTimeIntervalSince1970(static_cast<double>(seconds) + nanoseconds / 1e9);
}

}  // namespace svc
