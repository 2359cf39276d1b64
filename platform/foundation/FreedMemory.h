#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

namespace fnd {

// Gives the memory the C library's heaps hold free back to the system (malloc_trim): the heaps
// of every thread keep what their threads freed, a large picture's worth after each render. The
// trim runs on a background queue `afterSeconds` after the last request, so a burst of requests
// (a render, then its files written) trims once, after the burst's frees.
void returnFreedMemory(double afterSeconds = 0);
// The trims run in this process so far.
size_t freedMemoryReturns();

// Blocks from this size get a mapping of their own from the C library, as pixel memory's do.
inline constexpr size_t kMappedBlockSize = size_t(4) << 20;
// Has the C library map every block of kMappedBlockSize or more on its own, so that its free
// gives it back to the system at once. Left alone, the library raises that threshold to the
// largest mapped block freed so far (up to 32 MiB), and the picture-sized blocks of later
// renders then stay in the threads' heaps after their free.
void mapLargeBlocksOnTheirOwn();

// A cache of freed memory that serves a burst of work (a render's passes, the renders of a
// drag) gives it back once the work has ended: `release` runs on a background queue when
// `seconds` have passed since the last used(). Make one for the life of the process.
class KeptMemory {
 public:
  KeptMemory(double seconds, std::function<void()> release);
  KeptMemory(const KeptMemory&) = delete;
  KeptMemory& operator=(const KeptMemory&) = delete;
  // Memory was kept or taken again now.
  void used();

 private:
  void releaseWhenQuiet();
  const double seconds_;
  const std::function<void()> release_;
  std::atomic<int64_t> lastUse_{0};  // steady clock, nanoseconds
  std::atomic<bool> pending_{false};
};

}  // namespace fnd
