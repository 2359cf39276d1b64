/*
 * Stores notification requests, works out when each is due and hands it on at that time. add()
 * computes a fire date, puts the request into pending_ and the JSON file, and schedules a timer;
 * fire() delivers it, then reschedules or erases it, and present() passes it to the delegate or
 * the presenter. A timer carries a generation number, so it does nothing once its request was
 * replaced or removed. Saving rewrites the whole file, so add() and the removal methods load it
 * first. The maps and lists are guarded by mutex_, while permission and the off switch live in
 * UserDefaults.
 */
#include "platform/services/UserNotificationCenter.h"

#include <array>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"

namespace svc {
namespace {

constexpr const char* kStatusKey = "notificationAuthorizationStatus";
constexpr const char* kSwitchedOffKey = "notificationsSwitchedOff";
constexpr std::int64_t kDay = 86400;
// About ten years, long enough to meet a 29 February; it also ends the search for dates that never
// come, such as a year gone by.
constexpr int kSearchDays = 3660;

struct Civil {
  int year, month, day, weekday;
};

// Days since 1970-01-01 to the Gregorian date (H. Hinnant's algorithm).
Civil civilFromDays(std::int64_t z) {
  // Kept unshifted for the weekday below.
  const std::int64_t days = z;
  // Moves the origin to 1 March of year 0, so that a leap day falls at the end of its counted
  // year. Day 0 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1,
  // month 1 and year 369 + 1600 + 1 = 1970.
  z += 719468;
  // Division truncates toward zero; the subtraction makes it round down for negative values.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const auto y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  // Sunday is 1. Day 0 gives 11 % 7 + 1 = 5, Thursday. Adding 11 keeps the sum positive for days
  // before 1970: day -1 gives 10 % 7 + 1 = 4, Wednesday.
  const int weekday = static_cast<int>(((days % 7) + 11) % 7) + 1;  // 1970-01-01 was a Thursday
  return {y, static_cast<int>(m), static_cast<int>(d), weekday};
}

// A field that was not given fits every value.
bool fits(const std::optional<int>& wanted, int value) { return !wanted || *wanted == value; }

// Candidate values of one time field: the wanted one, or every one when it may be anything, or
// 0 when it lies below the lowest field given.
std::vector<int> candidates(const std::optional<int>& wanted, bool belowLowestGiven, int count) {
  // Passed on unchecked; nextTriggerDate() tests the range.
  if (wanted) return {*wanted};
  if (belowLowestGiven) return {0};
  std::vector<int> all(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) all[static_cast<size_t>(i)] = i;
  return all;
}

const char* statusName(AuthorizationStatus s) {
  switch (s) {
    case AuthorizationStatus::notDetermined:
      return "notDetermined";
    case AuthorizationStatus::denied:
      return "denied";
    case AuthorizationStatus::authorized:
      return "authorized";
    case AuthorizationStatus::provisional:
      return "provisional";
    case AuthorizationStatus::ephemeral:
      return "ephemeral";
  }
  // For a value outside the enum, the refusing side.
  return "denied";
}

// What fire() asks before it delivers. Both denied and notDetermined mean no.
bool allowed(AuthorizationStatus s) {
  return s == AuthorizationStatus::authorized || s == AuthorizationStatus::provisional ||
         s == AuthorizationStatus::ephemeral;
}

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok.services", "notifications");
  return l;
}

std::filesystem::path storedFile() {
  return fnd::Container::applicationSupport() / "Notifications" / "pending.json";
}

// The components by their names in the kept file; const for reading them out.
template <class Components>
auto componentFields(Components& c) {
  using Field = decltype(&c.year);
  return std::array<std::pair<const char*, Field>, 7>{{{"year", &c.year},
                                                       {"month", &c.month},
                                                       {"day", &c.day},
                                                       {"hour", &c.hour},
                                                       {"minute", &c.minute},
                                                       {"second", &c.second},
                                                       {"weekday", &c.weekday}}};
}

// Only the fields that were given get a key, so a trigger for hour 9 is stored as {"hour": 9}.
// decodeComponents() leaves the others empty, which the search reads as open fields.
fnd::Json encodeComponents(const DateComponents& c) {
  fnd::Json j = fnd::Json::object();
  for (const auto& [name, value] : componentFields(c))
    if (*value) j[name] = **value;
  return j;
}

DateComponents decodeComponents(const fnd::Json& j) {
  DateComponents c;
  for (const auto& [name, value] : componentFields(c))
    if (j.contains(name)) *value = j.at(name).get<int>();
  return c;
}

// The computed fire date is stored beside the trigger, so a restart goes on from the planned time
// and does not count an interval anew.
fnd::Json encodeRequest(const NotificationRequest& r, fnd::Date fireDate, bool refused) {
  fnd::Json j = {{"identifier", r.identifier},     {"title", r.content.title},
                 {"body", r.content.body},         {"defaultSound", r.content.defaultSound},
                 {"userInfo", r.content.userInfo}, {"fireDate", fireDate.timeIntervalSince1970()}};
  // Written just when true; loadLocked() takes a missing key as false.
  if (refused) j["refused"] = true;
  if (const auto* interval = std::get_if<TimeIntervalTrigger>(&r.trigger)) {
    j["trigger"] = {{"interval", interval->timeInterval}, {"repeats", interval->repeats}};
  } else if (const auto* calendar = std::get_if<CalendarTrigger>(&r.trigger)) {
    j["trigger"] = {{"calendar", encodeComponents(calendar->dateMatching)},
                    {"repeats", calendar->repeats}};
    // The device's zone stays the device's; any other is a fixed offset.
    if (!(calendar->timeZone == fnd::TimeZone::current()))
      j["trigger"]["zoneOffset"] = calendar->timeZone.secondsFromGMT(fireDate);
  }
  return j;
}

// Throws on a malformed entry.
std::pair<NotificationRequest, fnd::Date> decodeRequest(const fnd::Json& j) {
  NotificationRequest r;
  r.identifier = j.at("identifier").get<std::string>();
  r.content.title = j.at("title").get<std::string>();
  r.content.body = j.at("body").get<std::string>();
  r.content.defaultSound = j.at("defaultSound").get<bool>();
  r.content.userInfo = j.at("userInfo").get<std::map<std::string, std::string>>();
  // A request without a trigger was stored without this key, and its trigger keeps its default.
  if (j.contains("trigger")) {
    const auto& t = j.at("trigger");
    const bool repeats = t.at("repeats").get<bool>();
    if (t.contains("interval")) {
      r.trigger = TimeIntervalTrigger{t.at("interval").get<double>(), repeats};
    } else {
      CalendarTrigger calendar{decodeComponents(t.at("calendar")), repeats};
      if (t.contains("zoneOffset"))
        calendar.timeZone = fnd::TimeZone::secondsFromGMT(t.at("zoneOffset").get<int>());
      r.trigger = calendar;
    }
  }
  // Requests are keyed by identifier, so an empty one is treated as malformed. loadLocked()
  // catches the exception and skips this entry alone.
  if (r.identifier.empty()) throw std::invalid_argument("no identifier");
  return {std::move(r), fnd::Date::fromTimeIntervalSince1970(j.at("fireDate").get<double>())};
}

}  // namespace

