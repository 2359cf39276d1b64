#pragma once

#include <compare>

namespace fnd {

// A point in time: seconds since 2001-01-01 00:00:00 UTC (the reference date).
class Date {
 public:
  static constexpr double kTimeIntervalBetween1970AndReferenceDate = 978307200.0;

  // The reference date itself; use now() for the current time.
  constexpr Date() = default;
  constexpr explicit Date(double timeIntervalSinceReferenceDate)
      : seconds_(timeIntervalSinceReferenceDate) {}

  // The current wall time.
  static Date now();
  static constexpr Date fromTimeIntervalSince1970(double seconds) {
    return Date(seconds - kTimeIntervalBetween1970AndReferenceDate);
  }

  constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
  constexpr double timeIntervalSince1970() const {
    return seconds_ + kTimeIntervalBetween1970AndReferenceDate;
  }
  constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  constexpr Date operator+(double seconds) const { return addingTimeInterval(seconds); }
  constexpr Date operator-(double seconds) const { return addingTimeInterval(-seconds); }
  constexpr double operator-(Date other) const { return timeIntervalSince(other); }
  constexpr auto operator<=>(const Date&) const = default;

 private:
  double seconds_ = 0;
};

}  // namespace fnd
