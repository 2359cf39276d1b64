#pragma once

namespace fnd {

class Thread {
 public:
  // True on the process's initial thread, the one the main run loop serves.
  static bool isMainThread();
};

}  // namespace fnd
