/*
 * Checks what subscribers receive, in what order and at what time, from subjects, published
 * properties, operators, timers and notifications. The tests run on a manual clock, so time moves
 * only when a test advances it, and delays measured in seconds cost no real waiting. Values handed
 * to the main queue arrive once the run loop is run or the clock is advanced. The timing tests
 * share drive(), which sends a script of timed values and records each output with its time.
 * Subscriptions last as long as their handles, so each test keeps its handle in a variable or a
 * container.
 */
#include "platform/combine/Publisher.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/combine/NotificationPublisher.h"
#include "platform/combine/Published.h"
#include "platform/combine/TimerPublisher.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace sui {
namespace {

// The initial values 1 and "a" are what the tests below expect to see before any assignment.
class Model : public ObservableObject {
 public:
  Published<int> count{this, 1};
  Published<std::string> name{this, "a"};
};

// Members are initialised in the order declared, and that order matters: scope_ needs clock_, and
// start_ must be read after scope_ exists so that it is in the same time as later readings.
class CombineTest : public ::testing::Test {
 protected:
  double elapsed() const { return fnd::Clock::now() - start_; }
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scope_{clock_};
  double start_ = fnd::Clock::now();
  const std::shared_ptr<fnd::DispatchQueue>& main_ = fnd::DispatchQueue::main();
};

// Subscribing yields the 1 already held, and the second assignment of 2 is emitted too, since
// published values are not filtered for duplicates.
TEST_F(CombineTest, PublishedGivesCurrentValueThenEveryAssignment) {
  Model m;
  std::vector<int> got;
  auto c = m.count.publisher().sink([&](int v) { got.push_back(v); });
  m.count = 2;
  m.count = 2;
  m.count = 5;
  EXPECT_EQ(got, (std::vector<int>{1, 2, 2, 5}));
  EXPECT_EQ(m.count(), 5);
}

// The receiver reads the name during the notification. Assigning "b" still shows "a", while the
// later change to count shows the "b" stored by then.
TEST_F(CombineTest, ObjectWillChangeComesBeforeTheStore) {
  Model m;
  std::vector<std::string> seen;
  auto c = m.objectWillChange().publisher().sink([&](Void) { seen.push_back(m.name()); });
  m.name = "b";
  m.count = 3;
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// dropFirst takes away the initial 1, so the first assigned 1 still counts as new. With the
// operators swapped the result would be 2, 3, 1. The last 1 passes because only the previous
// value, 3, is compared.
TEST_F(CombineTest, DropFirstAndRemoveDuplicates) {
  Model m;
  std::vector<int> got;
  auto c = m.count.publisher().dropFirst().removeDuplicates().sink(
      [&](int v) { got.push_back(v); });
  for (int v : {1, 1, 2, 2, 3, 1}) m.count = v;
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(CombineTest, ReceiveOnMainDeliversLaterAndCancelDropsQueuedValues) {
  Model m;
  std::vector<int> got;
  auto c = m.count.publisher().dropFirst().receive(main_).sink([&](int v) { got.push_back(v); });
  m.count = 7;
  EXPECT_TRUE(got.empty());
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(got, (std::vector<int>{7}));
  m.count = 8;
  // The 8 is already queued here. Its block still runs, but finds the subscription's live flag
  // false and drops the value.
  c.cancel();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(got, (std::vector<int>{7}));
}

struct Timed {
  double at;
  int value;
  bool operator==(const Timed&) const = default;
};

// Sends (time, value) pairs on the clock and records what comes out, with its time.
std::vector<Timed> drive(fnd::ManualClock& clock, double start, const Publisher<int>& upstream,
                         PassthroughSubject<int>& subject, const std::vector<Timed>& sends,
                         double until) {
  std::vector<Timed> got;
  auto c = upstream.sink([&](int v) { got.push_back({fnd::Clock::now() - start, v}); });
  for (const auto& s : sends) {
    // Times in the script count from start, not from the previous send, so they must not decrease.
    clock.advance(s.at - (fnd::Clock::now() - start));
    subject.send(s.value);
    // Runs deliveries queued by this send before the clock moves on, so that they are recorded
    // with the time of the send.
    fnd::RunLoop::main().runUntilIdle();
  }
  // Lets windows and delays still open after the last send run out; `until` has to lie beyond
  // them.
  clock.advance(until - (fnd::Clock::now() - start));
  return got;
}

// Values 2 and 3 fall in the window ending at 0.016, where 3 replaces 2. That delivery opens a
// window to 0.032, which holds back 4. The next one ends empty at 0.048 and closes, so 5 goes out
// at once at 0.100.
TEST_F(CombineTest, ThrottleLatest) {
  PassthroughSubject<int> s;
  // The first value goes at once; during each 16 ms window only the latest is kept.
  auto got = drive(*clock_, start_, s.publisher().throttle(0.016, main_, true), s,
                   {{0, 1}, {0.004, 2}, {0.010, 3}, {0.020, 4}, {0.100, 5}}, 0.2);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].value, 1);
  EXPECT_NEAR(got[0].at, 0, 1e-9);
  EXPECT_EQ(got[1].value, 3);
  EXPECT_NEAR(got[1].at, 0.016, 1e-9);
  EXPECT_EQ(got[2].value, 4);
  EXPECT_NEAR(got[2].at, 0.032, 1e-9);
  EXPECT_EQ(got[3].value, 5);
  EXPECT_NEAR(got[3].at, 0.100, 1e-9);
}

// Value 2 takes the pending slot and 3 finds it filled, so 2 comes out when the window ends.
TEST_F(CombineTest, ThrottleFirstKeepsTheEarliestOfAWindow) {
  PassthroughSubject<int> s;
  auto got = drive(*clock_, start_, s.publisher().throttle(0.016, main_, false), s,
                   {{0, 1}, {0.004, 2}, {0.010, 3}}, 0.1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].value, 2);
}

