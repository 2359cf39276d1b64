/*
 * Runs a timer as a chain of one-shot Scheduler entries delivered on the main queue. Each entry's
 * closure owns the timer, which keeps it alive while scheduled. The entry also carries a
 * generation number, so one already handed to the queue does nothing after an invalidate or a
 * reschedule. A repeating timer schedules its next entry only after its block has run.
 */
#include "platform/foundation/Timer.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Scheduler.h"

namespace fnd {
namespace {
constexpr double kShortestInterval = 0.0001;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
  auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
  timer->schedule(Clock::now() + timer->interval_);
  return timer;
}

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : kShortestInterval),
      repeats_(repeats),
      block_(std::make_shared<const Block>(std::move(block))) {}

void Timer::schedule(double fireDate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!valid_) return;
  fireDate_ = fireDate;
  uint64_t generation = ++generation_;
  scheduledId_ = detail::Scheduler::shared().schedule(
      fireDate, DispatchQueue::main(),
      [self = shared_from_this(), generation] { self->fireScheduled(generation); });
}

bool Timer::isValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_;
}

double Timer::fireDate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fireDate_;
}

void Timer::invalidate() {
  auto keep = weak_from_this().lock();  // the scheduled entry may hold the last reference
  uint64_t id;
  std::shared_ptr<const Block> dropped;  // released outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_) return;
    valid_ = false;
    ++generation_;
    id = scheduledId_;
    scheduledId_ = 0;
    dropped = std::move(block_);
  }
  if (id) detail::Scheduler::shared().cancel(id);
}

// The block is called with the mutex released, so it may call invalidate or isValid on this timer
// without deadlock.
void Timer::runBlock() {
  std::shared_ptr<const Block> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_ || !block_ || !*block_) return;
    block = block_;
  }
  (*block)(*this);
}

void Timer::fireScheduled(uint64_t generation) {
  double scheduledFor;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!valid_ || generation != generation_) return;
    // This entry is spent, so an invalidate from the block has nothing to cancel.
    scheduledId_ = 0;
    scheduledFor = fireDate_;
  }
  runBlock();
  if (!repeats_) {
    invalidate();
    return;
  }
  double now = Clock::now();
  double next = scheduledFor + interval_;
  // With interval 2, a date of 10 and now at 15, next is 12 and moves by 2 * ceil(1.5) to 16. The
  // small term keeps it past now on an exact hit: now at 14 also gives 16.
  if (next <= now) next += interval_ * std::ceil((now - next) / interval_ + 1e-9);
  // Does nothing if the block invalidated the timer.
  schedule(next);
}

void Timer::fire() {
  runBlock();
  if (!repeats_) invalidate();
}

}  // namespace fnd
