/*
 * Checks the notification centre and its calendar trigger against a manual clock and a temporary
 * home, so due times and restarts need no real waiting. The fixture queues work on a centre, moves
 * the clock or drains the main run loop, then reads what a recording delegate or a presenter
 * received. Where a callback writes to a local variable, the loop is drained before that variable
 * is read. The later tests stand in for a restart of the app by building a second centre over the
 * same home, so what survives must have gone through the kept file.
 */
#include "platform/services/UserNotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace svc {
namespace {

// 2026-01-01 00:00:00 UTC, a Thursday: the manual clock's start.
constexpr double kStartUnix = 1767225600;

TEST(CalendarTrigger, NextDateAtAFixedClockAndZone) {
  const auto plusOne = fnd::TimeZone::secondsFromGMT(3600);
  const auto minusFive = fnd::TimeZone::secondsFromGMT(-5 * 3600);
  struct Case {
    const char* name;
    DateComponents components;
    fnd::TimeZone zone;
    std::optional<double> unix;
  };
  // At the start it is 01:00 on Thursday 1 January in the +1 zone. So 10:00 is 9 hours off, while
  // 00:30 passed half an hour ago and comes 23.5 hours (84600 s) later. 29 February first exists
  // in 2028, 365 + 365 + 31 + 28 = 789 days on, and 12:00 there is 11:00 UTC. In the -5 zone it is
  // still 19:00 on 31 December, so the next 10:00 is 15:00 UTC.
  const std::vector<Case> cases = {
      {"10:00 later today", {.hour = 10, .minute = 0}, plusOne, kStartUnix + 9 * 3600},
      {"00:30 already past: tomorrow", {.hour = 0, .minute = 30}, plusOne, kStartUnix + 84600},
      {"a full date",
       {.year = 2026, .month = 1, .day = 4, .hour = 10, .minute = 0},
       plusOne,
       kStartUnix + 3 * 86400 + 9 * 3600},
      {"next Sunday 10:00",
       {.hour = 10, .minute = 0, .weekday = 1},
       plusOne,
       kStartUnix + 3 * 86400 + 9 * 3600},
      {"29 February",
       {.month = 2, .day = 29, .hour = 12},
       plusOne,
       kStartUnix + 789 * 86400 + 11 * 3600},
      {"west of UTC", {.hour = 10}, minusFive, kStartUnix + 15 * 3600},
      {"30 February never comes", {.month = 2, .day = 30}, plusOne, std::nullopt},
      {"hour 25 never comes", {.hour = 25}, plusOne, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarTrigger trigger{c.components, false, c.zone};
    const auto next = trigger.nextTriggerDate(fnd::Date::fromTimeIntervalSince1970(kStartUnix));
    // Must stop the test on a mismatch: the comparison below dereferences the expected value
    // whenever a date was found.
    ASSERT_EQ(next.has_value(), c.unix.has_value());
    if (next) {
      EXPECT_EQ(next->timeIntervalSince1970(), *c.unix);
    }
  }
}

// Records identifiers on presentation and the "url" entry on a tap. A notification that a test
// taps must carry "url" in its userInfo, because at() throws when the key is missing. Both methods
// call their completion at once.
class RecordingDelegate final : public UserNotificationCenterDelegate {
 public:
  void willPresent(UserNotificationCenter&, const Notification& n,
                   std::function<void(unsigned)> completion) override {
    presented.push_back(n.request.identifier);
    completion(PresentationOption::presentBanner);
  }
  void didReceive(UserNotificationCenter&, const Notification& n,
                  std::function<void()> completion) override {
    tapped.push_back(n.request.content.userInfo.at("url"));
    completion();
  }
  std::vector<std::string> presented;
  std::vector<std::string> tapped;
};

// Gives each test a home, a clock and a centre with the recording delegate set. Pending requests
// are cleared before and after the test, so none carries over to the next one. A test may replace
// center_; the new centre then has no delegate until one is set, and TearDown clears that one
// instead.
class NotificationCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    center_->removeAllPendingNotificationRequests();
    // The centre takes a weak pointer, so the fixture's own shared pointer is what keeps the
    // delegate alive.
    center_->setDelegate(delegate_);
  }
  void TearDown() override { center_->removeAllPendingNotificationRequests(); }

