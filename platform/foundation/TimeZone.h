#pragma once

#include <string>

#include "platform/foundation/Date.h"

namespace fnd {

// A time zone: UTC, a fixed offset from it, or the device's zone (the TZ rules of the system).
class TimeZone {
 public:
  static TimeZone utc() { return TimeZone(Kind::fixed, 0); }
  static TimeZone current() { return TimeZone(Kind::local, 0); }
  static TimeZone secondsFromGMT(int seconds) { return TimeZone(Kind::fixed, seconds); }

  // The zone's offset from UTC at `date`, in seconds (east positive).
  int secondsFromGMT(Date date) const;

  bool operator==(const TimeZone&) const = default;

 private:
  enum class Kind { fixed, local };
  TimeZone(Kind kind, int offset) : kind_(kind), offset_(offset) {}
  Kind kind_;
  int offset_;
};

}  // namespace fnd
