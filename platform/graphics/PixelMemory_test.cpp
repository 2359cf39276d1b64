#include "platform/graphics/PixelMemory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"

namespace cg {
namespace {

// Whether the page holding `p` is mapped, read from the process's map rather than by touching
// it (which valgrind would report).
bool isMapped(const void* p) {
  const auto at = reinterpret_cast<uintptr_t>(p);
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t dash = line.find('-'), space = line.find(' ');
    if (dash == std::string::npos || space == std::string::npos) continue;
    const uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
    const uintptr_t to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
    if (at >= from && at < to) return true;
  }
  return false;
}

// Stores as a library would: past the block, where the sanitizer holds our own code off.
__attribute__((no_sanitize_address, noinline)) void fillAsALibrary(uint8_t* from, size_t n,
                                                                   uint8_t value) {
  for (volatile uint8_t* p = from; p < from + n; ++p) *p = value;
}

const size_t kBlockSizes[] = {1, 63, 64, 4096 - 64, 92160, 345600, (size_t(4) << 20) - 1,
                              size_t(4) << 20, (size_t(9) << 20) + 7};

TEST(PixelMemory, BlocksAreAlignedAndTakeLibraryStoresPastTheirEnd) {
  for (size_t bytes : kBlockSizes) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kPixelMemoryAlignment, 0u);
    fillAsALibrary(p, bytes + kPixelMemorySlack, 0xcd);
    freePixelMemory(p, bytes);
  }
}

// Killed by the fault, or, under AddressSanitizer, which reports it, ended with its status 1.
bool stoppedAtTheStore(int status) {
  return WIFSIGNALED(status) ? WTERMSIG(status) == SIGSEGV
                             : WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(PixelMemory, AGuardedBlockStopsAStorePastItsSlack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process starts afresh and reads the setting at its first block.
  const bool wasSet = std::getenv("MIRVOK_GUARD_PAGES") != nullptr;
  setenv("MIRVOK_GUARD_PAGES", "1", 1);
  for (size_t bytes : {size_t(1), size_t(92160), size_t(345600)}) {
    SCOPED_TRACE(bytes);
    EXPECT_EXIT(
        {
          if (!pixelMemoryGuarded()) std::_Exit(3);
          auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
          if (!p) std::_Exit(4);
          fillAsALibrary(p, bytes + kPixelMemorySlack, 1);  // the slack is the library's
          const size_t upTo = alignedPixelRowBytes(bytes + kPixelMemorySlack);
          fillAsALibrary(p, upTo + 1, 2);  // one byte past it stops here
          std::_Exit(0);
        },
        stoppedAtTheStore, "");
  }
  if (!wasSet) unsetenv("MIRVOK_GUARD_PAGES");
}

TEST(PixelMemory, HeapAndMappedBlocksHoldTheirWholeSize) {
  for (size_t bytes : kBlockSizes) {
    SCOPED_TRACE(bytes);
    auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xab, bytes);
    EXPECT_EQ(p[0], 0xab);
    EXPECT_EQ(p[bytes - 1], 0xab);
    freePixelMemory(p, bytes);
  }
}

TEST(PixelMemory, AFreedLargeBlockServesTheNextItHoldsZeroedWhenAskedSo) {
  if (pixelMemoryGuarded()) GTEST_SKIP() << "guarded blocks are never kept";
  releaseCachedPixelMemory();
  const size_t bytes = (size_t(9) << 20) + 7;
  auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
  ASSERT_NE(p, nullptr);
  freePixelMemory(p, bytes);
  const size_t kept = cachedPixelMemoryBytes();
  EXPECT_GT(kept, bytes);
  // A smaller request takes it, and only its own pages stay kept once freed.
  auto* half = static_cast<uint8_t*>(allocatePixelMemory(bytes / 2));
  ASSERT_EQ(half, p);
  EXPECT_EQ(cachedPixelMemoryBytes(), 0u);
  // The pages it does not need went back to the system: the block's last is no longer mapped.
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  EXPECT_FALSE(isMapped(p + kept - page));
  EXPECT_TRUE(isMapped(p));
  std::memset(half, 0xab, bytes / 2);
  freePixelMemory(half, bytes / 2);
  EXPECT_LT(cachedPixelMemoryBytes(), kept);
  auto zeroed = makeZeroedPixelStorage(bytes / 2 - 3);
  ASSERT_EQ(zeroed.get(), p);
  EXPECT_EQ(std::count(zeroed.get(), zeroed.get() + bytes / 2 - 3, 0),
            std::ptrdiff_t(bytes / 2 - 3));
  zeroed.reset();
  // One too large for every kept block has them given back rather than mapped on top of them.
  void* large = allocatePixelMemory(2 * bytes);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(cachedPixelMemoryBytes(), 0u);
  freePixelMemory(large, 2 * bytes);
  EXPECT_GE(releaseCachedPixelMemory(), 2 * bytes);
  EXPECT_EQ(cachedPixelMemoryBytes(), 0u);
}

