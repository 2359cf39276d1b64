#pragma once

// Internal to the dispatch runtime: work waiting for a deadline on the installed clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace fnd {
class Clock;
class DispatchQueue;
}  // namespace fnd

namespace fnd::detail {

// Swaps the installed clock and returns the previous one (defined with Clock).
std::shared_ptr<Clock> swapInstalledClock(std::shared_ptr<Clock> clock);

class Scheduler {
 public:
  static Scheduler& shared();

  // Hands `job` to `queue` once the installed clock reaches `deadline`; returns an id for cancel.
  uint64_t schedule(double deadline, std::shared_ptr<DispatchQueue> queue,
                    std::function<void()> job);
  void cancel(uint64_t id);

  // Hands every item due on the installed clock to its queue.
  void fireDue();

  // For the manual clock: takes the earliest item due by `until`, calls `reach` with its deadline
  // (so the clock stands there before the job can run) and then hands it to its queue.
  // Returns its deadline, or nothing when no item is due by then.
  std::optional<double> fireEarliest(double until, const std::function<void(double)>& reach);

  // Installs `clock`; pending deadlines keep their remaining delay.
  void installClock(std::shared_ptr<Clock> clock, bool manual);

 private:
  Scheduler();
  struct State;
  void threadLoop();
  State* state_;
};

}  // namespace fnd::detail
