#pragma once

namespace fnd {

class Thread {
 public:
  // True on the process's initial thread, the one the main run loop serves.
  static bool isMainThread();
  // The processors this process may run on (its affinity), at least 1.
  static int activeProcessorCount();
};

}  // namespace fnd
