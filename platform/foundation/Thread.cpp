#include "platform/foundation/Thread.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace fnd {

bool Thread::isMainThread() {
  thread_local const bool isMain = gettid() == getpid();
  return isMain;
}

int Thread::activeProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace fnd
