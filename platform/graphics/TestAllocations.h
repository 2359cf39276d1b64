#pragma once

// The largest single allocation made while a watch lives, seen through the sanitizer's malloc
// hook: decoders of small damaged files must not allocate by what the file merely declares.

#include <atomic>
#include <cstddef>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

namespace cg::test {

class AllocationWatch {
 public:
  AllocationWatch() { largest() = 0; }
  // False outside sanitizer builds, where allocations are not seen.
  static bool available() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks &&
        __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
    return installed;
  }
  size_t largestAllocation() const { return largest().load(); }

 private:
  static std::atomic<size_t>& largest() {
    static std::atomic<size_t> bytes{0};
    return bytes;
  }
  static void noteAllocation(const volatile void*, size_t size) {
    size_t seen = largest().load(std::memory_order_relaxed);
    while (size > seen && !largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void noteFree(const volatile void*) {}
};

}  // namespace cg::test
