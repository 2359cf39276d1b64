#pragma once

#include <optional>
#include <string>

#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/UserNotificationCenter.h"

namespace mirvok {

// Authorised, provisional and ephemeral permissions count as allowed.
bool notificationsAllowed(svc::AuthorizationStatus status);

// What flipping the notifications switch to a new value does, given the permission.
enum class NotificationSwitchEffect {
  switchOn,           // allowed, turned on
  switchOff,          // not decided and turned off
  askToTurnOff,       // allowed and turned off: only the system settings can do it
  askToTurnOn,        // refused: only the system settings can undo it
  requestPermission,  // not decided and turned on
};
NotificationSwitchEffect notificationSwitchEffect(svc::AuthorizationStatus status, bool newValue);

// The notifications switch of the settings sheet: mirrors the permission, asks for it the first
// time, and explains with an alert what only the system settings can change; on the desktop,
// which has no such settings, the switch turns them off and on itself.
class NotificationsModel : public sui::ObservableObject {
 public:
  enum class PendingAlert { none, turnOff, turnOn };
  static constexpr const char* kTurnOffTitle = "Turn off notifications?";
  static constexpr const char* kTurnOffMessage =
      "To fully turn off Mirvok notifications, you have to change it in Settings.";
  static constexpr const char* kTurnOnTitle = "Turn on notifications?";
  static constexpr const char* kTurnOnMessage =
      "Turn on notifications in Settings to get notifications from Mirvok.";
  static constexpr const char* kNotificationSettingsURL = "app-settings:notifications";

  NotificationsModel();

  sui::Published<bool> isOn{this, false};
  sui::Published<bool> showAlert{this, false};
  sui::Published<std::optional<std::string>> alertTitle{this, std::nullopt};
  sui::Published<std::optional<std::string>> alertMessage{this, std::nullopt};
  PendingAlert pendingAlert = PendingAlert::none;

  void refresh();
  void requestChange(bool newValue);
  void openNotificationSettings();
  void cancelAlert();

 private:
  void decide(const svc::NotificationSettings& settings, bool newValue,
              const std::shared_ptr<svc::UserNotificationCenter>& center);
  void requestPermission(const std::shared_ptr<svc::UserNotificationCenter>& center);
  void finishPermissionRequest(bool granted,
                               const std::shared_ptr<svc::UserNotificationCenter>& center);
  void raiseAlert(PendingAlert alert, const char* title, const char* message);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  fnd::ObserverToken activeObserver_;
};

}  // namespace mirvok
