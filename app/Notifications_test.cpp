/*
 * Drives the app through a launched shell and checks what tapped and foreground notifications do,
 * then which reminders are pending and when they fire. Work the app queues runs when the test
 * drives it, so checks placed before and after a run tell immediate effects from queued ones.
 * Reminder times are compared as exact seconds, which works because the clock is manual and the
 * zone is passed in.
 */
#include <gtest/gtest.h>

#include "app/HomeStandInVC.h"
#include "app/ShellTesting.h"
#include "platform/foundation/UserDefaults.h"
#include "reminders/RetentionNotifications.h"

namespace mirvok {
namespace {

using testing::ShellFixture;

svc::Notification notification(std::map<std::string, std::string> userInfo) {
  svc::Notification n;
  n.request.identifier = "n";
  n.request.content.userInfo = std::move(userInfo);
  return n;
}

class NotificationTaps : public ShellFixture {};

TEST_F(NotificationTaps, DeeplinkBeforeURLAndFallbackToURL) {
  launch();
  auto& center = *svc::UserNotificationCenter::current();
  struct Case {
    const char* name;
    std::map<std::string, std::string> userInfo;
    // Whether a view controller must be presented once the queue has run.
    bool news;
    // The URL the application must have been asked to open; nullopt means that none may be opened.
    std::optional<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"both", {{"deeplink", "mirvok://news"}, {"url", "https://mirvok.app/a"}}, true, std::nullopt},
      {"invalid deeplink", {{"deeplink", "not a url"}, {"url", "https://mirvok.app/b"}}, false,
       "https://mirvok.app/b"},
      {"url only", {{"url", "https://www.mirvok.app/create-your-own-edits/"}}, false,
       "https://www.mirvok.app/create-your-own-edits/"},
      {"neither", {{"other", "x"}}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list of opened URLs grows from case to case, so each case is measured against the count
    // it started with.
    const size_t openedBefore = ui::Application::shared().openedURLs().size();
    int completions = 0;
    // The completion has to run during this call, exactly once, while the presentation waits in
    // the queue. The two checks before the driver runs pin that order.
    app->didReceive(center, notification(c.userInfo), [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(root()->presentedViewController());  // queued, not yet run
    driver->runUntilIdle();
    EXPECT_EQ(root()->presentedViewController() != nullptr, c.news);
    const auto& opened = ui::Application::shared().openedURLs();
    if (c.opened) {
      ASSERT_EQ(opened.size(), openedBefore + 1);
      EXPECT_EQ(opened.back(), *c.opened);
    } else {
      EXPECT_EQ(opened.size(), openedBefore);
    }
    // The next case expects nothing presented before its queue runs, so the dismissal is made and
    // drained here, also when this case presented nothing.
    root()->dismiss(false);
    driver->runUntilIdle();
  }
}

TEST_F(NotificationTaps, ForegroundNotificationsShowBannerSoundAndBadge) {
  launch();
  // Starts at zero, so a completion that is not called during the call fails the comparison. The
  // match is exact: one option too many fails as well as one missing.
  unsigned options = 0;
  app->willPresent(*svc::UserNotificationCenter::current(), notification({}),
                   [&](unsigned o) { options = o; });
  EXPECT_EQ(options, svc::presentBanner | svc::presentSound | svc::presentBadge);
}

// Reminders at a fixed clock (the manual clock starts on Thursday 2026-01-01 00:00 UTC) and zone.
class Reminders : public ShellFixture {
 protected:
  // The reply is written to a local through a reference, so the queue is drained before returning;
  // a reply still queued after that would write to a variable that is gone.
  std::vector<svc::NotificationRequest> pending() {
    std::vector<svc::NotificationRequest> out;
    svc::UserNotificationCenter::current()->getPendingNotificationRequests(
        [&](const std::vector<svc::NotificationRequest>& r) { out = r; });
    driver->runUntilIdle();
    return out;
  }
  // The result points into `all`, so the caller must keep that vector alive and unchanged while
  // using it. An id that is not there gives nullptr.
  const svc::NotificationRequest* find(const std::vector<svc::NotificationRequest>& all,
                                       const std::string& id) {
    for (const auto& r : all)
      if (r.identifier == id) return &r;
    return nullptr;
  }
  // Fits calendar triggers alone: an interval trigger makes std::get throw, and a trigger with no
  // date after `after` makes value() throw, so either ends the test as a failure.
  static fnd::Date fireDate(const svc::NotificationRequest& r, fnd::Date after) {
    return std::get<svc::CalendarTrigger>(r.trigger).nextTriggerDate(after).value();
  }
  // A fixed hour ahead of UTC with no daylight saving, so 10:00 local is 09:00 UTC on each date
  // used here. That is why the expected times below take off one hour.
  const fnd::TimeZone zone = fnd::TimeZone::secondsFromGMT(3600);
  // Seconds from the reference date, 2001-01-01 00:00 UTC: 9131 days of 86400 seconds lead to
  // 2026-01-01.
  static constexpr double kStart = 788918400;  // the manual clock's wall start
  static constexpr double kDay = 86400;
};

TEST_F(Reminders, TheRetentionSeriesHasItsTextsAndDates) {
  launch();
  // Late enough to be past 10:00 local, which shows that days are counted by the calendar and not
  // as elapsed time: the second reminder, 3 days on at 10:00, comes 2 days and 18 hours after
  // this.
  const fnd::Date now(kStart + 15 * 3600);  // Thursday 16:00 local
  scheduleRetentionNotifications(now, *svc::UserNotificationCenter::current(), "www.mirvok.app",
                                 zone);
  const auto all = pending();
  struct Case {
    int number;
    const char* title;
    const char* body;
    std::optional<double> localDay;  // local midnight days after 2026-01-01, then the hour
    int hour;
  };
  const std::vector<Case> cases = {
      {1, "Tip: search Edits by style", "Film, Print, Faded or Punchy? Find your look in Edits.",
       std::nullopt, 0},
      {2, "Need a little inspiration?",
       "From soft, faded film color to push-processed grit. Find your look in Edits.", 3, 10},
      {3, "That grain works on video too.",
       "Use matching looks on photos and videos, and keep your whole story in one tone.", 7, 19},
      // 14 days on is Thursday the 15th: the first Sunday from then is the 18th.
      {4, "Create your own Edits",
       "Step-by-step guide on how to create and use your own Edits in Mirvok.", 17, 10},
      {5, "It's a Sunday Thing\u2026",
       "This is when most of you play with Mirvok. What will you create?", 24, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const auto* r = find(all, "mirvok_retention_v2_" + std::to_string(c.number));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->content.title, c.title);
    EXPECT_EQ(r->content.body, c.body);
    EXPECT_TRUE(r->content.defaultSound);
    // The first reminder is timed by an interval from scheduling, not by a date. The loop must go
    // on before fireDate, which would throw on that trigger.
    if (!c.localDay) {
      const auto& t = std::get<svc::TimeIntervalTrigger>(r->trigger);
      EXPECT_EQ(t.timeInterval, 86400);
      EXPECT_FALSE(t.repeats);
      continue;
    }
    // For the third reminder, 7 days and hour 19 give 7 * 86400 + 18 * 3600 = 669600 seconds after
    // the start: Thursday the 8th at 18:00 UTC, 19:00 local.
    EXPECT_EQ(fireDate(*r, now).timeIntervalSinceReferenceDate(),
              kStart + *c.localDay * kDay + (c.hour - 1) * 3600);
  }
  // The loop has already asserted that number 4 exists, and a failed assertion leaves the test, so
  // the pointer is not null here.
  EXPECT_EQ(find(all, "mirvok_retention_v2_4")->content.userInfo.at("url"),
            "https://www.mirvok.app/create-your-own-edits/");
}

TEST_F(Reminders, TheFirstSundayFromASundayOrAMonday) {
  struct Case {
    const char* name;
    double now;       // seconds after 2026-01-01 00:00 UTC
    double expected;  // days after 2026-01-01 00:00 local, at 10:00
  };
  const std::vector<Case> cases = {
      {"Sunday morning", 3 * kDay + 2 * 3600, 17},   // Sunday 4th → Sunday 18th
      {"Sunday night", 3 * kDay + 22 * 3600, 17},
      {"Monday", 4 * kDay + 12 * 3600, 24},           // Monday 5th → Sunday 25th (20 days)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `now` is read as local time, so the zone's 3600 seconds come off to give the instant. For
    // Monday, 4 days and 12 hours become 11:00 UTC on the 5th; 14 days on is Monday the 19th, and
    // the first Sunday from there is the 25th, 24 days after the 1st.
    const auto sunday = firstSundayReminderDate(fnd::Date(kStart + c.now - 3600), zone);
    ASSERT_TRUE(sunday);
    EXPECT_EQ(sunday->timeIntervalSinceReferenceDate(), kStart + c.expected * kDay + 9 * 3600);
  }
}

TEST_F(Reminders, InactivityRemindersFollowTheAuthorisation) {
  launch();
  auto& center = *svc::UserNotificationCenter::current();
  // Clears whatever launch left pending, since the checks below count all requests.
  center.removeAllPendingNotificationRequests();
  const auto& manager = InactivityNotificationManager::shared();
  // Without permission nothing may be queued; provisional permission, further down, is enough for
  // both reminders.
  for (auto status : {svc::AuthorizationStatus::notDetermined, svc::AuthorizationStatus::denied}) {
    manager.scheduleInactivityReminders({status}, center, zone);
    EXPECT_TRUE(pending().empty());
  }
  driver->advance(15 * 3600);  // 16:00 local: still 10:00 on the day
  manager.scheduleInactivityReminders({svc::AuthorizationStatus::provisional}, center, zone);
  const auto all = pending();
  ASSERT_EQ(all.size(), 2u);
  const fnd::Date now = fnd::Date::now();
  const auto* month = find(all, "mirvok_inactivity_1month");
  const auto* quarter = find(all, "mirvok_inactivity_3month");
  ASSERT_TRUE(month && quarter);
  EXPECT_EQ(month->content.title, "Did you run out of photos?");
  EXPECT_EQ(month->content.body,
            "If not, Mirvok is still here. With grain, textures and analog soul.");
  EXPECT_EQ(quarter->content.title, "Have you given up on us?");
  EXPECT_EQ(quarter->content.body, "Please let us know if you\u2019re editing with someone else...");
  // A month is 30 days and a quarter 90, counted from the day of scheduling: 31 January and 1
  // April, both at 09:00 UTC, which is 10:00 local.
  EXPECT_EQ(fireDate(*month, now).timeIntervalSinceReferenceDate(), kStart + 30 * kDay + 9 * 3600);
  EXPECT_EQ(fireDate(*quarter, now).timeIntervalSinceReferenceDate(), kStart + 90 * kDay + 9 * 3600);
}

TEST_F(Reminders, TheLegacySeriesIsRemovedOnce) {
  launch();
  auto center = svc::UserNotificationCenter::current();
  auto add = [&](const std::string& id) {
    svc::NotificationRequest r;
    r.identifier = id;
    r.trigger = svc::TimeIntervalTrigger{3600, false};
    center->add(r);
  };
  // Seven ids, 0 to 6. The removal takes 0 to 5, and 6 shows that it matches those ids and not the
  // whole prefix.
  for (int i = 0; i <= 6; ++i) add("mirvok_retention_" + std::to_string(i));
  driver->runUntilIdle();
  removeLegacyRetentionNotificationsOnce(center);
  auto all = pending();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().identifier, "mirvok_retention_6");
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("legacyRetentionNotificationsRemoved"));
  // With the flag now stored, the second call must leave this id alone even though the first one
  // removed it, so 0 and 6 are both pending at the end.
  add("mirvok_retention_0");
  driver->runUntilIdle();
  removeLegacyRetentionNotificationsOnce(center);
  EXPECT_EQ(pending().size(), 2u);
}

}  // namespace
}  // namespace mirvok
