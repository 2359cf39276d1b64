/*
 * Checks that Lock keeps threads apart, through withLock and through tryLock.
 */
#include "platform/foundation/Lock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace fnd {
namespace {

TEST(Lock, GuardsAFieldAcrossThreads) {
  Lock lock;
  bool onScreen = false;
  int writes = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i)
        lock.withLock([&] {
          onScreen = (t + i) % 2 == 0;
          ++writes;
        });
    });
  for (auto& t : threads) t.join();
  // 4 threads of 1000 increments each; an increment lost to a race would give less.
  EXPECT_EQ(lock.withLock([&] { return writes; }), 4000);
  (void)onScreen;
  ASSERT_TRUE(lock.tryLock());
  bool otherGot = true;
  // Tried from a second thread, because try_lock on a std::mutex the caller already holds is
  // undefined.
  std::thread([&] { otherGot = lock.tryLock(); }).join();
  EXPECT_FALSE(otherGot);
  lock.unlock();
}

}  // namespace
}  // namespace fnd
