/*
 * Exercises the processor count and the scheduling modes against the running kernel, reading the
 * effects back through system calls and /proc. On Linux a nice value and a time slice belong to a
 * single thread, so the scheduling tests change them on short-lived threads and leave the runner's
 * own alone. The affinity test does alter the runner's thread and has to restore it.
 */
#include "platform/foundation/Thread.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace fnd {
namespace {

TEST(Thread, ActiveProcessorCountFollowsTheAffinity) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(Thread::activeProcessorCount(), CPU_COUNT(&all));
  // Processor 0 may be outside the allowed set, so the first permitted one is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(Thread::activeProcessorCount(), 1);
  // Threads started later inherit this mask, so it has to be put back.
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

int currentNice() { return getpriority(PRIO_PROCESS, id_t(gettid())); }

// The scheduler's slice of the calling thread in nanoseconds, where the kernel shows it and
// takes requests for it (Linux 6.12 on); -1 elsewhere.
long currentSlice() {
  utsname u{};
  // "6.12.3" gives 6 * 100 + 12 = 612 and passes; "5.15" gives 515 and returns -1.
  int major = 0, minor = 0;
  if (uname(&u) != 0 || std::sscanf(u.release, "%d.%d", &major, &minor) != 2 ||
      major * 100 + minor < 612)
    return -1;
  std::ifstream in("/proc/thread-self/sched");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("se.slice", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

TEST(Thread, ThroughputWorkRunsBelowTheOthersAndPassesThatOn) {
  const int before = currentNice();
  int own = 0, started = 0;
  std::thread([&] {
    ASSERT_TRUE(Thread::setCurrentScheduling(Thread::Scheduling::throughput));
    own = currentNice();
    // A new thread takes its creator's nice value.
    std::thread([&] { started = currentNice(); }).join();
    ASSERT_TRUE(Thread::setCurrentScheduling(Thread::Scheduling::throughput));
    EXPECT_EQ(currentNice(), own);  // asking again lowers it no further
  }).join();
  // A process already at nice 10 stays at 10, hence the maximum.
  EXPECT_GE(own, std::max(before, 5));
  EXPECT_EQ(started, own);
  EXPECT_EQ(currentNice(), before);  // other threads keep theirs
}

TEST(Thread, LatencySensitiveThreadsKeepTheirPriority) {
  std::thread([] {
    const int nice = currentNice();
    const long slice = currentSlice();
    ASSERT_TRUE(Thread::setCurrentScheduling(Thread::Scheduling::latencySensitive));
    EXPECT_EQ(currentNice(), nice);
    // Where the slice cannot be read, only the call's success and the nice value are checked.
    if (slice > 0) {
      EXPECT_EQ(currentSlice(), 100'000);
    }
  }).join();
}

}  // namespace
}  // namespace fnd