// Walks through the local calendar days from the day of `after`, and on each fitting day tries the
// candidate times in ascending order until one lies later than `after`. Gives nothing when no such
// moment exists in the searched span.
std::optional<fnd::Date> CalendarTrigger::nextTriggerDate(fnd::Date after) const {
  const auto& c = dateMatching;
  const double afterUnix = after.timeIntervalSince1970();
  const auto offsetAt = [&](double unix) {
    return timeZone.secondsFromGMT(fnd::Date::fromTimeIntervalSince1970(unix));
  };
  const auto localStart = static_cast<std::int64_t>(std::floor(afterUnix)) + offsetAt(afterUnix);
  // Rounds down for times before 1970 too: -1 gives -86400 / 86400 = -1, the day before day 0,
  // where plain division would give 0.
  const std::int64_t firstDay = (localStart >= 0 ? localStart : localStart - kDay + 1) / kDay;
  const bool dateGiven = c.year || c.month || c.day || c.weekday;
  // Hour 9 alone gives {9}, {0}, {0}: 09:00:00 every day. Minute 30 alone gives all 24 hours, {30}
  // and {0}: half past every hour. A weekday alone gives midnight.
  const auto hours = candidates(c.hour, dateGiven, 24);
  const auto minutes = candidates(c.minute, dateGiven || c.hour, 60);
  const auto seconds = candidates(c.second, dateGiven || c.hour || c.minute, 60);
  for (std::int64_t day = firstDay; day < firstDay + kSearchDays; ++day) {
    const Civil civil = civilFromDays(day);
    if (!fits(c.year, civil.year) || !fits(c.month, civil.month) || !fits(c.day, civil.day) ||
        !fits(c.weekday, civil.weekday))
      continue;
    for (int h : hours)
      for (int m : minutes)
        for (int s : seconds) {
          // Has to come before the arithmetic, where hour 24 would quietly slide into the next
          // day. Months and days need no such test, as impossible ones never fit a calendar day.
          if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
          const std::int64_t local = day * kDay + h * 3600 + m * 60 + s;
          // Local to UTC: the zone's offset near that moment, checked once more at the result.
          std::int64_t utc = local - offsetAt(static_cast<double>(local));
          utc = local - offsetAt(static_cast<double>(utc));
          // Strictly later: a trigger due exactly at `after` gives its following time, which
          // fire() relies on to move forward.
          if (static_cast<double>(utc) > afterUnix)
            return fnd::Date::fromTimeIntervalSince1970(static_cast<double>(utc));
        }
  }
  return std::nullopt;
}

