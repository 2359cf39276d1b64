/*
 * Keeps the notification switch in step with the system's permission. A requested change first
 * reads the current status, then goes to the main queue, where the status and the wanted value
 * together pick an effect: set the switch, raise an alert or ask for permission. Callbacks capture
 * this as a raw pointer along with a weak pointer to alive_, and must test that pointer before
 * touching the model, since it may be destroyed while an answer is on its way.
 */
#include "settings/NotificationsModel.h"

#include "Model/AppConfiguration.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "reminders/RetentionNotifications.h"

namespace mirvok {

bool notificationsAllowed(svc::AuthorizationStatus status) {
  return status == svc::AuthorizationStatus::authorized ||
         status == svc::AuthorizationStatus::provisional ||
         status == svc::AuthorizationStatus::ephemeral;
}

// Once denied, both values lead to askToTurnOn, because the app can't show the system's prompt
// again. With permission in place, false asks first while true takes effect at once. An undecided
// status with false simply stays off.
NotificationSwitchEffect notificationSwitchEffect(svc::AuthorizationStatus status, bool newValue) {
  if (notificationsAllowed(status))
    return newValue ? NotificationSwitchEffect::switchOn : NotificationSwitchEffect::askToTurnOff;
  if (status == svc::AuthorizationStatus::denied) return NotificationSwitchEffect::askToTurnOn;
  if (status == svc::AuthorizationStatus::notDetermined && newValue)
    return NotificationSwitchEffect::requestPermission;
  return NotificationSwitchEffect::switchOff;
}

// Permission can change in the system settings while the app is in the background, so the switch
// is read again each time the app becomes active.
NotificationsModel::NotificationsModel() {
  std::weak_ptr<bool> alive = alive_;
  activeObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidBecomeActiveNotification, nullptr, nullptr,
      [this, alive](const fnd::Notification&) {
        if (alive.lock()) refresh();
      });
}

void NotificationsModel::refresh() {
  std::weak_ptr<bool> alive = alive_;
  svc::UserNotificationCenter::current()->getNotificationSettings(
      [this, alive](const svc::NotificationSettings& settings) {
        const bool allowed = notificationsAllowed(settings.authorizationStatus);
        // The answer may arrive on another queue, so isOn is set on the main one, and alive is
        // tested there, just before use.
        fnd::DispatchQueue::main()->async([this, alive, allowed] {
          if (alive.lock()) isOn = allowed;
        });
      });
}

void NotificationsModel::requestChange(bool newValue) {
  std::weak_ptr<bool> alive = alive_;
  auto center = svc::UserNotificationCenter::current();
  // The settings come by reference, so the inner block takes a copy that outlives this callback.
  // It also carries center, so decide acts on the same centre that gave the status.
  center->getNotificationSettings([this, alive, newValue, center](const svc::NotificationSettings& s) {
    fnd::DispatchQueue::main()->async([this, alive, newValue, center, s] {
      if (alive.lock()) decide(s, newValue, center);
    });
  });
}

void NotificationsModel::decide(const svc::NotificationSettings& settings, bool newValue,
                                const std::shared_ptr<svc::UserNotificationCenter>& center) {
  switch (notificationSwitchEffect(settings.authorizationStatus, newValue)) {
    case NotificationSwitchEffect::switchOn:
      isOn = true;
      break;
    case NotificationSwitchEffect::switchOff:
      isOn = false;
      break;
    case NotificationSwitchEffect::askToTurnOff:
      if (ui::Application::shared().usesDesktopOpener) {
        // No system settings on the desktop: the switch itself turns them off.
        center->setSwitchedOn(false);
        isOn = false;
      } else {
        // isOn is left alone here, as the permission itself hasn't changed yet.
        raiseAlert(PendingAlert::turnOff, kTurnOffTitle, kTurnOffMessage);
      }
      break;
    case NotificationSwitchEffect::askToTurnOn:
      if (ui::Application::shared().usesDesktopOpener) {
        center->setSwitchedOn(true);
        scheduleRemindersAfterPermission(center);
        isOn = true;
      } else {
        raiseAlert(PendingAlert::turnOn, kTurnOnTitle, kTurnOnMessage);
      }
      break;
    case NotificationSwitchEffect::requestPermission:
      requestPermission(center);
      break;
  }
}

// showAlert is set last, so whatever reacts to it finds the title, the message and the kind
// already in place.
void NotificationsModel::raiseAlert(PendingAlert alert, const char* title, const char* message) {
  alertTitle = std::string(title);
  alertMessage = std::string(message);
  pendingAlert = alert;
  showAlert = true;
}

void NotificationsModel::requestPermission(
    const std::shared_ptr<svc::UserNotificationCenter>& center) {
  std::weak_ptr<bool> alive = alive_;
  center->requestAuthorization(
      svc::AuthorizationOption::alert | svc::AuthorizationOption::sound |
          svc::AuthorizationOption::badge,
      [this, alive, center](bool granted, const std::optional<fnd::Error>&) {
        fnd::DispatchQueue::main()->async([this, alive, center, granted] {
          if (alive.lock()) finishPermissionRequest(granted, center);
        });
      });
}

// The banner is hidden and the request recorded whatever the answer; only the reminders depend on
// granted. There may be no home screen, so each use of it is guarded.
void NotificationsModel::finishPermissionRequest(
    bool granted, const std::shared_ptr<svc::UserNotificationCenter>& center) {
  const auto home = HomeVC::current();
  if (home && home->notisBannerView) home->notisBannerView->setHidden(true);
  fnd::UserDefaults::standard()->set("notisRequested", true);
  if (home) {
    home->gridTopConstraint = 0;
    // Marks the layout as stale first, as layoutIfNeeded does nothing without pending layout; the
    // new top constraint then applies at once.
    home->view()->setNeedsLayout();
    home->view()->layoutIfNeeded();
  }
  if (granted) scheduleRemindersAfterPermission(center);
  isOn = granted;
}

// Leaves isOn as it is: when the user comes back, the app becomes active and the observer reads
// the new status.
void NotificationsModel::openNotificationSettings() {
  if (fnd::URL::fromString(kNotificationSettingsURL))
    ui::Application::shared().open(kNotificationSettingsURL);
  pendingAlert = PendingAlert::none;
  showAlert = false;
}

// Refreshes because the switch may already show the value the user tried to set; the real status
// puts it back.
void NotificationsModel::cancelAlert() {
  pendingAlert = PendingAlert::none;
  showAlert = false;
  refresh();
}

}  // namespace mirvok
