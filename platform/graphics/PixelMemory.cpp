#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/foundation/FreedMemory.h"

#if defined(__SANITIZE_ADDRESS__)
#define MIRVOK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRVOK_ASAN 1
#endif
#endif
#ifdef MIRVOK_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace cg {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// Blocks from the size the C library also maps on its own are mapped.
constexpr size_t kMapFrom = fnd::kMappedBlockSize;

std::atomic<size_t> allocatedBytes{0};

size_t roundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

// The block with its slack, in whole alignment steps.
size_t blockSize(size_t bytes) { return alignedPixelRowBytes(bytes + kPixelMemorySlack); }

size_t mappedSize(size_t bytes) { return roundUp(blockSize(bytes), kHugePage); }

size_t pageSize() {
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  return page;
}

bool guardsFromEnvironment() {
  const char* v = std::getenv("MIRVOK_GUARD_PAGES");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The readable pages of a guarded block; the guard page follows them.
size_t guardedSize(size_t bytes) { return roundUp(blockSize(bytes), pageSize()); }

void* allocateGuarded(size_t bytes) {
  const size_t size = guardedSize(bytes);
  void* raw = mmap(nullptr, size + pageSize(), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* base = static_cast<uint8_t*>(raw);
  if (mprotect(base + size, pageSize(), PROT_NONE) != 0) {
    munmap(base, size + pageSize());
    return nullptr;
  }
  return base + (size - blockSize(bytes));
}

void freeGuarded(void* memory, size_t bytes) {
  const size_t size = guardedSize(bytes);
  munmap(static_cast<uint8_t*>(memory) - (size - blockSize(bytes)), size + pageSize());
}

void* allocateMapped(size_t bytes) {
  // Over-map by a huge page, then keep only the aligned part.
  const size_t size = mappedSize(bytes);
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto* base = static_cast<uint8_t*>(raw);
  const uintptr_t at = reinterpret_cast<uintptr_t>(base);
  uint8_t* aligned = base + ((kHugePage - at % kHugePage) % kHugePage);
  if (aligned > base) munmap(base, size_t(aligned - base));
  if (uint8_t* end = base + size + kHugePage; aligned + size < end)
    munmap(aligned + size, size_t(end - (aligned + size)));
  madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

// Freed mapped blocks kept for the next requests, so a render that follows another (or a pass
// that follows another) reuses pages already faulted in instead of having the kernel zero fresh
// ones. The oldest go first when a block would take the cache past its bound.
struct MappedCache {
  std::mutex m;
  std::vector<std::pair<void*, size_t>> blocks;  // oldest first; sizes as mapped
  size_t bytes = 0;
};

MappedCache& mappedCache() {
  static auto* c = new MappedCache;  // lives for the process; blocks may be freed at exit
  return *c;
}

fnd::KeptMemory& keptBlocksUse() {
  static auto* k = new fnd::KeptMemory(kKeptPixelMemorySeconds, [] { releaseCachedPixelMemory(); });
  return *k;
}

void unmapKept(void* p, size_t size) {
#ifdef MIRVOK_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#endif
  munmap(p, size);
}

// The smallest kept block of `size` bytes or more (the newest of equals), its pages past `size`
// given back. When none is that large, the oldest kept blocks of `size` bytes in all go back
// first, so that the fresh mapping which follows does not come on top of them.
void* takeCached(size_t size) {
  std::vector<std::pair<void*, size_t>> dropped;
  std::pair<void*, size_t> taken{nullptr, 0};
  {
    MappedCache& c = mappedCache();
    std::lock_guard<std::mutex> lock(c.m);
    int best = -1;
    for (int i = 0; i < int(c.blocks.size()); ++i)
      if (c.blocks[i].second >= size && (best < 0 || c.blocks[i].second <= c.blocks[best].second))
        best = i;
    if (best >= 0) {
      taken = c.blocks[size_t(best)];
      c.blocks.erase(c.blocks.begin() + best);
      c.bytes -= taken.second;
    } else {
      size_t n = 0, freed = 0;
      while (n < c.blocks.size() && freed < size) freed += c.blocks[n++].second;
      dropped.assign(c.blocks.begin(), c.blocks.begin() + std::ptrdiff_t(n));
      c.blocks.erase(c.blocks.begin(), c.blocks.begin() + std::ptrdiff_t(n));
      c.bytes -= freed;
    }
  }
  for (auto& [q, n] : dropped) unmapKept(q, n);
  auto [p, got] = taken;
  if (!p) return nullptr;
  keptBlocksUse().used();
#ifdef MIRVOK_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, got);
#endif
  if (got > size) munmap(static_cast<uint8_t*>(p) + size, got - size);
  return p;
}

void keepOrUnmap(void* p, size_t size) {
#ifdef MIRVOK_ASAN
  ASAN_POISON_MEMORY_REGION(p, size);  // a read of a freed block is reported
#endif
  std::vector<std::pair<void*, size_t>> dropped;
  bool kept = false;
  {
    MappedCache& c = mappedCache();
    std::lock_guard<std::mutex> lock(c.m);
    if (size <= kCachedPixelMemoryLimit) {
      size_t n = 0;
      while (n < c.blocks.size() && c.bytes + size > kCachedPixelMemoryLimit)
        c.bytes -= c.blocks[n].second, ++n;
      dropped.assign(c.blocks.begin(), c.blocks.begin() + static_cast<std::ptrdiff_t>(n));
      c.blocks.erase(c.blocks.begin(), c.blocks.begin() + static_cast<std::ptrdiff_t>(n));
      c.blocks.emplace_back(p, size);
      c.bytes += size;
      kept = true;
    } else {
      dropped.emplace_back(p, size);
    }
  }
  for (auto& [q, n] : dropped) unmapKept(q, n);
  if (kept) keptBlocksUse().used();
}

// Our own code keeps to the block; only libraries, which the sanitizer does not see, use the
// slack.
void poisonSlack([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#ifdef MIRVOK_ASAN
  ASAN_POISON_MEMORY_REGION(static_cast<uint8_t*>(memory) + bytes, blockSize(bytes) - bytes);
#endif
}

void unpoisonSlack([[maybe_unused]] void* memory, [[maybe_unused]] size_t bytes) {
#ifdef MIRVOK_ASAN
  ASAN_UNPOISON_MEMORY_REGION(static_cast<uint8_t*>(memory) + bytes, blockSize(bytes) - bytes);
#endif
}

// A block from the cache or freshly mapped (then zero); `fresh` says which.
void* allocateLarge(size_t bytes, bool& fresh) {
  if (void* p = takeCached(mappedSize(bytes))) {
    fresh = false;
    return p;
  }
  fresh = true;
  return allocateMapped(bytes);
}

void* allocate(size_t bytes, bool& fresh) {
  fresh = false;
  if (bytes > SIZE_MAX - kHugePage - kPixelMemorySlack - kPixelMemoryAlignment) return nullptr;
  void* p = pixelMemoryGuarded() ? (fresh = true, allocateGuarded(bytes))
            : bytes < kMapFrom
                ? ::operator new(blockSize(bytes), std::align_val_t(kPixelMemoryAlignment),
                                 std::nothrow)
                : allocateLarge(bytes, fresh);
  if (p) {
    poisonSlack(p, bytes);
    allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
  }
  return p;
}

}  // namespace

size_t pixelMemoryBytesAllocated() { return allocatedBytes.load(std::memory_order_relaxed); }

bool pixelMemoryGuarded() {
  static const bool guarded = guardsFromEnvironment();
  return guarded;
}

void* allocatePixelMemory(size_t bytes) {
  bool fresh;
  return allocate(bytes, fresh);
}

void freePixelMemory(void* memory, size_t bytes) {
  if (!memory) return;
  unpoisonSlack(memory, bytes);
  if (pixelMemoryGuarded())
    freeGuarded(memory, bytes);
  else if (bytes < kMapFrom)
    ::operator delete(memory, std::align_val_t(kPixelMemoryAlignment));
  else
    keepOrUnmap(memory, mappedSize(bytes));
}

size_t releaseCachedPixelMemory() {
  std::vector<std::pair<void*, size_t>> blocks;
  {
    MappedCache& c = mappedCache();
    std::lock_guard<std::mutex> lock(c.m);
    blocks.swap(c.blocks);
    c.bytes = 0;
  }
  size_t released = 0;
  for (auto& [p, n] : blocks) unmapKept(p, n), released += n;
  return released;
}

size_t cachedPixelMemoryBytes() {
  MappedCache& c = mappedCache();
  std::lock_guard<std::mutex> lock(c.m);
  return c.bytes;
}

namespace {

std::shared_ptr<uint8_t[]> storage(size_t bytes, bool& fresh) {
  auto* p = static_cast<uint8_t*>(allocate(bytes, fresh));
  if (!p) return nullptr;
  return std::shared_ptr<uint8_t[]>(p, [bytes](uint8_t* m) { freePixelMemory(m, bytes); });
}

}  // namespace

std::shared_ptr<uint8_t[]> makePixelStorage(size_t bytes) {
  bool fresh;
  return storage(bytes, fresh);
}

std::shared_ptr<uint8_t[]> makeZeroedPixelStorage(size_t bytes) {
  bool fresh;
  auto p = storage(bytes, fresh);
  // Fresh mappings come zeroed from the system, untouched; kept blocks and heap ones do not.
  if (p && !fresh) std::memset(p.get(), 0, bytes);
  return p;
}

}  // namespace cg
