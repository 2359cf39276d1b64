#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cg {

// Uninitialised memory for pixels. Large blocks are mapped on their own, on huge pages where
// the system offers them, so that filling them takes a fraction of the page faults; small
// ones come from the heap. Free a block with the size it was allocated with.
void* allocatePixelMemory(size_t bytes);
void freePixelMemory(void* memory, size_t bytes);

// The same memory owned by a shared pointer; null when it cannot be allocated.
std::shared_ptr<uint8_t[]> makePixelStorage(size_t bytes);
// The same, every byte zero.
std::shared_ptr<uint8_t[]> makeZeroedPixelStorage(size_t bytes);

}  // namespace cg
