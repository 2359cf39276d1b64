#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/UserNotificationCenter.h"

namespace svc {

// Shows notifications on the desktop through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus) and hears the clicks on them. The bus is
// served on a thread of its own; show() only queues.
class DesktopNotifications {
 public:
  // Called on the main queue with the identifier of the request whose notification was clicked.
  using ClickHandler = std::function<void(const std::string& identifier)>;
  // Called on the main queue with a notification the desktop did not take (no notification
  // service, or the bus gone).
  using RefusalHandler = std::function<void(const Notification& notification)>;

  // The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user's bus socket in
  // XDG_RUNTIME_DIR when there is one; none otherwise.
  static std::optional<std::string> sessionBusAddress();
  // How the desktop names the app: its desktop entry ("mirvok" for mirvok.desktop) and the
  // icon shown beside its notifications (a file path or an icon name); either may be empty.
  struct AppIdentity {
    std::string desktopEntry;
    std::string icon;
  };
  // Connects to the bus at `address`; null, with a log line, when it cannot be reached.
  static std::unique_ptr<DesktopNotifications> connect(const std::string& address,
                                                       ClickHandler onClick,
                                                       AppIdentity identity = {},
                                                       RefusalHandler onRefusal = {});
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows the notification's title and body with the app's icon and desktop entry, replacing the
  // one shown before for the same request; a click on it (the "default" action) reaches the
  // click handler.
  void show(const Notification& notification);

 private:
  struct Bus;
  explicit DesktopNotifications(std::unique_ptr<Bus> bus);
  std::unique_ptr<Bus> bus_;
};

}  // namespace svc