std::shared_ptr<UserNotificationCenter> UserNotificationCenter::current() {
  // Owned by a shared_ptr because timers and waiting taps capture weak_from_this(), which would be
  // empty for a plain static object.
  static const auto center = std::make_shared<UserNotificationCenter>();
  return center;
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  std::vector<std::pair<Notification, std::function<void()>>> taps;
  std::shared_ptr<UserNotificationCenterDelegate> now;
  {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    now = delegate_.lock();
    // Swapped out under the lock, so each waiting tap is handed over once. Without a live delegate
    // the taps stay for a later call.
    if (now) taps.swap(waitingTaps_);
  }
  // The taps that waited reach the delegate once it is in place, on the main queue.
  for (auto& tap : taps)
    fnd::DispatchQueue::main()->async(
        [self = weak_from_this(), weak = std::weak_ptr(now), notification = std::move(tap.first),
         completion = std::move(tap.second)] {
          const auto center = self.lock();
          const auto delegate = weak.lock();
          // If the centre or the delegate has gone by the time the block runs, the completion is
          // still called, so whoever tapped is not left waiting.
          if (center && delegate)
            delegate->didReceive(*center, notification, completion);
          else
            completion();
        });
}

AuthorizationStatus UserNotificationCenter::status() const {
  const auto stored = fnd::UserDefaults::standard()->string(kStatusKey);
  if (!stored) return AuthorizationStatus::notDetermined;
  for (auto s : {AuthorizationStatus::denied, AuthorizationStatus::authorized,
                 AuthorizationStatus::provisional, AuthorizationStatus::ephemeral})
    if (*stored == statusName(s)) return s;
  // Unknown stored text counts as denied.
  return AuthorizationStatus::denied;
}

void UserNotificationCenter::requestAuthorization(
    unsigned options, std::function<void(bool, const std::optional<fnd::Error>&)> completion) {
  auto current = status();
  // Settled once, with one exception: a provisional grant can still turn into a full answer when
  // the new request does not ask for provisional. Any other stored status is reported back
  // unchanged.
  if (current == AuthorizationStatus::notDetermined ||
      (current == AuthorizationStatus::provisional &&
       !(options & AuthorizationOption::provisional))) {
    if (options & AuthorizationOption::provisional) {
      current = AuthorizationStatus::provisional;  // granted quietly, as the system does
    } else {
      const auto answer =
          fnd::UserDefaults::standard()->string(kAnswerSetting).value_or("authorized");
      current = answer == "denied"      ? AuthorizationStatus::denied
                : answer == "ephemeral" ? AuthorizationStatus::ephemeral
                                        : AuthorizationStatus::authorized;
    }
    fnd::UserDefaults::standard()->set(kStatusKey, statusName(current));
  }
  const bool granted = allowed(current);
  // A denial is reported as false without an error.
  if (completion)
    fnd::DispatchQueue::main()->async([completion, granted] { completion(granted, std::nullopt); });
}

void UserNotificationCenter::getNotificationSettings(
    std::function<void(const NotificationSettings&)> completion) {
  const NotificationSettings settings{status()};
  fnd::DispatchQueue::main()->async([completion, settings] { completion(settings); });
}

