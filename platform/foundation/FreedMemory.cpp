#include "platform/foundation/FreedMemory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/foundation/DispatchQueue.h"

namespace fnd {
namespace {

std::atomic<uint64_t> lastRequest{0};
std::atomic<size_t> returns{0};

}  // namespace

void returnFreedMemory(double afterSeconds) {
  const uint64_t request = ++lastRequest;
  DispatchQueue::global(QoS::utility)->asyncAfter(afterSeconds, [request] {
    if (lastRequest.load() != request) return;  // a later request trims
    malloc_trim(0);
    ++returns;
  });
}

size_t freedMemoryReturns() { return returns.load(); }

namespace {

int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

KeptMemory::KeptMemory(double seconds, std::function<void()> release)
    : seconds_(seconds), release_(std::move(release)) {}

void KeptMemory::used() {
  lastUse_.store(nowNanoseconds(), std::memory_order_relaxed);
  // One check waits at a time; it waits again while memory goes on being used.
  if (!pending_.exchange(true)) releaseWhenQuiet();
}

void KeptMemory::releaseWhenQuiet() {
  const double idle = double(nowNanoseconds() - lastUse_.load()) / 1e9;
  DispatchQueue::global(QoS::utility)->asyncAfter(std::max(seconds_ - idle, 0.0), [this] {
    if (double(nowNanoseconds() - lastUse_.load()) / 1e9 < seconds_) return releaseWhenQuiet();
    pending_.store(false);
    release_();
    // A use between the check and the flag's reset has its own check.
    if (double(nowNanoseconds() - lastUse_.load()) / 1e9 < seconds_ && !pending_.exchange(true))
      releaseWhenQuiet();
  });
}

void mapLargeBlocksOnTheirOwn() { mallopt(M_MMAP_THRESHOLD, int(kMappedBlockSize)); }

}  // namespace fnd
