#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"
#include "platform/services/UserNotificationCenter.h"

namespace mirvok {

// A non-repeating trigger at `hour`:00 on the day `days` calendar days after `now` in `zone`.
std::optional<svc::CalendarTrigger> calendarTrigger(int days, int hour, const fnd::TimeZone& zone,
                                                    fnd::Date now);
// A non-repeating trigger at the year, month, day, hour and minute of `date` in `zone`.
svc::CalendarTrigger calendarTrigger(fnd::Date date, const fnd::TimeZone& zone);
// The first Sunday at 10:00 on or after the start of the day 14 days after `now`.
std::optional<fnd::Date> firstSundayReminderDate(fnd::Date now, const fnd::TimeZone& zone);

// The five retention reminders, after the user allowed notifications. `webHost` is the app's
// web host whose www form carries the guide of reminder 4.
void scheduleRetentionNotifications(fnd::Date now, svc::UserNotificationCenter& center,
                                    const std::string& webHost,
                                    const fnd::TimeZone& zone = fnd::TimeZone::current());

// What follows the user allowing notifications: the retention series from now, the inactivity
// pair from the settings read again, and the registration for remote notifications on the main
// queue.
void scheduleRemindersAfterPermission(const std::shared_ptr<svc::UserNotificationCenter>& center);

// Removes the reminders of the earlier series, once per installation.
void removeLegacyRetentionNotificationsOnce(
    const std::shared_ptr<svc::UserNotificationCenter>& center =
        svc::UserNotificationCenter::current());

// The two inactivity reminders, pushed out to 30 and 90 days at every activation.
class InactivityNotificationManager {
 public:
  static const InactivityNotificationManager& shared();
  const std::string inactivityIdentifier = "mirvok_inactivity_1month";
  const std::string inactivityIdentifier90 = "mirvok_inactivity_3month";

  // Nothing happens unless notifications are authorised, provisional or ephemeral.
  void scheduleInactivityReminders(const svc::NotificationSettings& settings,
                                   svc::UserNotificationCenter& center,
                                   const fnd::TimeZone& zone = fnd::TimeZone::current()) const;

 private:
  InactivityNotificationManager() = default;
};

}  // namespace mirvok
