/*
 * Builds one JSON record per event in write(), which adds the application id and, when permitted,
 * an advertiser id. Launches are logged only with automatic logging on and tracking authorised;
 * custom events and opened URLs are logged regardless. One mutex guards the settings.
 */
#include "platform/services/AppEvents.h"

#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/EventLog.h"
#include "platform/services/TrackingAuthorization.h"

namespace svc {
namespace {

constexpr const char* kAdvertiserIDKey = "appEventsAdvertiserID";

bool trackingAuthorized() {
  return TrackingAuthorization::status() == TrackingAuthorization::Status::authorized;
}

// The device's advertiser id: made once, kept in the settings.
std::string advertiserID() {
  // write() calls this with the mutex held, so two threads cannot both find no id and store
  // different ones.
  auto defaults = fnd::UserDefaults::standard();
  if (auto id = defaults->string(kAdvertiserIDKey)) return *id;
  const std::string id = fnd::UUID().uuidString();
  defaults->set(kAdvertiserIDKey, id);
  return id;
}

}  // namespace

AppEvents& AppEvents::shared() {
  static AppEvents events;
  return events;
}

void AppEvents::setApplicationID(std::string id) {
  std::lock_guard lock(mutex_);
  applicationID_ = std::move(id);
}

void AppEvents::setAutoLogAppEventsEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  autoLog_ = enabled;
}

void AppEvents::setAdvertiserIDCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  advertiserID_ = enabled;
}

void AppEvents::logEvent(const std::string& name) { write("event", name, ""); }

void AppEvents::applicationDidFinishLaunching(const std::map<std::string, std::string>& options) {
  bool autoLog;
  {
    // The flag is copied and the lock released first, because write() takes the same non-recursive
    // mutex and would deadlock.
    std::lock_guard lock(mutex_);
    autoLog = autoLog_;
  }
  if (autoLog && trackingAuthorized())
    write("launch", "app_launch", std::to_string(options.size()) + " launch options");
}

bool AppEvents::applicationOpenURL(const std::string& url) {
  write("open", "open_url", url);
  return false;
}

void AppEvents::write(const std::string& kind, const std::string& name, const std::string& detail) {
  fnd::Json record{{"kind", kind}, {"name", name}};
  {
    std::lock_guard lock(mutex_);
    record["applicationID"] = applicationID_;
    // Authorisation is asked for each record, so withdrawing it drops the id from the next one on.
    if (advertiserID_ && trackingAuthorized()) record["advertiserID"] = advertiserID();
  }
  if (!detail.empty()) record["detail"] = detail;
  static const EventLog log("app-events");
  log.append(std::move(record));
}

}  // namespace svc