  // Returns the error the centre reported, or nothing when the request was accepted, so
  // ASSERT_FALSE(add(...)) means accepted. The callback writes to a local by reference, so the
  // loop has to be drained before returning.
  std::optional<fnd::Error> add(NotificationRequest request) {
    std::optional<fnd::Error> out;
    center_->add(std::move(request), [&](const auto& e) { out = e; });
    fnd::RunLoop::main().runUntilIdle();
    return out;
  }
  size_t pendingCount() {
    size_t n = 0;
    center_->getPendingNotificationRequests([&](const auto& all) { n = all.size(); });
    fnd::RunLoop::main().runUntilIdle();
    return n;
  }
  void grant() {
    center_->requestAuthorization(AuthorizationOption::alert | AuthorizationOption::sound, {});
  }

  // Declaration order matters: scoped_ is built from clock_, and members are destroyed in reverse,
  // so the fixture lets go of the centre while the clock and the home still exist.
  fnd::TemporaryContainer container_;
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  std::shared_ptr<UserNotificationCenter> center_ = UserNotificationCenter::current();
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(NotificationCenterTest, CalendarRequestFiresOnTheClockAndIsTapped) {
  grant();
  NotificationRequest request{
      "mirvok_retention_v2_4",
      {"Create", "Guide", true, {{"url", "https://example.invalid/x/"}}},
      CalendarTrigger{{.hour = 10, .minute = 0}, false, fnd::TimeZone::secondsFromGMT(3600)}};
  ASSERT_FALSE(add(request));
  // 10:00 in the +1 zone is 9 hours after the start; this stops one second short to show that the
  // request does not fire early.
  clock_->advance(9 * 3600 - 1);
  EXPECT_TRUE(delegate_->presented.empty());
  EXPECT_EQ(pendingCount(), 1u);
  clock_->advance(1);
  EXPECT_EQ(delegate_->presented, std::vector<std::string>{"mirvok_retention_v2_4"});
  EXPECT_EQ(pendingCount(), 0u);
  // The request has already left the pending list, so the tap has to find it among the delivered
  // notifications.
  center_->respond("mirvok_retention_v2_4");
  EXPECT_EQ(delegate_->tapped, std::vector<std::string>{"https://example.invalid/x/"});
}

// A tap on the desktop can come while the app still starts, before it has set its delegate:
// the delegate gets it once it is set, and only then.
TEST_F(NotificationCenterTest, ATapBeforeThereIsADelegateReachesTheDelegateSetLater) {
  grant();
  // An empty weak pointer means no delegate; the recording delegate itself lives on and is set
  // again below.
  center_->setDelegate({});
  ASSERT_FALSE(add({"early", {"Title", "Body", true, {{"url", "https://example.invalid/e/"}}},
                    TimeIntervalTrigger{10, false}}));
  clock_->advance(10);
  int completions = 0;
  center_->respond("early", [&] { ++completions; });
  fnd::RunLoop::main().runUntilIdle();
  // The loop has been drained, so a zero here shows that the completion is held back together with
  // the tap.
  EXPECT_EQ(completions, 0);
  center_->setDelegate(delegate_);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_->tapped, std::vector<std::string>{"https://example.invalid/e/"});
  EXPECT_EQ(completions, 1);
  // The waiting tap must be forgotten once handed over, or setting the delegate again would report
  // it twice.
  center_->setDelegate(delegate_);  // set again: nothing more
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(delegate_->tapped.size(), 1u);
}

TEST_F(NotificationCenterTest, RepeatsReplacementsAndRemovals) {
  grant();
  ASSERT_FALSE(add({"every", {}, TimeIntervalTrigger{60, true}}));
  ASSERT_FALSE(add({"once", {}, TimeIntervalTrigger{30, false}}));
  ASSERT_FALSE(add({"once", {}, TimeIntervalTrigger{90, false}}));  // replaces the first
  ASSERT_FALSE(add({"gone", {}, TimeIntervalTrigger{10, false}}));
  center_->removePendingNotificationRequests({"gone"});
  clock_->advance(125);
  // "every" fires at 60 and 120 s and the replaced "once" at 90 s. Had its first version survived,
  // "once" would come first, at 30 s. The repeating request stays pending for 180 s.
  EXPECT_EQ(delegate_->presented, (std::vector<std::string>{"every", "once", "every"}));
  EXPECT_EQ(pendingCount(), 1u);
}