// Validates the request and finds its fire date first, so a refused one leaves pending_ and the
// file untouched. A request with a known identifier replaces the old one.
void UserNotificationCenter::add(NotificationRequest request,
                                 std::function<void(const std::optional<fnd::Error>&)> completion) {
  const fnd::Date now(fnd::Clock::wallSeconds());
  std::optional<fnd::Date> fireDate;
  std::string refusal;
  if (request.identifier.empty()) {
    refusal = "notification request without an identifier";
  } else if (const auto* interval = std::get_if<TimeIntervalTrigger>(&request.trigger)) {
    // Written as a negation so that NaN is refused as well.
    if (!(interval->timeInterval > 0))
      refusal = "time interval must be greater than 0";
    else if (interval->repeats && interval->timeInterval < 60)
      refusal = "time interval must be at least 60 if repeating";
    else
      fireDate = now + interval->timeInterval;
  } else if (const auto* calendar = std::get_if<CalendarTrigger>(&request.trigger)) {
    fireDate = calendar->nextTriggerDate(now);
    if (!fireDate) refusal = "calendar trigger never fires";
  } else {
    // No trigger means due at once; it still passes through pending_ and a timer like the rest.
    fireDate = now;
  }
  if (refusal.empty() && isSwitchedOff()) refusal = "notifications are switched off";
  std::optional<fnd::Error> error;
  std::vector<Pending> loaded;
  if (!refusal.empty()) {
    error.emplace(refusal + " (\"" + request.identifier + "\")");
  } else {
    std::uint64_t generation;
    // Copied because the request is moved into the map before the identifier is needed for
    // scheduling.
    const std::string id = request.identifier;
    {
      std::lock_guard lock(mutex_);
      // Must come before the save, which writes just what pending_ holds and would otherwise wipe
      // kept requests that had not been read.
      loaded = loadLocked();
      // A new number for each addition. If the identifier was in use, the older timer carries a
      // lower number and fire() ignores it.
      generation = nextGeneration_++;
      pending_[id] = {std::move(request), *fireDate, generation};
      saveLocked();
    }
    // May include the old form of the request just replaced; its generation no longer matches, so
    // that timer has no effect.
    scheduleAll(loaded);
    schedule(id, generation, *fireDate);
  }
  if (completion) fnd::DispatchQueue::main()->async([completion, error] { completion(error); });
}

void UserNotificationCenter::schedule(const std::string& identifier, std::uint64_t generation,
                                      fnd::Date fireDate) {
  // A fire date in the past gives 0, so an overdue request fires as soon as the main queue gets to
  // it.
  const double delay =
      std::max(0.0, fireDate.timeIntervalSinceReferenceDate() - fnd::Clock::wallSeconds());
  // Holds the centre weakly and names the request by identifier and generation, so a timer keeps
  // neither alive and needs no cancelling.
  fnd::DispatchQueue::main()->asyncAfter(delay, [weak = weak_from_this(), identifier, generation] {
    if (auto self = weak.lock()) self->fire(identifier, generation);
  });
}

// Runs when a timer ends. Under one lock it records the delivery and moves or erases the request;
// scheduling and presenting follow after the lock is released.
void UserNotificationCenter::fire(const std::string& identifier, std::uint64_t generation) {
  std::optional<Notification> delivered;
  std::shared_ptr<UserNotificationCenterDelegate> delegate;
  std::optional<std::pair<std::uint64_t, fnd::Date>> again;
  {
    std::lock_guard lock(mutex_);
    const auto it = pending_.find(identifier);
    if (it == pending_.end() || it->second.generation != generation) return;  // removed or replaced
    Pending& p = it->second;
    // Without permission nothing is delivered, yet the request is still moved on or erased below,
    // so a one-time request lapses.
    if (allowed(status())) {
      delivered = Notification{p.request, p.fireDate};
      // respond() later looks up tapped notifications in this list.
      delivered_.push_back(*delivered);
      delegate = delegate_.lock();
      // Remembers that this is the second try, so that keepRefused() drops the request if it is
      // refused again.
      if (p.refusedBefore) retried_.insert(identifier);
    }
    // A repeating request that was due while the app was closed fires once, then at its next
    // time after now.
    const fnd::Date now(fnd::Clock::wallSeconds());
    std::optional<fnd::Date> next;
    if (const auto* interval = std::get_if<TimeIntervalTrigger>(&p.request.trigger);
        interval && interval->repeats) {
      const double late = std::max(0.0, now - p.fireDate);
      // Counts whole intervals from the planned time, so lateness does not shift the rhythm. Due
      // at 1000 with interval 60 and now 1150: late is 150, floor(2.5) + 1 = 3, and the next time
      // is 1180.
      next = p.fireDate + interval->timeInterval * (std::floor(late / interval->timeInterval) + 1);
    }
    if (const auto* calendar = std::get_if<CalendarTrigger>(&p.request.trigger);
        calendar && calendar->repeats)
      next = calendar->nextTriggerDate(std::max(now, p.fireDate));
    if (next) {
      p.fireDate = *next;
      // The generation stays the same, since this is still the same request; replacing it through
      // add() makes a new one.
      again.emplace(p.generation, *next);
    } else {
      pending_.erase(it);
    }
    // Saved before the notification is shown, so the file is already up to date when the delegate
    // runs.
    saveLocked();
  }
  if (again) schedule(identifier, again->first, again->second);
  if (delivered) present(*delivered, std::move(delegate));
}