TEST(PixelMemory, KeptBlocksStayWithinTheirBoundNewestFirst) {
  if (pixelMemoryGuarded()) GTEST_SKIP() << "guarded blocks are never kept";
  releaseCachedPixelMemory();
  const size_t bytes = size_t(40) << 20;  // untouched, so they take address space only
  std::vector<void*> blocks;
  for (size_t total = 0; total <= 2 * kCachedPixelMemoryLimit; total += bytes)
    blocks.push_back(allocatePixelMemory(bytes));
  for (void* p : blocks) freePixelMemory(p, bytes);
  EXPECT_LE(cachedPixelMemoryBytes(), kCachedPixelMemoryLimit);
  EXPECT_GT(cachedPixelMemoryBytes(), kCachedPixelMemoryLimit - 2 * bytes);
  void* again = allocatePixelMemory(bytes);
  EXPECT_EQ(again, blocks.back());
  freePixelMemory(again, bytes);
  // Too large to keep: given back at once.
  freePixelMemory(allocatePixelMemory(kCachedPixelMemoryLimit + 1), kCachedPixelMemoryLimit + 1);
  EXPECT_LE(cachedPixelMemoryBytes(), kCachedPixelMemoryLimit);
  releaseCachedPixelMemory();
  EXPECT_EQ(cachedPixelMemoryBytes(), 0u);
}

// Blocks kept for the next request go back to the system once the work that freed them has
// ended, with no call of releaseCachedPixelMemory().
TEST(PixelMemory, KeptBlocksGoBackOnceNoneIsKeptOrTakenForAWhile) {
  if (pixelMemoryGuarded()) GTEST_SKIP() << "guarded blocks are never kept";
  releaseCachedPixelMemory();
  const size_t bytes = size_t(9) << 20;
  auto* p = static_cast<uint8_t*>(allocatePixelMemory(bytes));
  ASSERT_NE(p, nullptr);
  freePixelMemory(p, bytes);
  ASSERT_GT(cachedPixelMemoryBytes(), bytes);
  const auto now = [] { return std::chrono::steady_clock::now(); };
  for (const auto until = now() + std::chrono::seconds(int(kKeptPixelMemorySeconds) + 8);
       cachedPixelMemoryBytes() > 0 && now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(cachedPixelMemoryBytes(), 0u);
  EXPECT_FALSE(isMapped(p));
}

TEST(PixelMemory, ImagesWrapStorageOfTheRightSizeOnly) {
  const size_t w = 1500, h = 1000, bytes = w * h * 4;
  auto storage = makePixelStorage(bytes);
  ASSERT_TRUE(storage);
  storage[bytes - 1] = 7;
  const auto fmt = PixelFormat::rgba8(AlphaInfo::NoneSkipLast);
  EXPECT_EQ(Image::make(w, h, w * 4, fmt, ColorSpace::sRGB(), storage, bytes - 1), nullptr);
  auto image = Image::make(w, h, w * 4, fmt, ColorSpace::sRGB(), storage, bytes);
  ASSERT_TRUE(image);
  auto corner = image->cropping(Rect(w - 1, h - 1, 1, 1));
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->row(0)[3], 7);
}

}  // namespace
}  // namespace cg
