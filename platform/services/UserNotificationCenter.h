#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/TimeZone.h"

namespace svc {

// Calendar fields a trigger matches; unset fields above the lowest set one match anything, those
// below it are 0. weekday: 1 = Sunday … 7 = Saturday.
struct DateComponents {
  std::optional<int> year, month, day, hour, minute, second, weekday;
};

struct TimeIntervalTrigger {
  double timeInterval = 0;  // seconds; at least 60 when repeating
  bool repeats = false;
};

struct CalendarTrigger {
  DateComponents dateMatching;
  bool repeats = false;
  fnd::TimeZone timeZone = fnd::TimeZone::current();
  // The first moment after `after` whose local time in the zone matches; none within ten years.
  std::optional<fnd::Date> nextTriggerDate(fnd::Date after) const;
};

struct NotificationContent {
  std::string title;
  std::string body;
  bool defaultSound = false;
  std::map<std::string, std::string> userInfo;
};

struct NotificationRequest {
  std::string identifier;
  NotificationContent content;
  std::variant<std::monostate, TimeIntervalTrigger, CalendarTrigger> trigger;  // none: at once
};

struct Notification {
  NotificationRequest request;
  fnd::Date date;
};

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

struct NotificationSettings {
  AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
};

enum AuthorizationOption : unsigned { badge = 1, sound = 2, alert = 4, provisional = 64 };

enum PresentationOption : unsigned { presentBadge = 1, presentSound = 2, presentBanner = 16 };

class UserNotificationCenter;

class UserNotificationCenterDelegate {
 public:
  virtual ~UserNotificationCenterDelegate() = default;
  // A notification is delivered while the app runs; call `completion` with presentation options.
  virtual void willPresent(UserNotificationCenter&, const Notification&,
                           std::function<void(unsigned options)> completion) {
    completion(0);
  }
  // The user acted on a notification.
  virtual void didReceive(UserNotificationCenter&, const Notification&,
                          std::function<void()> completion) {
    completion();
  }
};

// The local notification centre. There is no permission dialog on the desktop: the first
// request takes the setting kAnswerSetting ("authorized", "denied" or "ephemeral"; authorized when
// unset) and keeps the result. Pending requests fire on fnd::Clock, on the main queue. Callbacks
// run on the main queue. Pending requests are kept in the app's home, so a later run delivers
// those whose time passed while the app was closed.
class UserNotificationCenter : public std::enable_shared_from_this<UserNotificationCenter> {
 public:
  static constexpr const char* kAnswerSetting = "notificationAuthorizationAnswer";

  static std::shared_ptr<UserNotificationCenter> current();

  void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);

  void requestAuthorization(
      unsigned options,
      std::function<void(bool granted, const std::optional<fnd::Error>&)> completion);
  void getNotificationSettings(std::function<void(const NotificationSettings&)> completion);

  // Adds or replaces (by identifier) a pending request. Refused, with an error: an empty
  // identifier, a non-positive interval, a repeating interval under 60 s, a calendar trigger
  // that never fires.
  void add(NotificationRequest request,
           std::function<void(const std::optional<fnd::Error>&)> completion = {});
  void getPendingNotificationRequests(
      std::function<void(const std::vector<NotificationRequest>&)> completion);
  void removePendingNotificationRequests(const std::vector<std::string>& identifiers);
  void removeAllPendingNotificationRequests();
  std::vector<Notification> deliveredNotifications() const;
  // The desktop's own switch, as it has no system settings page: off removes every pending
  // request, reports the permission denied and refuses new requests until it is switched on,
  // which authorizes.
  void setSwitchedOn(bool on);
  bool isSwitchedOff() const;
  // The desktop did not take `notification`: it is kept, and delivered again at the next start;
  // refused once more, it is dropped with a log line. A repeating request's next time stands.
  void keepRefused(const Notification& notification);
  // The user taps the delivered notification `identifier`: the delegate's didReceive runs. A tap
  // that comes before there is a delegate (while the app starts) waits for the delegate.
  void respond(const std::string& identifier, std::function<void()> completion = {});

  // Shows delivered notifications outside the process (on the desktop): each one the delegate
  // presents as a banner, or every one while there is no delegate. Runs on the main queue.
  void setPresenter(std::function<void(const Notification&)> presenter);
  // Takes up the pending requests an earlier run kept (those not pending here already): those
  // whose time passed are delivered now, the others at their time. Every other call takes them
  // up once first too; this one makes sure it happens at the start.
  void restorePending();

  UserNotificationCenter() = default;  // use current()

 private:
  struct Pending {
    NotificationRequest request;
    fnd::Date fireDate;
    std::uint64_t generation = 0;
    bool refusedBefore = false;  // the desktop refused it in an earlier run
  };
  AuthorizationStatus status() const;
  void schedule(const std::string& identifier, std::uint64_t generation, fnd::Date fireDate);
  void fire(const std::string& identifier, std::uint64_t generation);
  void present(const Notification& notification,
               std::shared_ptr<UserNotificationCenterDelegate> delegate);
  // Reads the kept requests once; returns those to schedule (the caller does, unlocked).
  std::vector<Pending> loadLocked();
  void saveLocked() const;
  void scheduleAll(const std::vector<Pending>& loaded);

  mutable std::mutex mutex_;
  std::weak_ptr<UserNotificationCenterDelegate> delegate_;
  std::function<void(const Notification&)> presenter_;
  bool loaded_ = false;
  std::map<std::string, Pending> pending_;
  std::vector<Notification> delivered_;
  std::set<std::string> retried_;  // delivered again after a refusal, in this run
  // Taps that came before there was a delegate, with their completions.
  std::vector<std::pair<Notification, std::function<void()>>> waitingTaps_;
  std::uint64_t nextGeneration_ = 1;
};

}  // namespace svc