void UserNotificationCenter::present(const Notification& notification,
                                     std::shared_ptr<UserNotificationCenterDelegate> delegate) {
  std::function<void(const Notification&)> presenter;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock and called without it, so a slow presenter does not hold up other
    // threads.
    presenter = presenter_;
  }
  if (!delegate) {
    if (presenter) presenter(notification);
    return;
  }
  // With a delegate, the banner is shown just if the delegate calls back with presentBanner. The
  // handler holds copies, so the call may come after this method has returned.
  delegate->willPresent(*this, notification, [presenter, notification](unsigned options) {
    if (presenter && (options & PresentationOption::presentBanner)) presenter(notification);
  });
}

void UserNotificationCenter::setPresenter(std::function<void(const Notification&)> presenter) {
  std::lock_guard lock(mutex_);
  presenter_ = std::move(presenter);
}

void UserNotificationCenter::restorePending() {
  std::vector<Pending> loaded;
  {
    std::lock_guard lock(mutex_);
    // Makes loadLocked() read the file again. Requests already in memory are skipped there, so
    // they do not get a second timer.
    loaded_ = false;  // what is kept may have changed since it was read
    loaded = loadLocked();
  }
  scheduleAll(loaded);
}

// The caller must hold mutex_. Returns the entries this call has read, which the caller passes to
// scheduleAll() after unlocking; once loaded, it returns nothing.
std::vector<UserNotificationCenter::Pending> UserNotificationCenter::loadLocked() {
  if (loaded_) return {};
  // Set before reading, so a missing or broken file is not tried again at every call.
  loaded_ = true;
  const auto file = storedFile();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::vector<Pending> loaded;
  try {
    const auto stored = fnd::parseJSON(fnd::readString(file));
    for (const auto& entry : stored.at("pending")) {
      // The inner try limits the damage of one bad entry to that entry; the outer one handles a
      // file that cannot be parsed at all.
      try {
        auto [request, fireDate] = decodeRequest(entry);
        // The version in memory is newer than the one in the file and wins.
        if (pending_.count(request.identifier)) continue;  // added in this run before
        const std::string id = request.identifier;
        Pending p{std::move(request), fireDate, nextGeneration_++, entry.value("refused", false)};
        loaded.push_back(p);
        pending_.emplace(id, std::move(p));
      } catch (const std::exception& e) {
        logger().error(std::string("a kept notification request is unreadable, skipped: ") +
                       e.what());
      }
    }
  } catch (const std::exception& e) {
    // Kept aside, so a later look can still find what it held.
    auto aside = file;
    aside += ".unreadable";
    std::filesystem::rename(file, aside, ec);
    logger().error("the kept notification requests are unreadable (" + std::string(e.what()) +
                   "); moved to " + aside.string());
  }
  return loaded;
}

// The caller must hold mutex_ and have loaded the file before. A failure is logged and not
// reported to the caller: the requests remain in memory and their timers still run.
void UserNotificationCenter::saveLocked() const {
  fnd::Json all = fnd::Json::array();
  for (const auto& [id, p] : pending_)
    all.push_back(encodeRequest(p.request, p.fireDate, p.refusedBefore));
  try {
    const auto file = storedFile();
    std::filesystem::create_directories(file.parent_path());
    fnd::writeAtomically(file, fnd::Json{{"pending", all}}.dump(2));
  } catch (const std::exception& e) {
    logger().error(std::string("cannot keep the pending notification requests: ") + e.what());
  }
}

void UserNotificationCenter::scheduleAll(const std::vector<Pending>& loaded) {
  for (const auto& p : loaded) schedule(p.request.identifier, p.generation, p.fireDate);
}

