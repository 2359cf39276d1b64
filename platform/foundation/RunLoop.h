#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace fnd {

// The main run loop: runs the main queue's blocks, timers and delayed main-queue work on the
// process's initial thread. Every run method must be called on that thread.
class RunLoop {
 public:
  static RunLoop& main();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Queues `block` to run on the loop; callable from any thread.
  void perform(std::function<void()> block);

  // Runs until stop(). A stop() that comes before run() makes the next run() return at once.
  void run();
  // Callable from any thread.
  void stop();

  // Runs every ready block and every delayed block already due, until none is left.
  void runUntilIdle();
  // Runs blocks as they come until `done()` holds or `timeoutSeconds` of real time pass.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 10.0);
  // Runs blocks as they come for `seconds` of real time.
  void runFor(double seconds);
  // Runs what is ready; with nothing ready, waits up to `maxWaitSeconds` for a block.
  // Returns whether a block ran. For hosts that interleave their own event polling.
  bool runOnce(double maxWaitSeconds);

 private:
  RunLoop() = default;
  bool runOne();
  void requireMainThread(const char* what) const;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> blocks_;
  bool stopRequested_ = false;
};

}  // namespace fnd
