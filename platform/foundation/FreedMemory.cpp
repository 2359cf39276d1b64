#include "platform/foundation/FreedMemory.h"

#include <malloc.h>

#include <atomic>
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

void mapLargeBlocksOnTheirOwn() { mallopt(M_MMAP_THRESHOLD, int(kMappedBlockSize)); }

}  // namespace fnd
