#pragma once

namespace fnd {

class Thread {
 public:
  // True on the process's initial thread, the one the main run loop serves.
  static bool isMainThread();
  // The processors this process may run on (its affinity), at least 1.
  static int activeProcessorCount();

  // How the scheduler treats the calling thread and the threads it starts afterwards.
  enum class Scheduling {
    // Bulk work that yields to the process's other threads (a lower priority).
    throughput,
    // Threads that wait on each other often: each runs as soon as it wakes, for a short slice.
    latencySensitive,
  };
  // Best effort: false where the system refuses it, and the thread runs as before.
  static bool setCurrentScheduling(Scheduling scheduling);
};

}  // namespace fnd
