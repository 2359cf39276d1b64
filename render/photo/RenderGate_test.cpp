/*
 * Runs the gate with real threads that keep their pass until the test releases them. Each check
 * first waits until the expected number of renders is inside and the rest are queued, so the
 * counters are read in a settled state. The harness keeps its own counts and peaks, which are
 * compared with those the gate reports.
 */
#include "render/photo/RenderGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

using Kind = RenderGate::Kind;

// Renders that hold their pass until the test lets them go, recording how many ran at once.
class HeldRenders {
 public:
  // Only a reference is kept, so the gate has to outlive this object and its threads.
  explicit HeldRenders(RenderGate& gate) : gate_(gate) {}
  // The release must precede the joins: a render still waiting for its turn would never end. This
  // also covers a test that leaves early through a failed ASSERT.
  ~HeldRenders() {
    releaseAll();
    for (auto& t : threads_) t.join();
  }

  void start(Kind kind) {
    threads_.emplace_back([this, kind] {
      // The pass is declared outside the locked block, so it is given back only after the render
      // has counted itself finished. A test woken by waitFinished() may therefore still see that
      // pass as running.
      auto pass = gate_.enter(kind);
      {
        std::unique_lock lock(mutex_);
        ++inside_;
        if (kind == Kind::thumbnail) ++insideThumbnails_;
        peak_ = std::max(peak_, inside_);
        peakThumbnails_ = std::max(peakThumbnails_, insideThumbnails_);
        changed_.notify_all();
        // released_ counts permits, not threads: release(1) lets any one held render go, and that
        // render uses the permit up.
        changed_.wait(lock, [&] { return released_ > 0; });
        --released_;
        // Lowered before the pass goes back, so a successor cannot enter while this render is
        // still counted and the recorded peak cannot overshoot the gate's limit.
        --inside_;
        if (kind == Kind::thumbnail) --insideThumbnails_;
        ++finished_;
        changed_.notify_all();
      }
    });
  }

  // Waits until `n` renders hold a pass.
  ::testing::AssertionResult waitInside(int n) {
    // Waits for exactly `n`, not for at least `n`.
    std::unique_lock lock(mutex_);
    return fnd::test::waitOn(changed_, lock, [&] { return inside_ == n; },
                             std::to_string(n) + " renders inside the gate");
  }
  ::testing::AssertionResult waitFinished(int n) {
    std::unique_lock lock(mutex_);
    return fnd::test::waitOn(changed_, lock, [&] { return finished_ == n; },
                             std::to_string(n) + " renders finished");
  }
  void release(int n) {
    std::lock_guard lock(mutex_);
    released_ += n;
    changed_.notify_all();
  }
  // 1 << 20 is 1,048,576 permits, far more than the threads of any test here. Renders still queued
  // at the gate find permits left when they get in.
  void releaseAll() { release(1 << 20); }

  int peak() {
    std::lock_guard lock(mutex_);
    return peak_;
  }
  int peakThumbnails() {
    std::lock_guard lock(mutex_);
    return peakThumbnails_;
  }

 private:
  RenderGate& gate_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0, insideThumbnails_ = 0, peak_ = 0, peakThumbnails_ = 0;
  int released_ = 0, finished_ = 0;
};

::testing::AssertionResult waitForWaiting(const RenderGate& gate, int n) {
  // Polled, because the gate offers a counter but nothing to wait on for changes of it.
  return fnd::test::pollUntil([&] { return gate.waiting() == n; },
                              std::to_string(n) + " renders waiting at the gate");
}

