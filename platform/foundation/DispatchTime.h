#pragma once

#include <compare>

namespace fnd {

// A point on the installed clock's monotonic time line, in seconds.
struct DispatchTime {
  double seconds = 0;

  static DispatchTime now();
  friend DispatchTime operator+(DispatchTime t, double delay) { return {t.seconds + delay}; }
  friend DispatchTime operator-(DispatchTime t, double delay) { return {t.seconds - delay}; }
  auto operator<=>(const DispatchTime&) const = default;
};

enum class DispatchTimeoutResult { success, timedOut };

}  // namespace fnd
