/*
 * Passes the launch steps on to the shared platform clients, the renderer and the record stores. A
 * dispatch group ties two of the steps together: the warm-up enters it, the queued block leaves it
 * when rendering is warm, and the wait before exit blocks on it. A backend error is logged and
 * launch goes on, while a missing authentication client is reported through the caller's
 * completion.
 */
#include "app/LaunchServices.h"

#include "Model/KivImageCore.h"
#include "Model/KivPresetCore.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/services/AppEvents.h"
#include "platform/services/Backend.h"
#include "platform/uikit/Application.h"
#include "reminders/RetentionNotifications.h"
#include "render/photo/RendererWarmUp.h"

namespace mirvok {
namespace {

class SystemLaunchServices final : public LaunchServices {
 public:
  // The warm-up's own queue, in a group that exit waits for: the render statics must outlive it.
  void warmUpRenderer() override {
    // Entered here, not inside the block: a wait that came before the block had started would
    // otherwise find the group empty and return too early.
    background_->enter();
    // The block holds its own reference to the group, so leaving it does not depend on this object
    // still being alive.
    fnd::DispatchQueue::global(fnd::QoS::utility)->async([group = background_] {
      mirvok::warmUpRenderer(nullptr);
      group->leave();
    });
  }
  void waitForBackgroundWork() override { background_->wait(); }
  void startBackend() override {
    static fnd::Logger logger("com.mirvok.app", "launch");
    try {
      svc::Backend::configure(fnd::Bundle::main());
    } catch (const fnd::Error& e) {
      logger.error("the backend did not start: " + e.localizedDescription());
    }
  }
  void setNotificationDelegate(std::weak_ptr<svc::UserNotificationCenterDelegate> d) override {
    svc::UserNotificationCenter::current()->setDelegate(std::move(d));
  }
  void removeLegacyReminders() override { removeLegacyRetentionNotificationsOnce(); }
  void setMessagingDelegate(std::weak_ptr<svc::MessagingDelegate> d) override {
    svc::Messaging::shared().setDelegate(std::move(d));
  }
  void registerForRemoteNotifications() override {
    ui::Application::shared().registerForRemoteNotifications();
  }
  void configureAppEvents(const std::string& applicationID) override {
    auto& events = svc::AppEvents::shared();
    events.setApplicationID(applicationID);
    events.setAutoLogAppEventsEnabled(false);
    events.setAdvertiserIDCollectionEnabled(false);
  }
  void signInAnonymously(svc::Auth::SignInCompletion completion) override {
    const auto auth = svc::Auth::shared();
    if (!auth) {
      // This completion runs before the function returns, so a caller must be ready for it during
      // the call itself.
      completion(std::nullopt, fnd::Error("the authentication client did not start"));
      return;
    }
    auth->signInAnonymously(std::move(completion));
  }
  void forwardLaunch(const std::map<std::string, std::string>& options) override {
    svc::AppEvents::shared().applicationDidFinishLaunching(options);
  }
  void runStoreCleanUps() override {
    KivPresetCore::clearLegacyThumbnailsOnce();
    KivImageCore::removeOrphanedImageFiles();
  }

 private:
  std::shared_ptr<fnd::DispatchGroup> background_ = fnd::DispatchGroup::make();
};

}  // namespace

std::shared_ptr<LaunchServices> makeSystemLaunchServices() {
  return std::make_shared<SystemLaunchServices>();
}

}  // namespace mirvok
