#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace fnd {

// A timer on the main run loop. The loop keeps a scheduled timer alive until it is
// invalidated; a non-repeating timer invalidates itself after it fires. Fire times are read on
// fnd::Clock, so a manual clock drives them. Use from the main thread.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Block = std::function<void(Timer&)>;

  // A repeating timer's next fire date is its last one plus the interval; fire dates missed
  // while the loop was busy are skipped. Intervals of zero or less become 0.1 ms.
  static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

  Timer(double interval, bool repeats, Block block);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void invalidate();
  bool isValid() const;
  // Runs the block now; a repeating timer keeps its schedule, a non-repeating one is done.
  void fire();
  double timeInterval() const { return interval_; }
  // The next fire date on the monotonic time line of fnd::Clock.
  double fireDate() const;

 private:
  void schedule(double fireDate);
  void fireScheduled(uint64_t generation);
  void runBlock();

  const double interval_;
  const bool repeats_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Block> block_;  // shared so a run outlives an invalidate
  bool valid_ = true;
  double fireDate_ = 0;
  uint64_t generation_ = 0;
  uint64_t scheduledId_ = 0;
};

}  // namespace fnd
