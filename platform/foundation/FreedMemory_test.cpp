#include "platform/foundation/FreedMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fnd {
namespace {

double residentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

bool sanitizerHeap() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// Four threads leave their heaps full of holes (every sixteenth block kept): the freed memory
// stays resident until it is given back, and then leaves.
TEST(FreedMemory, TheHeapsOfEveryThreadGiveBackWhatTheyFreed) {
  if (sanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap is not the C library's";
  constexpr size_t kBlock = 64 << 10, kBlocks = 1024;  // 64 MiB a thread
  const double base = residentMiB();
  std::vector<std::vector<void*>> kept(4);
  std::vector<std::thread> threads;
  for (auto& mine : kept)
    threads.emplace_back([&mine] {
      std::vector<void*> blocks;
      for (size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::malloc(kBlock));
        std::memset(blocks.back(), 1, kBlock);
      }
      for (size_t i = 0; i < kBlocks; ++i)
        if (i % 16 == 0)
          mine.push_back(blocks[i]);
        else
          std::free(blocks[i]);
    });
  for (auto& t : threads) t.join();
  const double before = residentMiB();
  const size_t returns = freedMemoryReturns();
  returnFreedMemory();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (freedMemoryReturns() == returns && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(freedMemoryReturns(), returns);
  // 240 MiB were freed and 16 MiB kept; most of what was freed leaves (the C library may
  // already have given some back by itself).
  EXPECT_LT(residentMiB(), base + 16 + 80)
      << "before the return " << before << ", at first " << base;
  for (auto& mine : kept)
    for (void* p : mine) std::free(p);
}

// A picture-sized block freed leaves at once, also after a larger one was freed before it
// (which, left alone, the C library takes as the size to keep in its heaps from then on).
TEST(FreedMemory, LargeBlocksLeaveWhenFreed) {
  if (sanitizerHeap()) GTEST_SKIP() << "the sanitizer's heap is not the C library's";
  mapLargeBlocksOnTheirOwn();
  const double before = residentMiB();
  for (const size_t mib : {24, 16, 16}) {
    SCOPED_TRACE(mib);
    static void* volatile block;  // seen from outside, so the compiler keeps the allocation
    block = std::malloc(mib << 20);
    ASSERT_TRUE(block);
    std::memset(block, 1, mib << 20);
    std::free(block);
    EXPECT_LT(residentMiB(), before + 4);
  }
}

// Kept memory stays while it goes on being used, and is released once, after its use ends.
TEST(FreedMemory, KeptMemoryIsReleasedOnceItsUseHasEnded) {
  // Both outlive the test, which a check still waiting may.
  static std::atomic<int> releases{0};
  static auto* kept = new KeptMemory(0.2, [] { ++releases; });
  const auto now = [] { return std::chrono::steady_clock::now(); };
  for (const auto until = now() + std::chrono::milliseconds(600); now() < until;) {
    kept->used();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(releases.load(), 0) << "released while in use";
  for (const auto until = now() + std::chrono::seconds(10); releases == 0 && now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(releases.load(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(releases.load(), 1) << "released again with no use between";
  kept->used();
  for (const auto until = now() + std::chrono::seconds(10); releases == 1 && now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(releases.load(), 2);
}

}  // namespace
}  // namespace fnd
