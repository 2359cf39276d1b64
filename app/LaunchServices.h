#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/docdb/Auth.h"
#include "platform/services/Messaging.h"
#include "platform/services/UserNotificationCenter.h"

namespace mirvok {

// The outside services that launch starts, one call per step, so a test can record the order.
class LaunchServices {
 public:
  virtual ~LaunchServices() = default;
  // Starts the render warm-up on a utility queue and returns at once.
  virtual void warmUpRenderer() = 0;
  // Waits until work started in the background has ended, before the process exits.
  virtual void waitForBackgroundWork() = 0;
  virtual void startBackend() = 0;
  virtual void setNotificationDelegate(std::weak_ptr<svc::UserNotificationCenterDelegate> d) = 0;
  virtual void removeLegacyReminders() = 0;
  virtual void setMessagingDelegate(std::weak_ptr<svc::MessagingDelegate> d) = 0;
  virtual void registerForRemoteNotifications() = 0;
  // Automatic logging and the advertiser id stay off until tracking is authorised.
  virtual void configureAppEvents(const std::string& applicationID) = 0;
  virtual void signInAnonymously(svc::Auth::SignInCompletion completion) = 0;
  virtual void forwardLaunch(const std::map<std::string, std::string>& options) = 0;
  // The one-time clean-ups of the record stores, run on the main queue after launch.
  virtual void runStoreCleanUps() = 0;
};

// The real services: the platform clients and the record stores.
std::shared_ptr<LaunchServices> makeSystemLaunchServices();

}  // namespace mirvok