TEST_F(NotificationCenterTest, RefusedRequestsAndWithheldDeliveries) {
  EXPECT_TRUE(add({"", {}, TimeIntervalTrigger{10, false}}));
  EXPECT_TRUE(add({"zero", {}, TimeIntervalTrigger{0, false}}));
  EXPECT_TRUE(add({"fast", {}, TimeIntervalTrigger{30, true}}));
  EXPECT_TRUE(add({"never", {}, CalendarTrigger{{.month = 2, .day = 31}}}));
  EXPECT_EQ(pendingCount(), 0u);
  // Without permission a due request is not shown.
  fnd::UserDefaults::standard()->set(UserNotificationCenter::kAnswerSetting, "denied");
  // Starts as true so that a callback that never runs fails the check below.
  bool granted = true;
  center_->requestAuthorization(AuthorizationOption::alert,
                                [&](bool g, const auto&) { granted = g; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(granted);
  // A denied permission does not make add fail; the request is accepted, and its delivery is
  // withheld when it falls due at 5 s.
  ASSERT_FALSE(add({"quiet", {}, TimeIntervalTrigger{5, false}}));
  clock_->advance(10);
  EXPECT_TRUE(delegate_->presented.empty());
}

TEST_F(NotificationCenterTest, ProvisionalAndEphemeralCountAsAllowed) {
  std::optional<AuthorizationStatus> status;
  center_->requestAuthorization(AuthorizationOption::provisional, {});
  center_->getNotificationSettings([&](const auto& s) { status = s.authorizationStatus; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(status, AuthorizationStatus::provisional);
  ASSERT_FALSE(add({"p", {}, TimeIntervalTrigger{5, false}}));
  clock_->advance(5);
  EXPECT_EQ(delegate_->presented, std::vector<std::string>{"p"});

  fnd::UserDefaults::standard()->set(UserNotificationCenter::kAnswerSetting, "ephemeral");
  // A provisional status is not final: a later request reads the setting again and replaces it.
  center_->requestAuthorization(AuthorizationOption::alert, {});
  center_->getNotificationSettings([&](const auto& s) { status = s.authorizationStatus; });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(status, AuthorizationStatus::ephemeral);
}

// A later run: a new centre on the same home takes up what the first one kept.
TEST_F(NotificationCenterTest, PendingRequestsOutliveTheRunAndThoseDueMeanwhileComeAtTheStart) {
  grant();
  // This centre has no delegate, so its deliveries go straight to the presenter. The permission
  // was granted through the previous centre and must hold for this one too.
  center_ = std::make_shared<UserNotificationCenter>();
  ASSERT_FALSE(add({"soon",
                    {"Soon", "due while closed", true, {{"deeplink", "mirvok://news"}}},
                    TimeIntervalTrigger{10, false}}));
  ASSERT_FALSE(add(
      {"later",
       {"Later", "not yet", false, {}},
       CalendarTrigger{{.hour = 10, .minute = 0}, false, fnd::TimeZone::secondsFromGMT(3600)}}));
  ASSERT_FALSE(add({"hourly", {}, TimeIntervalTrigger{3600, true}}));
  ASSERT_FALSE(add({"dropped", {}, TimeIntervalTrigger{5, false}}));
  center_->removePendingNotificationRequests({"dropped"});

  // The app closes (its centre goes with it) and the clock moves on 90 minutes.
  center_ = std::make_shared<UserNotificationCenter>();
  ASSERT_TRUE(fnd::FileManager::fileExists(fnd::Container::applicationSupport() / "Notifications"));
  std::vector<Notification> shown;
  center_->setPresenter([&](const Notification& n) { shown.push_back(n); });
  clock_->advance(90 * 60);
  // Nothing may show yet: the replaced centre must no longer fire, and setting a presenter alone
  // must not take up the kept requests, or "soon" would appear after 10 s.
  EXPECT_TRUE(shown.empty());

  center_->restorePending();
  fnd::RunLoop::main().runUntilIdle();
  // It is now 01:30 UTC. "soon" was due 10 s after the start and "hourly" at 01:00, so both are
  // late; "later" is due at 09:00. The identifiers are sorted because the order of late deliveries
  // is not fixed here.
  ASSERT_EQ(shown.size(), 2u);  // no delegate: shown as they come
  std::vector<std::string> ids = {shown[0].request.identifier, shown[1].request.identifier};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"hourly", "soon"}));
  for (const auto& n : shown)
    if (n.request.identifier == "soon") {
      EXPECT_EQ(n.request.content.title, "Soon");
      EXPECT_EQ(n.request.content.body, "due while closed");
      EXPECT_EQ(n.request.content.userInfo.at("deeplink"), "mirvok://news");
    }
  std::vector<std::string> pending;
  center_->getPendingNotificationRequests([&](const auto& all) {
    for (const auto& r : all) pending.push_back(r.identifier);
  });
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(pending, (std::vector<std::string>{"hourly", "later"}));

  // The repeating one comes back at its next hour after now, once; the calendar one at 10:00.
  shown.clear();
  // Reaches 02:00. "hourly" keeps its original rhythm; counting a full hour from the restart would
  // give 02:30 and show nothing here.
  clock_->advance(30 * 60);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].request.identifier, "hourly");
  center_->removePendingNotificationRequests({"hourly"});
  // Moves from 02:00 to 09:00 UTC, which is 10:00 in the request's zone. "hourly" was removed
  // first, as it would otherwise fire along the way.
  clock_->advance(9 * 3600 - 120 * 60);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].request.identifier, "later");
}

