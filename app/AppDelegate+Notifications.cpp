/*
 * Handles notifications that arrive while the app is open and those the user taps. A tap is turned
 * into a link from its payload and routed on the main queue, and the system's completion is called
 * in both cases.
 */
#include "app/AppDelegate.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

std::string describe(const std::map<std::string, std::string>& userInfo) {
  std::string out = "[";
  for (const auto& [key, value] : userInfo) {
    // Longer than the opening bracket means an entry was already written. An empty map prints as
    // [:].
    if (out.size() > 1) out += ", ";
    out += "\"" + key + "\": \"" + value + "\"";
  }
  return out + (userInfo.empty() ? ":]" : "]");
}

std::optional<fnd::URL> payloadURL(const std::map<std::string, std::string>& userInfo,
                                   const std::string& key) {
  const auto it = userInfo.find(key);
  if (it == userInfo.end()) return std::nullopt;
  auto url = fnd::URL::fromString(it->second);
  if (!url || !url->scheme()) return std::nullopt;
  return url;
}

}  // namespace

void AppDelegate::willPresent(svc::UserNotificationCenter&, const svc::Notification& notification,
                              std::function<void(unsigned options)> completion) {
  fnd::print("🔔 foreground notification: " + describe(notification.request.content.userInfo));
  completion(svc::presentBanner | svc::presentSound | svc::presentBadge);
}

void AppDelegate::didReceive(svc::UserNotificationCenter&, const svc::Notification& notification,
                             std::function<void()> completion) {
  const auto& userInfo = notification.request.content.userInfo;
  fnd::print("🔗 notification tapped userInfo: " + describe(userInfo));
  // The deep link wins; "url" is tried only when "deeplink" is missing or unusable.
  if (const auto deeplink = payloadURL(userInfo, "deeplink")) {
    fnd::DispatchQueue::main()->async([weak = weak_from_this(), url = *deeplink] {
      if (const auto self = weak.lock()) self->routeDeepLink(url, nullptr);
    });
  } else if (const auto url = payloadURL(userInfo, "url")) {
    fnd::DispatchQueue::main()->async([url = url->absoluteString()] { openInBrowser(url); });
  }
  // Called on every path, even with no link in the payload, and without waiting for the routing
  // queued above.
  completion();
}

}  // namespace mirvok
