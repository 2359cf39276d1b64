#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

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
constexpr size_t kMapFrom = size_t(4) << 20;  // blocks from this size are mapped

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

}  // namespace

size_t pixelMemoryBytesAllocated() { return allocatedBytes.load(std::memory_order_relaxed); }

bool pixelMemoryGuarded() {
  static const bool guarded = guardsFromEnvironment();
  return guarded;
}

void* allocatePixelMemory(size_t bytes) {
  if (bytes > SIZE_MAX - kHugePage - kPixelMemorySlack - kPixelMemoryAlignment) return nullptr;
  void* p = pixelMemoryGuarded() ? allocateGuarded(bytes)
            : bytes < kMapFrom
                ? ::operator new(blockSize(bytes), std::align_val_t(kPixelMemoryAlignment),
                                 std::nothrow)
                : allocateMapped(bytes);
  if (p) {
    poisonSlack(p, bytes);
    allocatedBytes.fetch_add(bytes, std::memory_order_relaxed);
  }
  return p;
}

void freePixelMemory(void* memory, size_t bytes) {
  if (!memory) return;
  unpoisonSlack(memory, bytes);
  if (pixelMemoryGuarded())
    freeGuarded(memory, bytes);
  else if (bytes < kMapFrom)
    ::operator delete(memory, std::align_val_t(kPixelMemoryAlignment));
  else
    munmap(memory, mappedSize(bytes));
}

std::shared_ptr<uint8_t[]> makePixelStorage(size_t bytes) {
  auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
  if (!p) return nullptr;
  return std::shared_ptr<uint8_t[]>(p, [bytes](uint8_t* m) { freePixelMemory(m, bytes); });
}

std::shared_ptr<uint8_t[]> makeZeroedPixelStorage(size_t bytes) {
  auto p = makePixelStorage(bytes);
  // Mapped blocks come zeroed from the system, untouched.
  if (p && bytes < kMapFrom && !pixelMemoryGuarded()) std::memset(p.get(), 0, bytes);
  return p;
}

}  // namespace cg
