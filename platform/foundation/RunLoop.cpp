/*
 * Runs queued blocks on the main thread, in the order they were posted. perform() and stop()
 * change the shared state under the mutex and wake the loop from any thread. The run methods
 * differ in when they return, but all take blocks through runOne(). The polling ones also call the
 * scheduler's fireDue(), which puts delayed work that has come due on its queue.
 */
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/WorkerPool.h"

namespace fnd {
namespace {
using SteadyClock = std::chrono::steady_clock;

// Longest sleep between checks of a condition that other threads may make true.
constexpr auto kPollSlice = std::chrono::milliseconds(1);

SteadyClock::time_point realDeadline(double seconds) {
  return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                  std::chrono::duration<double>(seconds > 0 ? seconds : 0));
}
}  // namespace

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // never destroyed: other threads may still post to it
  return *loop;
}

void RunLoop::requireMainThread(const char* what) const {
  if (!Thread::isMainThread())
    detail::fatalMisuse((std::string(what) + " called off the main thread").c_str());
}

void RunLoop::perform(std::function<void()> block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::move(block));
  }
  ready_.notify_all();
}

// The block is moved out and the lock released before it runs, so it may post more blocks or call
// stop().
bool RunLoop::runOne() {
  std::function<void()> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blocks_.empty()) return false;
    block = std::move(blocks_.front());
    blocks_.pop_front();
  }
  // Marks the main queue as the current one while the block runs.
  detail::QueueFrameScope frame(DispatchQueue::main().get());
  block();
  return true;
}

void RunLoop::run() {
  requireMainThread("RunLoop::run");
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return stopRequested_ || !blocks_.empty(); });
      // A stop request wins over blocks still queued, which stay for a later run. Clearing it here
      // lets the next run() start normally.
      if (stopRequested_) {
        stopRequested_ = false;
        return;
      }
    }
    runOne();
  }
}

void RunLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
  }
  ready_.notify_all();
}

void RunLoop::runUntilIdle() {
  requireMainThread("RunLoop::runUntilIdle");
  auto& scheduler = detail::Scheduler::shared();
  // Due work is fired before each block, so work that comes due while blocks run is picked up too.
  do scheduler.fireDue();
  while (runOne());
}

// Ready blocks run and done() is checked even with a timeout of 0, since the deadline is tested
// only after both.
bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  requireMainThread("RunLoop::runUntil");
  auto end = realDeadline(timeoutSeconds);
  auto& scheduler = detail::Scheduler::shared();
  for (;;) {
    scheduler.fireDue();
    while (runOne()) {
      if (done()) return true;
      scheduler.fireDue();
    }
    if (done()) return true;
    auto now = SteadyClock::now();
    if (now >= end) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // Only a new block ends this wait early. A condition changed by another thread, or delayed
    // work coming due, is noticed when the slice runs out.
    ready_.wait_until(lock, std::min(end, now + kPollSlice), [&] { return !blocks_.empty(); });
  }
}

void RunLoop::runFor(double seconds) {
  runUntil([] { return false; }, seconds);
}

bool RunLoop::runOnce(double maxWaitSeconds) {
  requireMainThread("RunLoop::runOnce");
  auto& scheduler = detail::Scheduler::shared();
  scheduler.fireDue();
  bool ran = false;
  while (runOne()) ran = true;
  if (ran) return true;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_until(lock, realDeadline(maxWaitSeconds), [&] { return !blocks_.empty(); });
  }
  // Picks up delayed work that came due during the wait, which would not itself have ended it.
  scheduler.fireDue();
  while (runOne()) ran = true;
  return ran;
}

}  // namespace fnd