// The desktop refuses a delivery: kept and delivered at the next start; refused then too, it is
// dropped with a log line.
TEST_F(NotificationCenterTest, ARefusedNotificationIsTriedOnceMoreAtTheNextStart) {
  grant();
  center_ = std::make_shared<UserNotificationCenter>();
  std::vector<Notification> shown;
  // Stands in for a restart: the presenter is set before the kept requests are taken up, so that
  // overdue ones have somewhere to go.
  const auto start = [&] {
    center_ = std::make_shared<UserNotificationCenter>();  // the app starts again
    center_->setPresenter([&](const Notification& n) { shown.push_back(n); });
    center_->restorePending();
    fnd::RunLoop::main().runUntilIdle();
  };
  center_->setPresenter([&](const Notification& n) { shown.push_back(n); });
  // Without a trigger the request is delivered at once, so draining the loop inside add is enough
  // to show it.
  ASSERT_FALSE(add({"refused", {"Title", "Body", false, {{"url", "https://mirvok.example"}}}}));
  ASSERT_EQ(shown.size(), 1u);
  center_->keepRefused(shown.back());
  EXPECT_EQ(pendingCount(), 1u);

  start();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back().request.content.title, "Title");
  EXPECT_EQ(shown.back().request.content.userInfo.at("url"), "https://mirvok.example");
  EXPECT_EQ(pendingCount(), 0u);
  fnd::LogCapture log;
  // This notification is already the second attempt, so refusing it must log and drop it rather
  // than keep it for another start.
  center_->keepRefused(shown.back());
  EXPECT_EQ(log.records().size(), 1u);
  EXPECT_EQ(pendingCount(), 0u);
  start();
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(NotificationCenterTest, UnreadableKeptRequestsAreSetAsideAndTheRestStillRead) {
  grant();
  const auto file = fnd::Container::applicationSupport() / "Notifications" / "pending.json";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> pending;
    bool setAside;
  };
  // The fire date is one hour after the clock's start, so the entry stays pending instead of being
  // delivered on loading.
  const std::string good =
      R"({"identifier": "ok", "title": "T", "body": "B", "defaultSound": true, "userInfo": {},)"
      R"( "fireDate": 1767229200, "trigger": {"interval": 3600, "repeats": false}})";
  // Text that does not parse, or has no "pending" list, costs the whole file, which is moved
  // aside. A single bad entry is skipped, and the file stays in place.
  const std::vector<Case> cases = {
      {"not JSON", "{\"pending\": [", {}, true},
      {"no list", "[]", {}, true},
      {"one entry without a title",
       R"({"pending": [{"identifier": "bad"}, )" + good + "]}",
       {"ok"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the ".unreadable" copy left by the previous case, which would otherwise spoil
    // the last one.
    std::filesystem::remove_all(file.parent_path());
    std::filesystem::create_directories(file.parent_path());
    fnd::writeAtomically(file, c.text);
    // A centre reads the kept file once, so each case needs a new one.
    auto center = std::make_shared<UserNotificationCenter>();
    fnd::LogCapture log;
    center->restorePending();
    std::vector<std::string> pending;
    center->getPendingNotificationRequests([&](const auto& all) {
      for (const auto& r : all) pending.push_back(r.identifier);
    });
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(pending, c.pending);
    EXPECT_EQ(fnd::FileManager::fileExists(file.string() + ".unreadable"), c.setAside);
    EXPECT_FALSE(log.records().empty());
  }
}

}  // namespace
}  // namespace svc
