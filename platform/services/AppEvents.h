#pragma once

#include <map>
#include <mutex>
#include <string>

namespace svc {

// The app-events client: custom events and the launch and URL hand-offs, written to
// "app-events.jsonl". Automatic logging and the advertiser id are switched on by the app, but
// take effect only once tracking is authorised (TrackingAuthorization).
class AppEvents {
 public:
  static AppEvents& shared();

  void setApplicationID(std::string id);
  void setAutoLogAppEventsEnabled(bool enabled);
  void setAdvertiserIDCollectionEnabled(bool enabled);

  void logEvent(const std::string& name);
  // The application's launch hand-off; with automatic logging in effect, logs "app_launch".
  void applicationDidFinishLaunching(const std::map<std::string, std::string>& options);
  // An opened URL handed over by the app, logged; false, as the client takes none of the app's.
  bool applicationOpenURL(const std::string& url);

 private:
  AppEvents() = default;
  void write(const std::string& kind, const std::string& name, const std::string& detail);

  std::mutex mutex_;
  std::string applicationID_;
  bool autoLog_ = false;
  bool advertiserID_ = false;
};

}  // namespace svc
