/*
 * Checks the fractions reported to an observer and the single run of the cancellation handler, all
 * on one thread, since handlers run inside the call that triggers them.
 */
#include "platform/foundation/Progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace fnd {
namespace {

TEST(ProgressTest, FractionFollowsUnitsAndObserversUntilInvalidated) {
  auto progress = Progress::make(4);
  EXPECT_EQ(progress->fractionCompleted(), 0.0);
  std::vector<double> seen;
  auto observation = progress->observeFractionCompleted([&](double f) { seen.push_back(f); });
  progress->setCompletedUnitCount(1);
  progress->setCompletedUnitCount(1);  // unchanged: no report
  progress->setCompletedUnitCount(4);
  observation->invalidate();
  progress->setCompletedUnitCount(2);
  // 1 of 4 gives 0.25 and 4 of 4 gives 1.0; the later change to 2 came after invalidate(), so it
  // moves the fraction to 0.5 unreported.
  EXPECT_EQ(seen, (std::vector<double>{0.25, 1.0}));
  EXPECT_EQ(progress->fractionCompleted(), 0.5);
  EXPECT_EQ(Progress::make(0)->fractionCompleted(), 0.0);
}

TEST(ProgressTest, CancellationHandlerRunsOnceWhenSetBeforeOrAfter) {
  int before = 0, after = 0;
  auto a = Progress::make(1);
  a->setCancellationHandler([&] { ++before; });
  a->cancel();
  a->cancel();
  EXPECT_TRUE(a->isCancelled());
  auto b = Progress::make(1);
  b->cancel();
  b->setCancellationHandler([&] { ++after; });
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace fnd