// Each send restarts the 0.3 s wait: 1 would be due at 0.3 but 2 comes at 0.2, and 2 would be due
// at 0.5 but 3 comes at 0.45. So 3 goes out at 0.75 and 4 at 1.3.
TEST_F(CombineTest, Debounce) {
  PassthroughSubject<int> s;
  auto got = drive(*clock_, start_, s.publisher().debounce(0.3, main_), s,
                   {{0, 1}, {0.2, 2}, {0.45, 3}, {1.0, 4}}, 2.0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].value, 3);
  EXPECT_NEAR(got[0].at, 0.75, 1e-9);
  EXPECT_EQ(got[1].value, 4);
  EXPECT_NEAR(got[1].at, 1.3, 1e-9);
}

TEST_F(CombineTest, CancelledThrottleAndDebounceDeliverNothingMore) {
  PassthroughSubject<int> s;
  std::vector<int> got;
  auto t = s.publisher().throttle(0.016, main_, true).sink([&](int v) { got.push_back(v); });
  auto d = s.publisher().debounce(0.3, main_).sink([&](int v) { got.push_back(v * 10); });
  // Even the throttle's first value goes through the queue, so nothing has been received when the
  // handles are cancelled.
  s.send(1);
  s.send(2);
  t.cancel();
  // Overwriting a handle must end its subscription just as cancel() does.
  d = AnyCancellable();
  clock_->advance(1);
  EXPECT_TRUE(got.empty());
}

TEST_F(CombineTest, HandlesStoredInASetCancelWithIt) {
  PassthroughSubject<int> s;
  std::vector<int> got;
  {
    std::vector<AnyCancellable> set;
    s.publisher().sink([&](int v) { got.push_back(v); }).store(set);
    s.send(1);
  }
  s.send(2);
  EXPECT_EQ(got, (std::vector<int>{1}));
}

// The handle is declared first so that the receiver can capture it. Cancelling takes the
// subscriber list's mutex, which is not recursive; this works because send() calls receivers after
// releasing it.
TEST_F(CombineTest, ASubscriberMayCancelItselfWhileReceiving) {
  PassthroughSubject<int> s;
  std::vector<int> got;
  AnyCancellable c;
  c = s.publisher().sink([&](int v) {
    got.push_back(v);
    c.cancel();
  });
  s.send(1);
  s.send(2);
  EXPECT_EQ(got, (std::vector<int>{1}));
}

// Advancing by 1.2 s covers the fires at 0.5 and 1.0. The further 2 s after cancelling must add
// none.
TEST_F(CombineTest, TimerPublisherFiresOnTheClockUntilCancelled) {
  std::vector<double> fires;
  auto c = Timer::publish(0.5).autoconnect().sink([&](const fnd::Date&) {
    fires.push_back(elapsed());
  });
  clock_->advance(1.2);
  c.cancel();
  clock_->advance(2);
  ASSERT_EQ(fires.size(), 2u);
  EXPECT_NEAR(fires[1], 1.0, 1e-9);
}

// Of the four posts, one has the wrong sender, one the wrong name and one comes after cancelling,
// which leaves a single match.
TEST_F(CombineTest, NotificationPublisherMatchesNameAndSender) {
  fnd::NotificationCenter center;
  int sender = 0, other = 0;
  std::vector<std::string> got;
  auto c = publisher(center, "didChange", &sender).sink([&](const fnd::Notification& n) {
    got.push_back(n.name);
  });
  center.post("didChange", &other);
  center.post("didChange", &sender);
  center.post("other", &sender);
  c.cancel();
  center.post("didChange", &sender);
  EXPECT_EQ(got, (std::vector<std::string>{"didChange"}));
}

}  // namespace
}  // namespace sui
