#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/LaunchServices.h"
#include "home/SharedEditPresenting.h"
#include "platform/services/Messaging.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/uikit/Application.h"

namespace cd {
class PersistentContainer;
}

namespace fnd {
class URL;
}

namespace ui {
class ActivityIndicatorView;
class ViewController;
}  // namespace ui

namespace mirvok {

enum InterfaceOrientationMask : unsigned { portrait = 1u << 1 };

// The application delegate: the start-up sequence, the Core Data stack, the link router and the
// notification callbacks.
class AppDelegate : public ui::ApplicationDelegate,
                    public svc::UserNotificationCenterDelegate,
                    public svc::MessagingDelegate,
                    public PendingSharedEditHolding,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static std::shared_ptr<AppDelegate> make(
      std::shared_ptr<LaunchServices> services = makeSystemLaunchServices());
  // The running application's delegate when it is an AppDelegate, else null.
  static std::shared_ptr<AppDelegate> current();

  bool didFinishLaunching(ui::Application& application) override;
  // The process ends: background work started at launch finishes first, then the view
  // context is saved.
  void willTerminate(ui::Application& application) override;
  // A request to end is answered by what the start-up installs here (it knows the editors and
  // the work they run); without it the app agrees at once.
  using TerminationAnswer = std::function<void(bool canAsk, std::function<void(bool)> reply)>;
  static TerminationAnswer& terminationAnswer();
  void shouldTerminate(ui::Application& application, bool canAsk,
                       std::function<void(bool)> reply) override;
  unsigned supportedInterfaceOrientations(const ui::Window&) const { return portrait; }

  // The Core Data stack, made and loaded on first use. A store that cannot be opened leaves
  // the error in storeLoadError() and the container without a store.
  std::shared_ptr<cd::PersistentContainer> persistentContainer();
  const std::optional<std::string>& storeLoadError() const { return storeLoadError_; }
  // Renames the unreadable store and its journal files aside (kept, never deleted), opens an
  // empty store and installs it. False, with storeLoadError() updated, when that fails too.
  bool moveStoreAsideAndStartEmpty();
  // Saves the view context when it has changes; a failure is printed and rolled back.
  void saveContext();

  // Links.
  bool openURL(const fnd::URL& url, const std::map<std::string, std::string>& options);
  bool continueUserActivity(const fnd::URL& webpageURL);
  bool handleUniversalLink(const fnd::URL& url, std::shared_ptr<ui::Scene> scene);
  void routeDeepLink(const fnd::URL& url, std::shared_ptr<ui::Scene> scene);
  // A shared edit that no screen could take yet; the home screen takes it once it has appeared.
  std::optional<SharedEditParameters> pendingSharedEditParameters;
  std::optional<SharedEditParameters> takePendingSharedEdit() override;
  static constexpr int64_t kLinkSpinnerTag = 9999;
  static constexpr double kLinkSpinnerTimeout = 10;
  const std::shared_ptr<ui::ActivityIndicatorView>& linkSpinner() const { return spinner_; }

  // Notifications.
  void willPresent(svc::UserNotificationCenter&, const svc::Notification& notification,
                   std::function<void(unsigned options)> completion) override;
  void didReceive(svc::UserNotificationCenter&, const svc::Notification& notification,
                  std::function<void()> completion) override;
  void didReceiveRegistrationToken(svc::Messaging&, const std::string&) override {}

  explicit AppDelegate(std::shared_ptr<LaunchServices> services);  // use make()

 private:
  void routeShare(const fnd::URL& url, const std::shared_ptr<ui::Window>& window);
  void routeNews(const std::shared_ptr<ui::Window>& window);
  void showLinkLoadingSpinner(const std::shared_ptr<ui::Scene>& scene);
  void hideLinkLoadingSpinner();
  void showEditLinkErrorAlert();
  void finishShortLink(uint64_t request, std::optional<SharedEditParameters> parameters,
                       std::optional<fnd::Error> error, std::shared_ptr<ui::Scene> scene);

  std::shared_ptr<LaunchServices> services_;
  std::shared_ptr<cd::PersistentContainer> container_;
  std::optional<std::string> storeLoadError_;
  std::shared_ptr<ui::ActivityIndicatorView> spinner_;
  uint64_t shortLinkRequest_ = 0;
};

// The controller at the top of `vc`'s presentations, entering navigation stacks.
std::shared_ptr<ui::ViewController> topPresentedViewController(
    const std::shared_ptr<ui::ViewController>& vc);
// The first controller from `vc` (its presentation, else its children, depth first) that shows
// shared edits in `role`.
SharedEditPresenting* findSharedEditPresenter(const std::shared_ptr<ui::ViewController>& vc,
                                              SharedEditPresenting::Role role);
// The scene a link goes to: `scene`, else the first foreground one, else the first one.
std::shared_ptr<ui::Scene> sceneForLink(const std::shared_ptr<ui::Scene>& scene);

}  // namespace mirvok
