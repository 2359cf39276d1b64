/*
 * Picks a scene's first screen, forwards the links it is opened with to the app delegate, and does
 * the work of activation and backgrounding. Links take the same two helpers whether they arrive at
 * connection or later: each parses the text, logs it with its entry point and hands it on with the
 * scene's shared pointer. Text that does not parse is dropped before the log, and only the first
 * link of a list is used.
 */
#include "app/SceneDelegate.h"

#include "app/AppDelegate.h"
#include "app/StoreUnavailableVC.h"
#include "home/EditsCatalogSyncing.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLComponents.h"
#include "platform/uikit/ViewController.h"
#include "reminders/RetentionNotifications.h"
#include "ui/AppearanceMode.h"

namespace mirvok {
namespace {

// The callbacks get a scene by reference while the app delegate takes a shared pointer, so the
// owner is found by address. A scene that is not connected gives nullptr.
std::shared_ptr<ui::Scene> sharedScene(const ui::Scene& scene) {
  for (const auto& s : ui::Application::shared().connectedScenes())
    if (s.get() == &scene) return s;
  return nullptr;
}

void handleUniversalLink(ui::Scene& scene, const std::string& text, const std::string& entry) {
  const auto url = fnd::URL::fromString(text);
  if (!url) return;
  fnd::print("🔗 " + entry + " Universal Link: " + url->absoluteString());
  if (const auto app = AppDelegate::current()) app->handleUniversalLink(*url, sharedScene(scene));
}

// Scene URLs take the routes a notification's link takes.
void handleURLContext(ui::Scene& scene, const std::string& text, const std::string& entry) {
  const auto url = fnd::URL::fromString(text);
  if (!url) return;
  fnd::print("🔗 " + entry + " received URL: " + url->absoluteString());
  if (const auto app = AppDelegate::current()) app->routeDeepLink(*url, sharedScene(scene));
}

}  // namespace

void SceneDelegate::willConnect(ui::Scene& scene, const ui::SceneConnectionOptions& options) {
  // A window that already has a root controller keeps it.
  if (scene.window && !scene.window->rootViewController()) {
    const auto app = AppDelegate::current();
    // Without an app delegate there is no load error to ask for, so the home screen is used.
    if (app && app->storeLoadError()) {
      scene.window->setRootViewController(StoreUnavailableVC::make());
    } else {
      scene.window->setRootViewController(ui::Storyboard::instantiate("Main", "HomeVC"));
    }
  }
  applyAppearanceMode(loadAppearanceMode());
  // The order matters when both kinds are present: the URL context is routed second, so it is the
  // later link.
  if (!options.userActivityURLs.empty())
    handleUniversalLink(scene, options.userActivityURLs.front(), "scene(_:willConnectTo:)");
  if (!options.urlContexts.empty())
    handleURLContext(scene, options.urlContexts.front(), "scene(_:willConnectTo:)");
}

void SceneDelegate::continueUserActivity(ui::Scene& scene, const std::string& url) {
  handleUniversalLink(scene, url, "scene(_:continue:)");
}

void SceneDelegate::openURLContexts(ui::Scene& scene, const std::vector<std::string>& urls) {
  if (!urls.empty()) handleURLContext(scene, urls.front(), "scene(_:openURLContexts:)");
}

void SceneDelegate::sceneDidBecomeActive(ui::Scene&) {
  // The mode is read again on each activation, so a value changed in the defaults since the last
  // one takes effect now.
  applyAppearanceMode(loadAppearanceMode());
  ui::Application::shared().applicationIconBadgeNumber = 0;
  const auto center = svc::UserNotificationCenter::current();
  // The settings arrive in a callback, so the centre is captured by value and not by reference to
  // this local.
  center->getNotificationSettings([center](const svc::NotificationSettings& settings) {
    InactivityNotificationManager::shared().scheduleInactivityReminders(settings, *center);
  });
  EditsCatalogSyncing::syncInstalledIfDue();
}

void SceneDelegate::sceneDidEnterBackground(ui::Scene&) {
  if (const auto app = AppDelegate::current()) app->saveContext();
}

}  // namespace mirvok
