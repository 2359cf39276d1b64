#pragma once

#include <compare>
#include <cstdint>

namespace av {

// CMTime: a rational time value / timescale, or one of the kinds that are not numbers
// (invalid, indefinite, positive or negative infinity).
//
// Composition times run at timescale 600 (kCompositionTimescale): 600 divides evenly by 24,
// 25, 30, 50 and 60 frames per second. An NTSC rate (30000/1001 s, 60000/1001 s) does not
// divide it; its frame times are rounded to the nearest 1/600 s, so frame durations alternate
// between 20 and 21 ticks (10 and 11 at 59.94), times stay strictly increasing and drift by
// at most half a tick from the source time.
class Time {
 public:
  constexpr Time() = default;  // invalid
  constexpr Time(int64_t value, int32_t timescale)
      : value_(value), timescale_(timescale), kind_(timescale > 0 ? Kind::numeric : Kind::invalid) {}

  static constexpr Time zero() { return Time(0, 1); }
  static constexpr Time invalid() { return Time(); }
  static constexpr Time indefinite() { return Time(Kind::indefinite); }
  static constexpr Time positiveInfinity() { return Time(Kind::positiveInfinity); }
  static constexpr Time negativeInfinity() { return Time(Kind::negativeInfinity); }
  // The nearest time at `preferredTimescale` (halves away from zero); NaN gives invalid,
  // infinities give the infinite kinds.
  static Time withSeconds(double seconds, int32_t preferredTimescale);

  constexpr int64_t value() const { return value_; }
  constexpr int32_t timescale() const { return timescale_; }
  constexpr bool isValid() const { return kind_ != Kind::invalid; }
  constexpr bool isNumeric() const { return kind_ == Kind::numeric; }
  constexpr bool isIndefinite() const { return kind_ == Kind::indefinite; }
  constexpr bool isPositiveInfinity() const { return kind_ == Kind::positiveInfinity; }
  constexpr bool isNegativeInfinity() const { return kind_ == Kind::negativeInfinity; }

  // NaN for invalid and indefinite times, ±infinity for the infinite ones.
  double seconds() const;
  // The same time at another timescale, rounded half away from zero.
  Time convertScale(int32_t timescale) const;
  // This time × num / den, at this timescale, rounded.
  Time multipliedByRatio(int64_t num, int64_t den) const;

  friend Time operator+(const Time& a, const Time& b);
  friend Time operator-(const Time& a, const Time& b);
  // Numeric times compare by value; −∞ < numbers < +∞ < indefinite < invalid, as CMTimeCompare.
  friend std::strong_ordering operator<=>(const Time& a, const Time& b);
  friend bool operator==(const Time& a, const Time& b) { return (a <=> b) == 0; }

 private:
  enum class Kind : uint8_t { invalid, numeric, indefinite, positiveInfinity, negativeInfinity };
  constexpr explicit Time(Kind k) : kind_(k) {}

  int64_t value_ = 0;
  int32_t timescale_ = 0;
  Kind kind_ = Kind::invalid;
};

inline constexpr int32_t kCompositionTimescale = 600;

inline Time minTime(const Time& a, const Time& b) { return b < a ? b : a; }
inline Time maxTime(const Time& a, const Time& b) { return a < b ? b : a; }
// `t` held to [lo, hi].
inline Time clampTime(const Time& t, const Time& lo, const Time& hi) {
  return minTime(maxTime(t, lo), hi);
}

// CMTimeRange: a start and a duration.
struct TimeRange {
  Time start;
  Time duration;

  static TimeRange fromStartToEnd(const Time& start, const Time& end) {
    return {start, end - start};
  }
  Time end() const { return start + duration; }
  bool isValid() const { return start.isValid() && duration.isValid() && !(duration < Time::zero()); }
  bool isEmpty() const { return !isValid() || duration == Time::zero(); }
  // start <= t < end.
  bool containsTime(const Time& t) const { return !(t < start) && t < end(); }
  // The overlap; an empty range at the later start when there is none.
  TimeRange intersection(const TimeRange& other) const;

  friend bool operator==(const TimeRange& a, const TimeRange& b) {
    return a.start == b.start && a.duration == b.duration;
  }
};

// The host time clock (CMClockGetHostTimeClock), in seconds: fnd::Clock, so a manual clock
// drives it in tests.
Time hostTimeNow();

}  // namespace av
