/*
 * Turns rules such as "3 days from now at 10:00" into notification requests and hands them to the
 * notification centre. Dates pass through two helpers: local() splits a moment into a day number
 * and clock fields in the zone, moment() goes back, and day arithmetic is done on the day number
 * in between. scheduleRemindersAfterPermission() starts both series and queues the registration
 * for remote notifications. The inactivity pair can also be scheduled on its own, which replaces
 * its pending requests.
 */
#include "reminders/RetentionNotifications.h"

#include <cmath>
#include <cstdio>

#include "Model/AppConfiguration.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

namespace mirvok {
namespace {

constexpr double kDay = 86400;

// A moment as one zone sees it: the day number serves arithmetic, the calendar fields fill
// triggers.
struct LocalTime {
  int64_t days;  // since 2001-01-01 in the zone
  int year, month, day, hour, minute, second;
};

LocalTime local(fnd::Date date, const fnd::TimeZone& zone) {
  const double seconds =
      std::floor(date.timeIntervalSinceReferenceDate() + zone.secondsFromGMT(date));
  // Floor, not a plain cast, keeps days before the reference right: one second before it is day
  // -1, where a cast would give 0.
  LocalTime t{static_cast<int64_t>(std::floor(seconds / kDay)), 0, 0, 0, 0, 0, 0};
  // The formatter supplies the calendar fields, so month lengths and leap years need no code here.
  // The pattern must keep the order of the sscanf arguments below.
  const std::string fields = fnd::DateFormatter("y M d H m s", zone).string(date);
  std::sscanf(fields.c_str(), "%d %d %d %d %d %d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
              &t.second);
  return t;
}

// The moment of a local day and time in the zone.
fnd::Date moment(int64_t days, int hour, int minute, int second, const fnd::TimeZone& zone) {
  const double localSeconds = static_cast<double>(days) * kDay + hour * 3600 + minute * 60 + second;
  // The offset depends on the moment being sought, so it is looked up twice. In a zone that goes
  // from +1 h to +2 h at 01:00 GMT, local 01:30 on that day is first read as 01:30 GMT, where the
  // offset is +2 h, giving 23:30 GMT the day before. The offset there is +1 h, so the second pass
  // yields 00:30 GMT, which is correct.
  fnd::Date guess(localSeconds - zone.secondsFromGMT(fnd::Date(localSeconds)));
  return fnd::Date(localSeconds - zone.secondsFromGMT(guess));
}

// The same time of day `days` calendar days later.
fnd::Date addingDays(fnd::Date date, int days, const fnd::TimeZone& zone) {
  // The day number moves, not the count of seconds: adding days * 86400 across a clock change
  // would shift the time of day. Fractions of a second are dropped.
  const LocalTime t = local(date, zone);
  return moment(t.days + days, t.hour, t.minute, t.second, zone);
}

int weekday(int64_t daysSinceReference) {  // 1 = Sunday; 2001-01-01 was a Monday
  // The inner + 7 is for negative days, whose remainder is negative in C++. Day 0 gives 2, Monday;
  // day -3 gives -2, then 5, then 6, Friday.
  return static_cast<int>(((daysSinceReference + 1) % 7 + 7) % 7) + 1;
}

// Takes only the date from `t`; its own hour and minute are ignored in favour of the arguments.
// The zone goes along because the fields have meaning only in the zone they were computed for.
svc::CalendarTrigger trigger(const LocalTime& t, int hour, int minute, const fnd::TimeZone& zone) {
  svc::CalendarTrigger out;
  out.dateMatching.year = t.year;
  out.dateMatching.month = t.month;
  out.dateMatching.day = t.day;
  out.dateMatching.hour = hour;
  out.dateMatching.minute = minute;
  out.repeats = false;
  out.timeZone = zone;
  return out;
}

std::string describe(fnd::Date date) {
  return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss Z", fnd::TimeZone::utc()).string(date);
}

// Leaves the trigger unset; callers fill it in before adding the request.
svc::NotificationRequest request(std::string identifier, std::string title, std::string body) {
  svc::NotificationRequest out;
  out.identifier = std::move(identifier);
  out.content.title = std::move(title);
  out.content.body = std::move(body);
  out.content.defaultSound = true;
  return out;
}

void addRetention(svc::UserNotificationCenter& center, svc::NotificationRequest r, int number) {
  center.add(std::move(r), [number](const std::optional<fnd::Error>& error) {
    if (error)
      fnd::print("🔔 Failed to schedule retention " + std::to_string(number) + ": " +
                 error->localizedDescription());
    else
      fnd::print("🔔 Scheduled retention " + std::to_string(number));
  });
}

// The "v2" part keeps these identifiers apart from the "mirvok_retention_0" to
// "mirvok_retention_5" that the legacy removal deletes.
std::string retentionID(int number) { return "mirvok_retention_v2_" + std::to_string(number); }

// The bare host of the configured web site ("mirvok.app").
std::string webHostName() {
  const auto url = fnd::URL::fromString(AppConfiguration::shared().webHost);
  return url ? url->host().value_or("") : "";
}

}  // namespace

std::optional<svc::CalendarTrigger> calendarTrigger(int days, int hour, const fnd::TimeZone& zone,
                                                    fnd::Date now) {
  // The time of day of `now` has no effect on the hour: from 1 March 22:40, 3 days and hour 10
  // give 4 March 10:00. The result always holds a value.
  return trigger(local(addingDays(now, days, zone), zone), hour, 0, zone);
}

svc::CalendarTrigger calendarTrigger(fnd::Date date, const fnd::TimeZone& zone) {
  const LocalTime t = local(date, zone);
  return trigger(t, t.hour, t.minute, zone);
}

std::optional<fnd::Date> firstSundayReminderDate(fnd::Date now, const fnd::TimeZone& zone) {
  const LocalTime start = local(addingDays(now, 14, zone), zone);
  // One second before the first allowed day, so a Sunday that falls on that day itself still
  // counts.
  const fnd::Date after = moment(start.days, 0, 0, 0, zone) - 1;
  // The range from the first allowed day to seven days later always holds a Sunday. For `now` on
  // Monday 2001-01-01, day 0, the start is day 14; day 13 is a Sunday but its 10:00 is not later
  // than `after`, so day 20, 21 January, is returned.
  for (int64_t day = start.days - 1; day <= start.days + 7; ++day) {
    if (weekday(day) != 1) continue;
    const fnd::Date candidate = moment(day, 10, 0, 0, zone);
    if (candidate > after) return candidate;
  }
  return std::nullopt;
}

void scheduleRetentionNotifications(fnd::Date now, svc::UserNotificationCenter& center,
                                    const std::string& webHost, const fnd::TimeZone& zone) {
  auto first = request(retentionID(1), "Tip: search Edits by style",
                       "Film, Print, Faded or Punchy? Find your look in Edits.");
  // Reminder 1 goes by elapsed time and uses neither `now` nor `zone`; the other four fire at
  // fixed local hours.
  first.trigger = svc::TimeIntervalTrigger{kDay, false};
  addRetention(center, std::move(first), 1);

  if (const auto t = calendarTrigger(3, 10, zone, now)) {
    auto r = request(retentionID(2), "Need a little inspiration?",
                     "From soft, faded film color to push-processed grit. Find your look in Edits.");
    r.trigger = *t;
    addRetention(center, std::move(r), 2);
  }
  if (const auto t = calendarTrigger(7, 19, zone, now)) {
    auto r = request(retentionID(3), "That grain works on video too.",
                     "Use matching looks on photos and videos, and keep your whole story in one "
                     "tone.");
    r.trigger = *t;
    addRetention(center, std::move(r), 3);
  }
  const auto sunday = firstSundayReminderDate(now, zone);
  if (!sunday) return;
  // Calendar days keep reminder 5 at 10:00 even when the clocks change during that week.
  const fnd::Date weekLater = addingDays(*sunday, 7, zone);
  auto fourth = request(retentionID(4), "Create your own Edits",
                        "Step-by-step guide on how to create and use your own Edits in Mirvok.");
  fourth.trigger = calendarTrigger(*sunday, zone);
  fourth.content.userInfo["url"] = "https://" + webHost + "/create-your-own-edits/";
  addRetention(center, std::move(fourth), 4);
  auto fifth = request(retentionID(5), "It's a Sunday Thing\u2026",
                       "This is when most of you play with Mirvok. What will you create?");
  fifth.trigger = calendarTrigger(weekLater, zone);
  addRetention(center, std::move(fifth), 5);
}

void scheduleRemindersAfterPermission(const std::shared_ptr<svc::UserNotificationCenter>& center) {
  scheduleRetentionNotifications(fnd::Date::now(), *center, webHostName());
  // The callback holds a shared pointer, so the centre stays alive until the settings arrive.
  center->getNotificationSettings([center](const svc::NotificationSettings& settings) {
    InactivityNotificationManager::shared().scheduleInactivityReminders(settings, *center);
  });
  fnd::DispatchQueue::main()->async(
      [] { ui::Application::shared().registerForRemoteNotifications(); });
}

void removeLegacyRetentionNotificationsOnce(
    const std::shared_ptr<svc::UserNotificationCenter>& center) {
  auto defaults = fnd::UserDefaults::standard();
  if (defaults->boolean("legacyRetentionNotificationsRemoved")) return;
  std::vector<std::string> identifiers;
  for (int i = 0; i <= 5; ++i) identifiers.push_back("mirvok_retention_" + std::to_string(i));
  center->removePendingNotificationRequests(identifiers);
  // The flag is written last, so a run that ends before this point removes the identifiers again
  // next time.
  defaults->set("legacyRetentionNotificationsRemoved", true);
}

const InactivityNotificationManager& InactivityNotificationManager::shared() {
  static const InactivityNotificationManager manager;
  return manager;
}

void InactivityNotificationManager::scheduleInactivityReminders(
    const svc::NotificationSettings& settings, svc::UserNotificationCenter& center,
    const fnd::TimeZone& zone) const {
  using svc::AuthorizationStatus;
  const auto status = settings.authorizationStatus;
  if (status != AuthorizationStatus::authorized && status != AuthorizationStatus::provisional &&
      status != AuthorizationStatus::ephemeral)
    return;
  // Removing both first restarts the 30 and 90 day counts from this call. The status check comes
  // earlier, so a refused status leaves pending requests untouched.
  center.removePendingNotificationRequests({inactivityIdentifier, inactivityIdentifier90});
  const fnd::Date now = fnd::Date::now();
  struct Reminder {
    std::string identifier;
    int days;
    const char* title;
    const char* body;
    const char* label;
  };
  const Reminder reminders[] = {
      {inactivityIdentifier, 30, "Did you run out of photos?",
       "If not, Mirvok is still here. With grain, textures and analog soul.",
       "Inactivity notification"},
      {inactivityIdentifier90, 90, "Have you given up on us?",
       "Please let us know if you\u2019re editing with someone else...",
       "Inactivity 90d notification"}};
  for (const auto& reminder : reminders) {
    const fnd::Date when = addingDays(now, reminder.days, zone);
    auto r = request(reminder.identifier, reminder.title, reminder.body);
    // Only the day of `when` reaches the trigger; the time is fixed at 10:00 in `zone`.
    r.trigger = trigger(local(when, zone), 10, 0, zone);
    center.add(std::move(r), [label = std::string(reminder.label), when](
                                 const std::optional<fnd::Error>& error) {
      if (error) fnd::print("📆 " + label + " error: " + error->localizedDescription());
      else fnd::print("📆 " + label + " scheduled for " + describe(when));
    });
  }
}

}  // namespace mirvok
