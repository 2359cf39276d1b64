/*
 * Drives the thumbnail manager with a fake renderer on two private queues, then checks the real
 * renderer against the app's render gate. The manager tests share one pattern: set sections and a
 * base image, start a warm-up, drain the queues with `finish()`, then compare what the fake
 * recorded with what `thumbnail()` returns. Tests about overlapping runs hold the fake inside a
 * render, so the state changes at a known moment and not by timing. The gate test uses plain
 * threads and must join them on every path out.
 */
#include "editor/photo/FilterThumbnailManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Model/KivImage.h"
#include "catalog/EditorActivity.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "render/photo/RenderGate.h"
#include "ui/ImageRedraw.h"

namespace mirvok {
namespace {

using ImageRef = std::shared_ptr<const ui::Image>;

ImageRef pixel(uint8_t grey) { return ui::Image::make(1, 1, {grey, grey, grey, 255}, 1); }

// Names the sections by position ("S0", "S1") and uses each id for all three leading filter
// fields, so a test can tell looks apart by id alone.
std::vector<LFilterCollection> sections(const std::vector<std::vector<std::string>>& ids) {
  std::vector<LFilterCollection> out;
  int n = 0;
  for (const auto& list : ids) {
    LFilterCollection c{"S" + std::to_string(n++), {}};
    for (const auto& id : list)
      c.filters.push_back(std::make_shared<MirvokFilter>(id, id, id, std::nullopt));
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<std::string> numbered(int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back(std::to_string(i));
  return ids;
}

// Records what it renders, in order; each picture remembers its look and base. Can hold a
// render until released.
class FakeRenderer {
 public:
  FilterThumbnailManager::Renderer renderer() {
    // The closure keeps a bare `this`, so the fake has to outlive every run that uses it; tests
    // with a local fake call `finish()` before it goes out of scope.
    return [this](const std::optional<std::string>& id, const ImageRef& base, bool withLooks) {
      std::unique_lock lock(mutex_);
      rendered_.push_back(id.value_or(""));
      bases_.push_back(base);
      looks_.push_back(withLooks);
      // Counted before the wait below, so `waitForStart` returns while the render is still held in
      // progress.
      ++started_;
      changed_.notify_all();
      // The wait gives up the mutex, which lets a test read the records or call `release()` while
      // a render is held.
      changed_.wait(lock, [&] { return !holding_; });
      // The grey is the number of renders so far, and each call makes a new image, so two renders
      // of one look never share a pointer.
      return pixel(uint8_t(rendered_.size()));
    };
  }
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void waitForStart(int count) {
    std::unique_lock lock(mutex_);
    fnd::test::waitOrThrow(changed_, lock, [&] { return started_ >= count; },
                           std::to_string(count) + " renders started");
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<std::string> rendered() {
    std::lock_guard lock(mutex_);
    return rendered_;
  }
  std::vector<ImageRef> bases() {
    std::lock_guard lock(mutex_);
    return bases_;
  }
  std::vector<bool> looks() {
    std::lock_guard lock(mutex_);
    return looks_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> rendered_;
  std::vector<ImageRef> bases_;
  std::vector<bool> looks_;
  bool holding_ = false;
  int started_ = 0;
};

class FilterThumbnailManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FilterThumbnailManager> makeManager() {
    return FilterThumbnailManager::make(fake_.renderer(), {priority_, remaining_});
  }
  // Lets both phases and the completion run.
  void finish() {
    // The priority queue is drained first, so anything its work hands to the second queue is
    // already there when that one is drained. The main run loop comes last, for what the queues
    // post to it.
    priority_->sync([] {});
    remaining_->sync([] {});
    fnd::RunLoop::main().runUntilIdle();
  }
  std::shared_ptr<KivImage> photo() { return KivImage::make(nullptr); }

  FakeRenderer fake_;
  std::shared_ptr<fnd::DispatchQueue> priority_ = fnd::DispatchQueue::make("test.priority");
  std::shared_ptr<fnd::DispatchQueue> remaining_ = fnd::DispatchQueue::make("test.remaining");
  fnd::LogCapture log_;
};

// With 20 looks and "10" applied, the order fans out by distance, next before previous, up to
// three away: 10, 11, 9, 12, 8, 13, 7. Then come the first six of the section, 0 to 5. Positions
// outside the list are skipped and none repeats, so four looks with "2" applied give 2, 3, 1, 0.
TEST_F(FilterThumbnailManagerTest, TheAppliedLookAndItsNeighboursComeFirst) {
  struct Case {
    const char* name;
    int count;
    std::string selected;
    std::vector<std::string> first;
  } cases[] = {
      {"at the start", 20, "0", {"0", "1", "2", "3", "4", "5"}},
      {"in the middle", 20, "10", {"10", "11", "9", "12", "8", "13", "7", "0", "1", "2", "3", "4", "5"}},
      {"not held", 20, "nope", {"0", "1", "2", "3", "4", "5"}},
      {"four looks", 4, "2", {"2", "3", "1", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRenderer fake;
    auto manager = FilterThumbnailManager::make(fake.renderer(), {priority_, remaining_});
    manager->setSections(sections({numbered(c.count)}));
    manager->setBaseImage(pixel(9));
    manager->startWarmUp(photo(), c.selected);
    finish();
    const auto rendered = fake.rendered();
    ASSERT_EQ(rendered.size(), size_t(c.count));  // each position once
    // Just the leading part is compared; the order of the rest is left open, and the size check
    // above covers their number.
    EXPECT_EQ(std::vector<std::string>(rendered.begin(), rendered.begin() + long(c.first.size())),
              c.first);
    for (int i = 0; i < c.count; ++i) EXPECT_TRUE(manager->thumbnail(0, i)) << i;
  }
  EXPECT_EQ(log_.lines().back(), "✅ All filter thumbnails rendered!");
}

TEST_F(FilterThumbnailManagerTest, AFavouriteGetsAThumbnailAtEachOfItsPositions) {
  auto manager = makeManager();
  manager->setSections(sections({{"b"}, {"a", "b", "c"}}));
  manager->setBaseImage(pixel(9));
  manager->startWarmUp(photo(), "b");
  finish();
  // "b" sits at (0, 0) and (1, 1). Both positions are rendered before "a" and "c", though the look
  // is the same.
  EXPECT_EQ(fake_.rendered(), (std::vector<std::string>{"b", "b", "a", "c"}));
  EXPECT_TRUE(manager->thumbnail(0, 0));
  EXPECT_TRUE(manager->thumbnail(1, 1));
  // Different pointers show that each position got a render of its own and not a shared picture.
  EXPECT_NE(manager->thumbnail(0, 0), manager->thumbnail(1, 1));
  EXPECT_FALSE(manager->thumbnail(2, 0));  // a section index equal to the count
  EXPECT_FALSE(manager->thumbnail(1, 3));
  EXPECT_FALSE(manager->thumbnail(-1, 0));
}

TEST_F(FilterThumbnailManagerTest, OneWarmUpAtATime) {
  auto manager = makeManager();
  manager->setSections(sections({numbered(8)}));
  manager->setBaseImage(pixel(9));
  // Holding the first render guarantees that the run is still in progress when the second warm-up
  // is asked for; otherwise it might already have finished.
  fake_.hold();
  manager->startWarmUp(photo(), "0");
  fake_.waitForStart(1);
  manager->startWarmUp(photo(), "0");
  fake_.release();
  finish();
  EXPECT_EQ(fake_.rendered().size(), 8u);
  int completions = 0;
  for (const auto& line : log_.lines()) completions += line == "✅ All filter thumbnails rendered!";
  EXPECT_EQ(completions, 1);
  // Once finished, a new warm-up runs again but finds nothing left to render.
  manager->startWarmUp(photo(), "0");
  finish();
  EXPECT_EQ(fake_.rendered().size(), 8u);
}

TEST_F(FilterThumbnailManagerTest, ANewPhotoAfterClearingNeverShowsTheOldPictures) {
  auto manager = makeManager();
  manager->setSections(sections({numbered(6)}));
  const auto oldBase = pixel(1);
  manager->setBaseImage(oldBase);
  fake_.hold();
  manager->startWarmUp(photo(), "0");
  fake_.waitForStart(1);  // the old photo's first render is under way

  // The next editor: cleared, new sections and picture, its own warm-up.
  manager->clearCache();
  EXPECT_FALSE(manager->baseImage());
  // Clearing dropped the base image, so this warm-up has nothing to render from: it logs the error
  // and starts no run.
  manager->startWarmUp(photo(), "0");
  EXPECT_TRUE(log_.contains("❌ FilterThumbnailManager: Base image not set!"));
  manager->setSections(sections({numbered(6)}));
  manager->setBaseImage(pixel(2));
  // The manager keeps a picture derived from the one it is given, so the comparison below needs
  // the pointer it hands out, not the `pixel(2)` passed in.
  const auto newBase = manager->baseImage();
  manager->startWarmUp(photo(), "0");  // not blocked by the stale run
  fake_.release();
  finish();

  const auto bases = fake_.bases();
  // One render from the old run, held when the cache was cleared, plus six for the new photo's
  // looks.
  ASSERT_EQ(bases.size(), 7u);  // the stale run stopped after its one render
  // The base was set as a 1 by 1 pixel, yet the renderer received it at the manager's base size.
  EXPECT_EQ(bases.front()->size(), (cg::Size{480, 480}));
  for (size_t i = 1; i < bases.size(); ++i) EXPECT_EQ(bases[i], newBase) << i;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(manager->thumbnail(0, i));
}

TEST_F(FilterThumbnailManagerTest, WriteBackOnlyToTheSameLook) {
  auto manager = makeManager();
  manager->setSections(sections({{"a", "b"}}));
  manager->setBaseImage(pixel(1));
  fake_.hold();
  manager->startWarmUp(photo(), "a");
  // "a" moves from item 0 to item 1 while its render is held. Storing by the old position would
  // put its picture on "x", so both positions must stay empty, and "b" must not be rendered at
  // all.
  fake_.waitForStart(1);
  // Sections change under the render: the run is stale and "a"'s picture goes nowhere.
  manager->setSections(sections({{"x", "a"}}));
  fake_.release();
  finish();
  EXPECT_EQ(fake_.rendered(), std::vector<std::string>{"a"});
  EXPECT_FALSE(manager->thumbnail(0, 0));
  EXPECT_FALSE(manager->thumbnail(0, 1));
}

TEST_F(FilterThumbnailManagerTest, WithoutAPhotoTheBaseAloneAndAPlaceholderBase) {
  auto manager = makeManager();
  manager->setSections(sections({{"a"}}));
  // A null image and one of zero size both have to end up as a usable base of full size.
  for (const ImageRef& bad : {ImageRef{}, ui::Image::make(0, 0, {}, 1)}) {
    manager->setBaseImage(bad);
    const auto base = manager->baseImage();
    ASSERT_TRUE(base);
    EXPECT_EQ(base->size(), (cg::Size{480, 480}));
  }
  // A null photo still warms the strip, but the renderer is called with `withLooks` false.
  manager->startWarmUp(nullptr, "a");
  finish();
  EXPECT_EQ(fake_.looks(), std::vector<bool>{false});

  const auto panel = placeholderImage({1, 1});
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->size(), (cg::Size{2, 2}));
  // Calls the real renderer directly: even without a base picture it returns an image of the cell
  // size.
  EXPECT_EQ(FilterThumbnailManager::renderThumbnail("a", nullptr, false)->size(), (cg::Size{204, 252}));
}

TEST_F(FilterThumbnailManagerTest, OnScreenTheRestDoesNotWaitForPriorityWork) {
  auto manager = makeManager();
  manager->setSections(sections({numbered(10)}));
  manager->setBaseImage(pixel(1));
  manager->setOnScreen(true);
  // The priority work stays open until after `finish()`. Looks 0 to 5 belong to the first phase,
  // so 6 to 9 are the ones that show the rest went ahead. The activity object is shared by the
  // process, so the call has to be balanced before the test ends.
  EditorActivity::shared().beginPriorityWork();
  manager->startWarmUp(photo(), "0");
  finish();
  EditorActivity::shared().endPriorityWork();
  EXPECT_EQ(fake_.rendered().size(), 10u);
}

// The strip's own renderer renders a look's thumbnail through the app's render gate: while other
// thumbnails hold every thumbnail pass, it waits for one.
TEST(FilterThumbnailRenderer, ALooksThumbnailWaitsForAThumbnailPassOfTheGate) {
  auto& gate = RenderGate::shared();
  std::mutex mutex;
  std::condition_variable changed;
  // `held` and `letGo` are guarded by `mutex`; `rendered` is atomic because it is read without it.
  int held = 0;
  bool letGo = false;
  std::atomic<bool> rendered = false;
  std::vector<std::thread> threads;
  // Has to run before any return from the test, since destroying a `std::thread` that was not
  // joined terminates the process.
  const auto release = [&] {
    {
      std::lock_guard lock(mutex);
      letGo = true;
    }
    changed.notify_all();
    for (auto& t : threads) t.join();
    threads.clear();
  };
  // One pass per thread: a thread holding a pass enters again without waiting.
  for (int i = 0; i < gate.thumbnailLimit(); ++i)
    threads.emplace_back([&] {
      // The pass lives as long as this thread's function, so it goes back to the gate once `letGo`
      // is set.
      const auto pass = gate.enter(RenderGate::Kind::thumbnail);
      std::unique_lock lock(mutex);
      ++held;
      changed.notify_all();
      changed.wait(lock, [&] { return letGo; });
    });
  {
    std::unique_lock lock(mutex);
    const auto allHeld = fnd::test::waitOn(
        changed, lock, [&] { return held == gate.thumbnailLimit(); }, "every thumbnail pass held");
    // `release` takes the same mutex, so calling it with the lock still held would deadlock.
    lock.unlock();
    // A failed `ASSERT_TRUE` returns at once, so the threads are joined before it is reached.
    if (!allHeld) release();
    ASSERT_TRUE(allHeld);
  }
  threads.emplace_back([&] {
    EXPECT_TRUE(FilterThumbnailManager::renderThumbnail("", pixel(128), true));
    rendered = true;
  });
  // Either outcome ends the poll, so a render that slips past the gate is reported without waiting
  // for a timeout.
  const auto atTheGate = fnd::test::pollUntil(
      [&] { return gate.waiting() == 1 || rendered; }, "the thumbnail at the gate or rendered");
  // Read before `release()`, which frees the passes and lets the render finish in any case.
  const bool renderedPastTheGate = rendered;
  release();
  ASSERT_TRUE(atTheGate);
  EXPECT_FALSE(renderedPastTheGate) << "the thumbnail rendered while every thumbnail pass was held";
  EXPECT_TRUE(rendered);
}

}  // namespace
}  // namespace mirvok
