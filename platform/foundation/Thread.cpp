#include "platform/foundation/Thread.h"

#include <unistd.h>

namespace fnd {

bool Thread::isMainThread() {
  thread_local const bool isMain = gettid() == getpid();
  return isMain;
}

}  // namespace fnd
