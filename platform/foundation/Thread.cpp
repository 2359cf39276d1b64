#include "platform/foundation/Thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

namespace {

// Throughput threads' nice value: a third of the others' share when they compete, so other
// programs do not starve them.
constexpr int kThroughputNice = 5;
// Latency-sensitive threads' time slice.
constexpr std::uint64_t kShortSliceNs = 100'000;

// The kernel's sched_attr, first version (48 bytes).
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime, deadline, period;
};
static_assert(sizeof(SchedAttr) == 48);

}  // namespace

bool Thread::setCurrentScheduling(Scheduling scheduling) {
  const pid_t self = gettid();
  if (scheduling == Scheduling::throughput) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(self));
    if (nice == -1 && errno != 0) return false;
    return nice >= kThroughputNice || setpriority(PRIO_PROCESS, id_t(self), kThroughputNice) == 0;
  }
  // A fair-share thread asking for a shorter slice than the default (Linux 6.12 on) preempts
  // the running one when it wakes; older kernels take the request and ignore it.
  SchedAttr attr{};
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  errno = 0;
  attr.nice = getpriority(PRIO_PROCESS, id_t(self));
  if (attr.nice == -1 && errno != 0) return false;
  attr.runtime = kShortSliceNs;
  return syscall(SYS_sched_setattr, self, &attr, 0) == 0;
}

}  // namespace fnd
