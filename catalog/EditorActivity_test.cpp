/*
 * Touches are driven through a recognizer under a manual clock to check the busy flag and the
 * count of idle notifications; the priority counter and the thumbnail order are checked directly.
 * The EditorActivity is the one shared by the whole process, so each fixture test has to leave it
 * idle for the next.
 */
#include "catalog/EditorActivity.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace mirvok {
namespace {

class EditorActivityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    token_ = fnd::NotificationCenter::defaultCenter().addObserver(
        EditorActivity::kDidBecomeIdleNotification, nullptr, nullptr,
        [this](const fnd::Notification&) { ++idleNotifications_; });
  }
  // Moving the clock by 1, past the 0.3 delay, runs an idle still pending while the manual clock
  // is in place and the observer still exists.
  void TearDown() override {
    clock_->advance(1);
    token_.remove();
  }

  // Separate Touch objects, so a test can lift one finger and leave the other.
  static ui::TouchSet fingers(int n) {
    ui::TouchSet out;
    for (int i = 0; i < n; ++i) out.push_back(std::make_shared<ui::Touch>());
    return out;
  }

  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  fnd::ObserverToken token_;
  int idleNotifications_ = 0;
  EditorActivity& activity_ = EditorActivity::shared();
};

TEST_F(EditorActivityTest, TwoFingersStayBusyUntilTheLastLiftsThenOneIdleNotification) {
  auto recognizer = EditorActivityRecognizer::make();
  const auto both = fingers(2);
  recognizer->deliverBegan(both, {both});
  EXPECT_TRUE(activity_.isBusy());
  EXPECT_EQ(recognizer->activeTouches(), 2);
  // One finger is left, so no idle is scheduled and the 0.5 passes without effect.
  recognizer->deliverEnded({both[0]}, {both});
  clock_->advance(0.5);
  EXPECT_TRUE(activity_.isBusy());
  EXPECT_EQ(idleNotifications_, 0);
  recognizer->deliverEnded({both[1]}, {both});
  EXPECT_EQ(recognizer->state(), ui::GestureRecognizer::State::failed);
  // 0.29 falls short of the 0.3 delay; the further 0.02 makes 0.31 and passes it.
  clock_->advance(0.29);
  EXPECT_TRUE(activity_.isBusy());
  clock_->advance(0.02);
  EXPECT_FALSE(activity_.isBusy());
  EXPECT_EQ(idleNotifications_, 1);
  clock_->advance(1);
  EXPECT_EQ(idleNotifications_, 1);
}

TEST_F(EditorActivityTest, ANewTouchWithinTheDelayPostponesTheNotification) {
  auto recognizer = EditorActivityRecognizer::make();
  auto first = fingers(1);
  recognizer->deliverBegan(first, {first});
  recognizer->deliverEnded(first, {});
  recognizer->resetIfFinished();
  clock_->advance(0.1);
  // The idle due at 0.3 is cancelled by this touch at 0.1; the cancel of the touch at 0.6 sets a
  // new one for 0.9, and 0.31 more reaches 0.91.
  auto second = fingers(1);
  recognizer->deliverBegan(second, {second});
  clock_->advance(0.5);
  EXPECT_EQ(idleNotifications_, 0);
  EXPECT_TRUE(activity_.isBusy());
  recognizer->deliverCancelled(second, {});
  clock_->advance(0.31);
  EXPECT_EQ(idleNotifications_, 1);
}

// The system's reset of a sequence whose touches were lost.
struct ResettableRecognizer : EditorActivityRecognizer {
  // reset() is protected in the recognizer; this makes it callable from a test.
  void systemReset() { reset(); }
};

TEST_F(EditorActivityTest, LostTouchesAtResetStillEndInIdle) {
  auto recognizer = std::make_shared<ResettableRecognizer>();
  auto touch = fingers(1);
  recognizer->deliverBegan(touch, {touch});
  EXPECT_TRUE(activity_.isBusy());
  // The system resets the recogniser without an end for the touch.
  recognizer->systemReset();
  clock_->advance(0.31);
  EXPECT_EQ(idleNotifications_, 1);
  EXPECT_FALSE(activity_.isBusy());
}

TEST_F(EditorActivityTest, PriorityWorkNeverGoesBelowZero) {
  // Had this gone to -1, the two begins below would give 1 instead of 2.
  activity_.endPriorityWork();
  EXPECT_EQ(activity_.priorityWork(), 0);
  EXPECT_TRUE(activity_.isPriorityWorkIdle());
  activity_.beginPriorityWork();
  activity_.beginPriorityWork();
  EXPECT_EQ(activity_.priorityWork(), 2);
  activity_.endPriorityWork();
  activity_.endPriorityWork();
  activity_.endPriorityWork();
  EXPECT_EQ(activity_.priorityWork(), 0);
}

TEST(ThumbnailPriorityOrder, Cases) {
  const std::vector<std::string> aj{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::optional<std::string> selected;
    std::vector<std::string> expected;
  } cases[] = {
      {"selected H", aj, "H", {"H", "I", "G", "J", "F", "E", "A", "B", "C", "D"}},
      {"no selection", aj, std::nullopt, {"A", "B", "C", "D", "E", "F"}},
      {"unknown selection", aj, "Z", {"A", "B", "C", "D", "E", "F"}},
      {"empty", {}, "A", {}},
      {"first selected", {"A", "B", "C"}, "A", {"A", "B", "C"}},
      {"selected twice",
       {"A", "X", "B", "C", "D", "E", "F", "G", "X"},
       "X",
       {"X", "B", "A", "C", "D", "G", "F", "E"}},
  };
  // In "selected twice" X stands at 1 and 8: the first place gives X B A C D, the second adds G F
  // E, and the list's first six are all present by then.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(thumbnailPriorityOrder(c.ids, c.selected), c.expected);
  }
}

}  // namespace
}  // namespace mirvok
