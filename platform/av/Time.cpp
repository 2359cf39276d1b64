/*
 * Works on rational times in 128-bit integers and comes back to 64 bits by clamping or by turning
 * the result into an infinity. Sums and differences settle the kinds that are not numbers first,
 * then bring both sides to a common timescale. Comparison cross-multiplies instead, so it rounds
 * nothing.
 */
#include "platform/av/Time.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "platform/foundation/Clock.h"

namespace av {
namespace {

using i128 = __int128;

// n / d rounded half away from zero; d > 0.
int64_t divRound(i128 n, i128 d) {
  // Integer division truncates toward zero, so half of d is first added on n's own side: 7 / 2
  // becomes (7 + 1) / 2 = 4 and -7 / 2 becomes (-7 - 1) / 2 = -4.
  const i128 q = (n >= 0 ? n + d / 2 : n - d / 2) / d;
  if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
  if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
  return int64_t(q);
}

// The timescale both times are expressed in: their least common multiple when it fits,
// otherwise the larger of the two.
int32_t commonScale(int32_t a, int32_t b) {
  // Two positive 32-bit scales have a multiple below 2^62, so this cannot overflow. 30 and 25 give
  // 150, where both convert exactly; with the fallback, converting may round.
  const int64_t l = std::lcm(int64_t(a), int64_t(b));
  return l <= std::numeric_limits<int32_t>::max() ? int32_t(l) : std::max(a, b);
}

// A result past what 64 bits hold is an infinity, as the times in a damaged file can add up to.
Time saturated(i128 value, int32_t timescale) {
  if (value > std::numeric_limits<int64_t>::max()) return Time::positiveInfinity();
  if (value < std::numeric_limits<int64_t>::min()) return Time::negativeInfinity();
  return Time(int64_t(value), timescale);
}

int rank(const Time& t) {
  if (t.isNegativeInfinity()) return 0;
  if (t.isNumeric()) return 1;
  if (t.isPositiveInfinity()) return 2;
  if (t.isIndefinite()) return 3;
  return 4;
}

}  // namespace

Time Time::withSeconds(double seconds, int32_t preferredTimescale) {
  if (std::isnan(seconds) || preferredTimescale <= 0) return invalid();
  if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
  const double v = std::round(seconds * preferredTimescale);
  // The bound lies just under 2^63 (about 9.223e18), because converting a double outside the
  // int64_t range is undefined.
  if (v >= 9.2e18) return positiveInfinity();
  if (v <= -9.2e18) return negativeInfinity();
  return Time(int64_t(v), preferredTimescale);
}

double Time::seconds() const {
  switch (kind_) {
    case Kind::numeric: return double(value_) / double(timescale_);
    case Kind::positiveInfinity: return std::numeric_limits<double>::infinity();
    case Kind::negativeInfinity: return -std::numeric_limits<double>::infinity();
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

Time Time::convertScale(int32_t timescale) const {
  if (!isNumeric() || timescale <= 0) return timescale <= 0 ? invalid() : *this;
  if (timescale == timescale_) return *this;
  return Time(divRound(i128(value_) * timescale, timescale_), timescale);
}

Time Time::multipliedByRatio(int64_t num, int64_t den) const {
  if (!isNumeric() || den == 0) return den == 0 ? invalid() : *this;
  // divRound needs a positive divisor, so the sign moves to the numerator.
  if (den < 0) num = -num, den = -den;
  return Time(divRound(i128(value_) * num, den), timescale_);
}

Time operator+(const Time& a, const Time& b) {
  // The order of these checks sets the precedence: invalid beats indefinite, which beats an
  // infinity, which absorbs a number.
  if (!a.isValid() || !b.isValid()) return Time::invalid();
  if (a.isIndefinite() || b.isIndefinite()) return Time::indefinite();
  if ((a.isPositiveInfinity() && b.isNegativeInfinity()) ||
      (a.isNegativeInfinity() && b.isPositiveInfinity()))
    return Time::invalid();
  if (!a.isNumeric()) return a;
  if (!b.isNumeric()) return b;
  const int32_t s = commonScale(a.timescale(), b.timescale());
  return saturated(i128(a.convertScale(s).value()) + b.convertScale(s).value(), s);
}

Time operator-(const Time& a, const Time& b) {
  // Subtracting an infinity adds the opposite one, so an infinity minus itself becomes invalid
  // through operator+. Past these two lines, a + b is used just to pick the resulting kind.
  if (b.isPositiveInfinity()) return a + Time::negativeInfinity();
  if (b.isNegativeInfinity()) return a + Time::positiveInfinity();
  if (!a.isNumeric() || !b.isNumeric()) return a + b;
  const int32_t s = commonScale(a.timescale(), b.timescale());
  return saturated(i128(a.convertScale(s).value()) - b.convertScale(s).value(), s);
}

std::strong_ordering operator<=>(const Time& a, const Time& b) {
  if (a.isNumeric() && b.isNumeric()) {
    // Timescales of numeric times are positive, so cross-multiplying keeps the order: 1/3 against
    // 334/1000 compares 1000 with 1002.
    return i128(a.value()) * b.timescale() <=> i128(b.value()) * a.timescale();
  }
  return rank(a) <=> rank(b);
}

TimeRange TimeRange::intersection(const TimeRange& other) const {
  const Time s = maxTime(start, other.start);
  const Time e = minTime(end(), other.end());
  // Ranges that merely touch get a zero duration from the subtraction below; this branch keeps
  // disjoint ones from getting a negative one.
  if (e < s) return {s, Time::zero()};
  return fromStartToEnd(s, e);
}

Time hostTimeNow() { return Time::withSeconds(fnd::Clock::now(), 1000000000); }

}  // namespace av
