#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cg {

// Uninitialised memory for pixels. Every block starts on a 64-byte line and is followed by
// kPixelMemorySlack bytes that C libraries may store into and read from: FFmpeg's converters
// and codecs write whole vectors past the last pixel, as its padding rule allows. Large blocks
// are mapped on their own, on huge pages where the system offers them, so that filling them
// takes a fraction of the page faults; small ones come from the heap. Freed large blocks are
// kept, up to kCachedPixelMemoryLimit bytes, for the next requests they can hold, until
// releaseCachedPixelMemory() or until none has been kept or taken for kKeptPixelMemorySeconds
// (the work that reused them has ended). Free a block with the size it was allocated with.
//
// With MIRVOK_GUARD_PAGES=1 in the environment (read once, at the first block), every block
// ends with its slack flush against an inaccessible page, so a store past the slack stops the
// program at that store, inside a library too.
inline constexpr size_t kPixelMemoryAlignment = 64;
inline constexpr size_t kPixelMemorySlack = 64;
inline constexpr size_t kCachedPixelMemoryLimit = size_t(256) << 20;
inline constexpr double kKeptPixelMemorySeconds = 2;

void* allocatePixelMemory(size_t bytes);
void freePixelMemory(void* memory, size_t bytes);
// Gives the kept large blocks back to the system (on a memory warning, in the background);
// returns their bytes.
size_t releaseCachedPixelMemory();
// Bytes of the blocks kept now.
size_t cachedPixelMemoryBytes();
// The bytes of every block allocated in this process so far, for tests that count copies.
size_t pixelMemoryBytesAllocated();
// Whether blocks end at a guard page in this process.
bool pixelMemoryGuarded();

// The same memory owned by a shared pointer; null when it cannot be allocated.
std::shared_ptr<uint8_t[]> makePixelStorage(size_t bytes);
// The same, every byte zero.
std::shared_ptr<uint8_t[]> makeZeroedPixelStorage(size_t bytes);

// Row length in bytes rounded up to the block alignment, for rows handed to C libraries.
constexpr size_t alignedPixelRowBytes(size_t bytes) {
  return (bytes + kPixelMemoryAlignment - 1) / kPixelMemoryAlignment * kPixelMemoryAlignment;
}

}  // namespace cg
