/*
 * Tests the runner's start order, slot limit, counting, cancelling and reporting. The harness
 * keeps each item's done callback instead of doing work, so a test picks the order in which items
 * end. One test uses real threads instead, so that ends can overlap.
 */
#include "home/ImportRun.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

// A run whose items end when the test says so.
struct Harness {
  std::vector<size_t> startOrder;
  std::vector<std::function<void(bool)>> pending;  // by index
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::optional<std::pair<int64_t, int64_t>> report;
  size_t maxInFlight = 0;
  std::shared_ptr<ImportRun> run;

  // The callbacks capture this, so a harness must stay where it was built. The worker uses run,
  // which is set by the time start calls it.
  explicit Harness(size_t total) {
    pending.resize(total);
    ImportRun::Callbacks c;
    c.worker = [this](size_t index, std::function<void(bool)> done) {
      startOrder.push_back(index);
      pending[index] = std::move(done);
      maxInFlight = std::max(maxInFlight, run->inFlight());
    };
    c.progressed = [this](int64_t done, int64_t total) { progress.emplace_back(done, total); };
    c.finished = [this](int64_t imported, int64_t total) {
      // Without this check a second report would just overwrite the first.
      EXPECT_FALSE(report) << "reported twice";
      report = {imported, total};
    };
    run = ImportRun::make("test.import.count", total, std::move(c));
  }
  void end(size_t index, bool ok) {
    pending[index](ok);
    // An ended item frees its slot on the main queue, so that queue is emptied before a test
    // looks.
    fnd::RunLoop::main().runUntilIdle();
  }
};

TEST(ImportRun, KeepsFourInFlightInListOrder) {
  Harness h(8);  // five photos then three videos, as a picker run lists them
  h.run->start();
  EXPECT_EQ(h.startOrder, (std::vector<size_t>{0, 1, 2, 3}));
  h.end(2, true);
  EXPECT_EQ(h.startOrder.back(), 4u);  // the fifth photo
  EXPECT_EQ(h.run->inFlight(), 4u);
  h.end(0, true);
  EXPECT_EQ(h.startOrder.back(), 5u);  // the first video once a second item has ended
  // Item 4 is the only failure, hence 7 of 8 below. Ending 1 and 3 starts 6 and 7, which the next
  // loop needs.
  for (size_t i : {1, 3, 4, 5}) h.end(i, i != 4);
  for (size_t i : {6, 7}) h.end(i, true);
  EXPECT_EQ(h.maxInFlight, 4u);
  ASSERT_TRUE(h.report);
  EXPECT_EQ(*h.report, (std::pair<int64_t, int64_t>{7, 8}));
  ASSERT_EQ(h.progress.size(), 8u);
  EXPECT_EQ(h.progress.back(), (std::pair<int64_t, int64_t>{8, 8}));
}

TEST(ImportRun, CountsItemsEndingOnManyThreads) {
  Harness h(20);
  ImportRun::Callbacks c;
  std::vector<std::thread> threads;
  std::optional<std::pair<int64_t, int64_t>> report;
  c.worker = [&threads](size_t index, std::function<void(bool)> done) {
    // Items 0, 5, 10 and 15 fail, leaving 16 of 20. Workers are called on the main thread, so the
    // vector needs no lock.
    threads.emplace_back([done, index] { done(index % 5 != 0); });
  };
  c.finished = [&](int64_t imported, int64_t total) { report = {imported, total}; };
  auto run = ImportRun::make("test.import.count", 20, c);
  run->start();
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return report.has_value(); }, fnd::test::kWaitBound));
  // Destroying a thread that was not joined would terminate the process.
  for (auto& t : threads) t.join();
  EXPECT_EQ(run->completed(), 20);
  EXPECT_EQ(*report, (std::pair<int64_t, int64_t>{16, 20}));
}

TEST(ImportRun, ACancelledRunStartsNothingAndReportsNothing) {
  Harness h(10);
  h.run->start();
  h.run->cancel();
  h.end(0, true);
  h.end(1, true);
  // Two slots are free, yet no fifth item has started.
  EXPECT_EQ(h.startOrder.size(), 4u);
  EXPECT_TRUE(h.progress.empty());
  h.end(2, true);
  h.end(3, false);
  EXPECT_FALSE(h.report);
  EXPECT_EQ(h.run->imported(), 3);  // the late items still reached the gallery
  // A new run is not touched by the cancelled one's token.
  Harness next(1);
  next.run->start();
  next.end(0, true);
  EXPECT_EQ(*next.report, (std::pair<int64_t, int64_t>{1, 1}));
}

TEST(ImportRun, AnEmptyRunReportsAtOnceAndADoubleEndCountsOnce) {
  Harness empty(0);
  empty.run->start();
  // Reported from within start, before the main loop has run.
  EXPECT_EQ(*empty.report, (std::pair<int64_t, int64_t>{0, 0}));

  Harness h(1);
  h.run->start();
  // The copy shares its flag with the stored callback, so calling it later counts as a repeat.
  auto done = h.pending[0];
  h.end(0, true);
  done(true);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(h.run->completed(), 1);
}

}  // namespace
}  // namespace mirvok
