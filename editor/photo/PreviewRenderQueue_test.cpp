/*
 * Drives the preview queue with renders that block until released, so a test can pile up requests,
 * cancel or drop the queue while a render is under way. Jobs run on the operation queue, but
 * deliveries and the change of isRendering() need the main run loop, so the tests pump that loop
 * before they check results.
 */
#include "editor/photo/PreviewRenderQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"

namespace mirvok {
namespace {

// A renderer that holds every render until the test lets it go, and counts how many run at once.
class SlowRenderer {
 public:
  // The job holds a plain pointer to this renderer, so a test has to let its jobs end before the
  // renderer leaves scope.
  PreviewRenderQueue::Job job(int value) {
    return [this, value] {
      const int now = ++running_;
      int seen = maxRunning_.load();
      // A failed exchange reloads `seen`, so the loop ends once the stored maximum is at least
      // `now`, whichever thread stored it.
      while (now > seen && !maxRunning_.compare_exchange_weak(seen, now)) {
      }
      std::unique_lock lock(mutex_);
      // The gate stays open after release(), so a job that starts later passes straight through.
      released_.wait(lock, [&] { return open_; });
      rendered_.push_back(value);
      --running_;
      return ui::Image::make(1, 1, {0, 0, 0, 255}, 1);
    };
  }
  void release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  int maxRunning() const { return maxRunning_; }
  std::vector<int> rendered() {
    std::lock_guard lock(mutex_);
    return rendered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool open_ = false;
  std::atomic<int> running_{0}, maxRunning_{0};
  std::vector<int> rendered_;
};

TEST(PreviewRenderQueue, ALongDragKeepsOneRenderInFlightAndEndsOnTheLastValue) {
  SlowRenderer renderer;
  std::vector<bool> delivered;
  auto queue = PreviewRenderQueue::make(
      [&](const PreviewRequest& request, PreviewRenderQueue::ImageRef image) {
        delivered.push_back(image != nullptr);
        (void)request;
      });
  for (int value = 0; value < 200; ++value) {
    // Value 0 starts at once and blocks, 1 waits, and 2 to 199 replace the waiting one in turn.
    queue->request({std::nullopt, true, false}, renderer.job(value));
    EXPECT_TRUE(queue->isRendering());
    EXPECT_LE(queue->operationQueue()->operationCount(), 1);
    EXPECT_EQ(queue->hasWaiting(), value > 0);
  }
  renderer.release();
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return !queue->isRendering(); }, fnd::test::kWaitBound));
  // The first render was under way; of the 199 later requests only the newest ran.
  EXPECT_EQ(renderer.rendered(), (std::vector<int>{0, 199}));
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(renderer.maxRunning(), 1);
  EXPECT_FALSE(queue->hasWaiting());
}

TEST(PreviewRenderQueue, RequestsAfterARenderFinishedRunInOrder) {
  std::vector<int> shown;
  int next = 0;
  auto queue = PreviewRenderQueue::make(
      [&](const PreviewRequest&, PreviewRenderQueue::ImageRef) { shown.push_back(next++); });
  queue->request({true, true, false}, [] { return ui::Image::make(1, 1, {0, 0, 0, 255}, 1); });
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return !queue->isRendering(); }, fnd::test::kWaitBound));
  queue->request({false, false, true}, [] { return ui::Image::make(1, 1, {0, 0, 0, 255}, 1); });
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return !queue->isRendering(); }, fnd::test::kWaitBound));
  // The numbers count deliveries, so {0, 1} means two pictures arrived, one for each request.
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
}

TEST(PreviewRenderQueue, CancelledRendersAreNeverDelivered) {
  SlowRenderer renderer;
  int delivered = 0;
  auto queue = PreviewRenderQueue::make(
      [&](const PreviewRequest&, PreviewRenderQueue::ImageRef) { ++delivered; });
  queue->request({}, renderer.job(1));
  queue->request({}, renderer.job(2));
  queue->cancelAll();
  // The slot reads as free at once, although the first render may still be blocked in its job.
  EXPECT_FALSE(queue->isRendering());
  EXPECT_FALSE(queue->hasWaiting());
  renderer.release();
  // The operations end first and the main loop runs after them, so a late picture gets its chance
  // to arrive and be dropped.
  queue->operationQueue()->waitUntilAllOperationsAreFinished();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delivered, 0);
  EXPECT_LE(renderer.rendered().size(), 1u);  // the running one may finish; nothing else runs
}

TEST(PreviewRenderQueue, AQueueReleasedWhileRenderingDropsItsPicture) {
  SlowRenderer renderer;
  int delivered = 0;
  auto queue = PreviewRenderQueue::make(
      [&](const PreviewRequest&, PreviewRenderQueue::ImageRef) { ++delivered; });
  queue->request({}, renderer.job(1));
  // Keeps the operation queue reachable after the reset, so the test can wait for the render that
  // outlives its owner.
  auto operations = queue->operationQueue();
  queue.reset();
  renderer.release();
  operations->waitUntilAllOperationsAreFinished();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace mirvok
