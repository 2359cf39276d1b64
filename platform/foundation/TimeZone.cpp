/*
 * A fixed zone answers its stored offset; the local one asks localtime_r, so daylight saving at
 * that date counts.
 */
#include "platform/foundation/TimeZone.h"

#include <cmath>
#include <ctime>

namespace fnd {

int TimeZone::secondsFromGMT(Date date) const {
  if (kind_ == Kind::fixed) return offset_;
  const double seconds = std::floor(date.timeIntervalSince1970());
  // Negated so that NaN gives 0 too.
  if (!(std::fabs(seconds) < 1e15)) return 0;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int>(tm.tm_gmtoff);
}

}  // namespace fnd
