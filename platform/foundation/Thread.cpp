#include "platform/foundation/Thread.h"

#include <unistd.h>

namespace fnd {

bool Thread::isMainThread() { return gettid() == getpid(); }

}  // namespace fnd
