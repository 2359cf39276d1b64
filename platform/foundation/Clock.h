#pragma once

#include <atomic>
#include <memory>

namespace fnd {

// The time source of deadlines, timers and dates. One clock is installed process-wide; tests
// install a ManualClock so that delays run without sleeping.
class Clock {
 public:
  virtual ~Clock() = default;

  // Seconds on a steady time line with an arbitrary origin.
  virtual double monotonic() const = 0;
  // Seconds since 2001-01-01 00:00:00 UTC.
  virtual double wallSinceReferenceDate() const = 0;

  // Readings of the installed clock.
  static double now();
  static double wallSeconds();

  static std::shared_ptr<Clock> installed();
  static std::shared_ptr<Clock> system();
  // Installs `clock` (the system clock when null). Pending delayed work keeps its remaining delay.
  static void install(std::shared_ptr<Clock> clock);
};

// A clock that stands still until advanced.
class ManualClock final : public Clock {
 public:
  // 788918400 is 2026-01-01 00:00:00 UTC.
  static std::shared_ptr<ManualClock> make(double wallStart = 788918400.0);

  explicit ManualClock(double wallStart) : wall_(wallStart) {}

  double monotonic() const override { return now_.load(); }
  double wallSinceReferenceDate() const override { return wall_.load(); }

  // Moves time forward by `seconds`. When this clock is installed, delayed work and timers
  // due on the way fire in deadline order, each at its own deadline; called on the main thread,
  // the main run loop is run until idle after each, so main-queue work has run on return.
  void advance(double seconds);

 private:
  void moveTo(double monotonic);

  std::atomic<double> now_{0.0};
  std::atomic<double> wall_;
};

// Installs a clock for the life of the scope, then restores the one installed before.
class ScopedClock {
 public:
  explicit ScopedClock(std::shared_ptr<Clock> clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  std::shared_ptr<Clock> previous_;
};

}  // namespace fnd
