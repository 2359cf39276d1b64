/*
 * Registers blocks with a notification centre, posts to it, and checks which blocks ran and in
 * what order. The blocks write to locals captured by reference, and the returned token decides how
 * long a block stays registered, so the tokens are kept in named variables. Most tests build a
 * centre of their own. The last one uses the shared default centre with the main operation queue,
 * so it has to run on the main thread and keep the run loop turning while a worker posts.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testdata/Waiting.h"

namespace fnd {
namespace {

TEST(NotificationCenter, DeliversByNameAndSender) {
  NotificationCenter center;
  int itemA = 0, itemB = 0;
  std::vector<std::string> got;
  // The token has to be held: a discarded one would unregister its block at once.
  auto any = center.addObserver("AVPlayerItemDidPlayToEndTimeNotification", nullptr, nullptr,
                                [&](const Notification& n) {
                                  got.push_back("any");
                                  (void)n;
                                });
  auto onlyA = center.addObserver("AVPlayerItemDidPlayToEndTimeNotification", &itemA, nullptr,
                                  [&](const Notification&) { got.push_back("a"); });
  // The empty name also matches the last post, which the two observers above do not get.
  auto everything = center.addObserver("", nullptr, nullptr,
                                       [&](const Notification& n) { got.push_back("*" + n.name); });
  center.post("AVPlayerItemDidPlayToEndTimeNotification", &itemA);
  center.post("AVPlayerItemDidPlayToEndTimeNotification", &itemB);
  center.post("loadVideoPresetCV");
  // Blocks run in the order they were registered. The first post matches all three, the second
  // skips the itemA block because &itemB is another address, and the third matches only the empty
  // name.
  EXPECT_EQ(got, (std::vector<std::string>{"any", "a", "*AVPlayerItemDidPlayToEndTimeNotification",
                                           "any", "*AVPlayerItemDidPlayToEndTimeNotification",
                                           "*loadVideoPresetCV"}));
}

TEST(NotificationCenter, CarriesUserInfo) {
  NotificationCenter center;
  int64_t index = -1;
  auto token = center.addObserver(
      "videoEditCenterSelectedFilter", nullptr, nullptr,
      [&](const Notification& n) { index = std::any_cast<int64_t>(n.userInfo.at("index")); });
  // The value is stored as int64_t because any_cast needs the exact type; a plain int 4 would make
  // the block throw std::bad_any_cast.
  center.post("videoEditCenterSelectedFilter", nullptr, {{"index", int64_t(4)}});
  EXPECT_EQ(index, 4);
}

TEST(NotificationCenter, TokenRemovesOnRemoveAndOnDestruction) {
  NotificationCenter center;
  int count = 0;
  auto block = [&](const Notification&) { ++count; };
  auto kept = center.addObserver("n", nullptr, nullptr, block);
  {
    auto scoped = center.addObserver("n", nullptr, nullptr, block);
    // Two registrations of one block are independent, so this post adds two.
    center.post("n");
    EXPECT_EQ(count, 2);
  }
  // The scoped token was destroyed at the brace above, which leaves one registration: 2 becomes 3.
  center.post("n");
  EXPECT_EQ(count, 3);
  center.removeObserver(kept);
  EXPECT_FALSE(kept.isRegistered());
  center.post("n");
  EXPECT_EQ(count, 3);

  auto forever = center.addObserver("n", nullptr, nullptr, block);
  forever.detach();  // stays registered though the token is gone
  center.post("n");
  EXPECT_EQ(count, 4);
}

TEST(NotificationCenter, ObserversMayRemoveThemselvesAndOthersDuringAPost) {
  NotificationCenter center;
  std::vector<std::string> got;
  // Declared ahead of the blocks so that these can capture the tokens by reference and remove
  // through them.
  ObserverToken self, second, third;
  self = center.addObserver("n", nullptr, nullptr, [&](const Notification&) {
    got.push_back("self");
    self.remove();
  });
  second = center.addObserver("n", nullptr, nullptr, [&](const Notification&) {
    got.push_back("second");
    third.remove();  // removed before its turn: not called
    // Added during the post: not part of this delivery.
    auto late = center.addObserver("n", nullptr, nullptr,
                                   [&](const Notification&) { got.push_back("late"); });
    // Without this the registration would end with the local token when the block returns, and the
    // second post would not reach it.
    late.detach();
  });
  third = center.addObserver("n", nullptr, nullptr,
                             [&](const Notification&) { got.push_back("third"); });
  center.post("n");
  EXPECT_EQ(got, (std::vector<std::string>{"self", "second"}));
  got.clear();
  // Removing this observer keeps the next post from adding another late one. The first and third
  // are already gone, so only the detached block is left.
  second.remove();
  center.post("n");
  EXPECT_EQ(got, (std::vector<std::string>{"late"}));
}

TEST(NotificationCenter, TokenOutlivingItsCentreIsHarmless) {
  ObserverToken token;
  {
    NotificationCenter center;
    // The token holds a weak reference to the registry, so it does not keep it alive after the
    // centre is destroyed.
    token = center.addObserver("n", nullptr, nullptr, [](const Notification&) {});
  }
  EXPECT_FALSE(token.isRegistered());
  token.remove();
}

TEST(NotificationCenter, MainQueueObserverRunsOnMainAndThePostWaitsForIt) {
  auto& center = NotificationCenter::defaultCenter();
  std::atomic<int> onMain{0};
  auto token = center.addObserver("NSManagedObjectContextObjectsDidChangeNotification", nullptr,
                                  OperationQueue::main(), [&](const Notification&) {
                                    // A delivery on a wrong thread is not counted and so fails the
                                    // checks below.
                                    if (Thread::isMainThread()) onMain.fetch_add(1);
                                  });
  // Posted on the main thread: runs at once.
  center.post("NSManagedObjectContextObjectsDidChangeNotification");
  EXPECT_EQ(onMain.load(), 1);
  // Posted on a worker: the post returns after the block has run on the main thread.
  std::atomic<int> seenAfterPost{-1};
  // The post in the worker waits for a block that needs the main thread, so this thread must run
  // its loop instead of blocking. The initial -1 tells "not posted yet" from any stored count.
  DispatchQueue::global()->async([&] {
    center.post("NSManagedObjectContextObjectsDidChangeNotification");
    seenAfterPost = onMain.load();
  });
  ASSERT_TRUE(
      RunLoop::main().runUntil([&] { return seenAfterPost.load() >= 0; }, test::kWaitBound));
  // One delivery from each post; a 1 here would mean the worker's post returned before its block
  // had run.
  EXPECT_EQ(seenAfterPost.load(), 2);
}

}  // namespace
}  // namespace fnd
