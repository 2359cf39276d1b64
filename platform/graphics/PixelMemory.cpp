#include "platform/graphics/PixelMemory.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace cg {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kMapFrom = size_t(4) << 20;  // blocks from this size are mapped

size_t mappedSize(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* allocatePixelMemory(size_t bytes) {
  if (bytes < kMapFrom) return ::operator new(bytes, std::nothrow);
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

void freePixelMemory(void* memory, size_t bytes) {
  if (!memory) return;
  if (bytes < kMapFrom)
    ::operator delete(memory);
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
  if (p && bytes < kMapFrom) std::memset(p.get(), 0, bytes);
  return p;
}

}  // namespace cg