void UserNotificationCenter::getPendingNotificationRequests(
    std::function<void(const std::vector<NotificationRequest>&)> completion) {
  // The list is copied under the lock, so the completion gets the state at the time of this call,
  // not that of its later run on the main queue.
  std::vector<NotificationRequest> out;
  std::vector<Pending> loaded;
  {
    std::lock_guard lock(mutex_);
    loaded = loadLocked();
    for (const auto& [id, p] : pending_) out.push_back(p.request);
  }
  scheduleAll(loaded);
  fnd::DispatchQueue::main()->async([completion, out] { completion(out); });
}

void UserNotificationCenter::removePendingNotificationRequests(
    const std::vector<std::string>& identifiers) {
  std::vector<Pending> loaded;
  {
    std::lock_guard lock(mutex_);
    // Loaded first so that requests kept from an earlier run can be removed by identifier too, and
    // the others survive the save.
    loaded = loadLocked();
    for (const auto& id : identifiers) pending_.erase(id);
    saveLocked();
  }
  // What is left is scheduled; what was removed finds itself gone when its time comes.
  scheduleAll(loaded);
}

void UserNotificationCenter::removeAllPendingNotificationRequests() {
  std::lock_guard lock(mutex_);
  // The result is dropped, as everything is cleared next. Loading still matters: it marks the file
  // as read, so a later call does not bring old requests back.
  loadLocked();
  pending_.clear();
  saveLocked();
}

// Turning on grants permission directly, without consulting the answer setting, and does not bring
// removed requests back. Turning off stores both the switch and the denied status, then clears
// what is pending.
void UserNotificationCenter::setSwitchedOn(bool on) {
  const auto defaults = fnd::UserDefaults::standard();
  if (on) {
    defaults->removeObject(kSwitchedOffKey);
    defaults->set(kStatusKey, statusName(AuthorizationStatus::authorized));
    return;
  }
  defaults->set(kSwitchedOffKey, true);
  defaults->set(kStatusKey, statusName(AuthorizationStatus::denied));
  removeAllPendingNotificationRequests();
  logger().info("notifications switched off: every pending request removed");
}

// Called with a notification that could not be shown. A request gets one more try at the next
// start unless it was already a retry or is still pending for a later time.
void UserNotificationCenter::keepRefused(const Notification& notification) {
  const std::string& id = notification.request.identifier;
  std::vector<Pending> loaded;
  {
    std::lock_guard lock(mutex_);
    loaded = loadLocked();
    // erase() returns 1 if fire() noted this identifier as a retry, so the test and the clean-up
    // are one step.
    if (retried_.erase(id)) {
      logger().error("the desktop refused the notification \"" + id + "\" again: dropped");
    } else if (pending_.count(id)) {
      logger().notice("the desktop refused the notification \"" + id +
                      "\"; its request comes again at its next time");
    } else {
      // Put back with its old date and the refused mark but without a timer, so nothing happens in
      // this run. After a restart the date has passed, the delay is 0 and it fires at once.
      pending_[id] = {notification.request, notification.date, nextGeneration_++, true};
      saveLocked();
      logger().notice("the desktop refused the notification \"" + id +
                      "\": kept for the next start");
    }
  }
  scheduleAll(loaded);
}

bool UserNotificationCenter::isSwitchedOff() const {
  return fnd::UserDefaults::standard()->boolean(kSwitchedOffKey);
}

std::vector<Notification> UserNotificationCenter::deliveredNotifications() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

// Passes a tap to the delegate, or parks it in waitingTaps_ until setDelegate() brings one. An
// identifier that was never delivered just runs the completion.
void UserNotificationCenter::respond(const std::string& identifier,
                                     std::function<void()> completion) {
  std::optional<Notification> tapped;
  std::shared_ptr<UserNotificationCenterDelegate> delegate;
  // Replaced by an empty function, so that it can be stored and called below without a check.
  if (!completion) completion = [] {};
  {
    std::lock_guard lock(mutex_);
    // No break on a match: a repeating request may have been delivered several times, and the
    // latest delivery is the one taken.
    for (const auto& n : delivered_)
      if (n.request.identifier == identifier) tapped = n;
    delegate = delegate_.lock();
    if (tapped && !delegate) {
      waitingTaps_.emplace_back(*tapped, std::move(completion));
      return;
    }
  }
  if (tapped && delegate)
    delegate->didReceive(*this, *tapped, std::move(completion));
  else
    completion();
}

}  // namespace svc
