/*
 * Checks the cache's eviction order, its cost accounting and its locking, through the public calls
 * alone.
 */
#include "platform/foundation/Cache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace fnd {
namespace {

TEST(Cache, EvictsLeastRecentlyUsedPastTheCostLimit) {
  Cache<std::string, int> cache;
  cache.setTotalCostLimit(100);
  cache.setObject(1, "a", 40);
  cache.setObject(2, "b", 40);
  ASSERT_EQ(cache.object("a"), 1);  // "b" is now the oldest
  // The total reaches 120, over 100, so "b" goes and 80 is left.
  cache.setObject(3, "c", 40);
  EXPECT_EQ(cache.object("a"), 1);
  EXPECT_FALSE(cache.object("b"));
  EXPECT_EQ(cache.object("c"), 3);
  EXPECT_EQ(cache.totalCost(), 80u);
}

TEST(Cache, CountLimitReplacementAndOversizedEntries) {
  Cache<std::string, int> cache;
  cache.setCountLimit(2);
  cache.setTotalCostLimit(50);
  cache.setObject(1, "a", 10);
  cache.setObject(2, "a", 20);  // replaces, not a second entry
  EXPECT_EQ(cache.count(), 1u);
  EXPECT_EQ(cache.totalCost(), 20u);
  // The cost defaults to 0, so the total stays at 20 and only the count limit acts: "c" is the
  // third entry and pushes out "a".
  cache.setObject(3, "b");
  cache.setObject(4, "c");
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_FALSE(cache.object("a"));
  // Eviction starts at the oldest, so "b" and "c" go before "huge" itself does, leaving the cache
  // empty.
  cache.setObject(5, "huge", 51);  // costlier than the whole limit
  EXPECT_FALSE(cache.object("huge"));
  cache.removeAllObjects();
  EXPECT_EQ(cache.count(), 0u);
  EXPECT_EQ(cache.totalCost(), 0u);
}

TEST(Cache, IsSafeAcrossThreads) {
  Cache<int, int> cache;
  cache.setCountLimit(16);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Four threads share 64 keys, four times the count limit, so replacement and eviction keep
        // happening.
        cache.setObject(i, (t * 7 + i) % 64, 1);
        (void)cache.object((i * 3) % 64);
        if (i % 97 == 0) cache.removeObject(i % 64);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_LE(cache.count(), 16u);
  // Each entry costs 1, so the sums differ if an update was lost.
  EXPECT_EQ(cache.totalCost(), cache.count());
}

}  // namespace
}  // namespace fnd