// Thumbnails fill their share of the gate and wait; previews still pass beside them up to the
// whole limit; as renders end, the waiting ones follow without ever exceeding either limit.
TEST(RenderGate, RendersAtOnceStayWithinTheLimits) {
  // The first row, traced: 2 of 12 thumbnails enter and 10 wait; then 1 of 4 previews takes the
  // third slot, leaving 13 waiting. With limits 1 and 1 the single thumbnail fills the gate and no
  // preview enters at first.
  const struct {
    int limit, thumbnailLimit, thumbnails, previews;
  } cases[] = {
      {3, 2, 12, 4},
      {3, 2, 8, 0},
      {3, 2, 1, 5},
      {1, 1, 5, 5},
      {4, 1, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.limit << "/" << c.thumbnailLimit << " " << c.thumbnails
                                    << "+" << c.previews);
    RenderGate gate(c.limit, c.thumbnailLimit);
    {
      // Destroyed at the end of the inner block, which joins the threads; the checks for zero
      // after it rely on every pass being back.
      HeldRenders renders(gate);
      for (int i = 0; i < c.thumbnails; ++i) renders.start(Kind::thumbnail);
      const int thumbnailsIn = std::min(c.thumbnails, c.thumbnailLimit);
      ASSERT_TRUE(renders.waitInside(thumbnailsIn));
      // Previews start only once the thumbnails have settled. Started together, three previews
      // could fill a gate of 3 and the expected counts would not hold.
      ASSERT_TRUE(waitForWaiting(gate, c.thumbnails - thumbnailsIn));
      EXPECT_EQ(gate.runningThumbnails(), thumbnailsIn);

      for (int i = 0; i < c.previews; ++i) renders.start(Kind::preview);
      const int previewsIn = std::min(c.previews, c.limit - thumbnailsIn);
      ASSERT_TRUE(renders.waitInside(thumbnailsIn + previewsIn));
      ASSERT_TRUE(waitForWaiting(gate, c.thumbnails + c.previews - thumbnailsIn - previewsIn));
      EXPECT_EQ(gate.running(), thumbnailsIn + previewsIn);

      const int total = c.thumbnails + c.previews;
      for (int finished = 1; finished <= total; ++finished) {
        renders.release(1);
        ASSERT_TRUE(renders.waitFinished(finished));
        EXPECT_LE(gate.running(), c.limit);
        EXPECT_LE(gate.runningThumbnails(), c.thumbnailLimit);
      }
      // The first fill is also the highest: each later render replaces one that has ended.
      EXPECT_EQ(renders.peak(), thumbnailsIn + previewsIn);
      EXPECT_EQ(renders.peakThumbnails(), std::min(c.thumbnails, c.thumbnailLimit));
      EXPECT_EQ(gate.mostRunningThumbnails(), renders.peakThumbnails());
    }
    EXPECT_EQ(gate.running(), 0);
    EXPECT_EQ(gate.waiting(), 0);
  }
}

// The app's gate lets three renders through at once, two of them thumbnails: a third thumbnail
// waits while a preview still passes.
TEST(RenderGate, TheAppsGateRunsThreeAtOnceTwoOfThemThumbnails) {
  // This gate is shared by the whole process, so the exact counts below hold only if no other
  // render is using it.
  auto& gate = RenderGate::shared();
  ASSERT_EQ(gate.limit(), 3);
  ASSERT_EQ(gate.thumbnailLimit(), 2);
  HeldRenders renders(gate);
  for (int i = 0; i < 3; ++i) renders.start(Kind::thumbnail);
  ASSERT_TRUE(renders.waitInside(2));
  ASSERT_TRUE(waitForWaiting(gate, 1));
  EXPECT_EQ(gate.runningThumbnails(), 2);
  for (int i = 0; i < 2; ++i) renders.start(Kind::preview);
  ASSERT_TRUE(renders.waitInside(3));
  // Five renders were started and three are inside, so one thumbnail and one preview wait.
  ASSERT_TRUE(waitForWaiting(gate, 2));
  EXPECT_EQ(gate.running(), 3);
  renders.releaseAll();
  ASSERT_TRUE(renders.waitFinished(5));
  EXPECT_EQ(renders.peak(), 3);
  EXPECT_EQ(renders.peakThumbnails(), 2);
}

TEST(RenderGate, ARenderNestedInAnotherDoesNotWaitOnItself) {
  RenderGate gate(1, 1);
  auto outer = gate.enter(Kind::thumbnail);
  auto inner = gate.enter(Kind::preview);  // would wait for ever on a full gate
  EXPECT_EQ(gate.running(), 1);
  // Assigning an empty pass releases the old one. `inner` was empty already, so only the next line
  // gives back a slot.
  inner = RenderGate::Pass();
  outer = RenderGate::Pass();
  EXPECT_EQ(gate.running(), 0);
  // A real pass again: had the thread's count not returned to zero, this one would be empty and
  // running() would stay at 0.
  auto again = gate.enter(Kind::preview);
  EXPECT_EQ(gate.running(), 1);
}

}  // namespace
}  // namespace mirvok
