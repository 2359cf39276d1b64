/*
 * Starts the app and owns its store. Launch opens the store, then starts the services and signs
 * in; the sign-in's answer stores the user id and releases the analytics that waited for it.
 * storeLoadError_ is the state the rest depends on: while it is set, the store environment is not
 * installed, the first open is not logged and nothing is saved. Only moveStoreAsideAndStartEmpty
 * clears it.
 */
#include "app/AppDelegate.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "Model/AppConfiguration.h"
#include "Model/MirvokModel.h"
#include "Model/StoreEnvironment.h"
#include "analytics/LAnalytics.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "render/photo/KivEditor.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {
namespace {

std::string unresolvedLine(const fnd::Error& error) {
  return storeErrorLine("Unresolved error ", error);
}

}  // namespace

// The object has to live in a shared_ptr, because launch and link handling call weak_from_this().
std::shared_ptr<AppDelegate> AppDelegate::make(std::shared_ptr<LaunchServices> services) {
  return std::make_shared<AppDelegate>(std::move(services));
}

AppDelegate::AppDelegate(std::shared_ptr<LaunchServices> services)
    : services_(std::move(services)) {}

// Null when the application has no delegate or one of another type.
std::shared_ptr<AppDelegate> AppDelegate::current() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared().delegate);
}

// Empties the slot while reading it, so a pending edit is handed out once.
std::optional<SharedEditParameters> AppDelegate::takePendingSharedEdit() {
  return std::exchange(pendingSharedEditParameters, std::nullopt);
}

bool AppDelegate::didFinishLaunching(ui::Application&) {
  // Installing the presentation fix again changes nothing, so a second launch exchanges nothing.
  installPresentationFix();
  // Comes before the services, since what follows asks storeLoadError_ whether the store is
  // usable.
  const auto container = persistentContainer();
  if (!storeLoadError_) {
    StoreEnvironment::install(container, LAnalytics::shared());
    // Queued, so the clean-ups run after launch has returned and do not hold it up.
    fnd::DispatchQueue::main()->async([services = services_] { services->runStoreCleanUps(); });
  }
  services_->warmUpRenderer();
  services_->startBackend();
  services_->setNotificationDelegate(weak_from_this());
  services_->removeLegacyReminders();
  services_->setMessagingDelegate(weak_from_this());
  services_->registerForRemoteNotifications();
  const std::string& appEventsID = AppConfiguration::shared().appEventsApplicationID;
  services_->configureAppEvents(appEventsID);
  KivEditor::setAnalytics(LAnalytics::shared());
  KivEditor::setApplicationIdentifier(appEventsID);
  services_->signInAnonymously([weak = weak_from_this()](const std::optional<svc::Auth::User>& user,
                                                          const std::optional<fnd::Error>&) {
    if (!user) return;
    // The milestone reads the store, so it runs on the main queue wherever this arrives.
    fnd::DispatchQueue::main()->async([weak, uid = user->uid] {
      auto defaults = fnd::UserDefaults::standard();
      // Stored before userDidSignIn(), so the id is in place when the waiting writes are released.
      defaults->set("uuidFirebase", uid);
      defaults->synchronize();
      LAnalytics::shared()->userDidSignIn();
      // The first open counts the gallery's photos, which a store that did not load cannot tell.
      if (const auto self = weak.lock(); self && !self->storeLoadError_)
        LAnalytics::shared()->logFirstOpen();
    });
  });
  services_->forwardLaunch({});
  return true;
}

AppDelegate::TerminationAnswer& AppDelegate::terminationAnswer() {
  static TerminationAnswer answer;
  return answer;
}

void AppDelegate::shouldTerminate(ui::Application&, bool canAsk, std::function<void(bool)> reply) {
  // An installed handler takes over the duty to call reply; with none, termination is allowed at
  // once.
  if (const auto& answer = terminationAnswer()) return answer(canAsk, std::move(reply));
  reply(true);
}

void AppDelegate::willTerminate(ui::Application&) {
  services_->waitForBackgroundWork();
  // What the background work changed last.
  saveContext();
}

// Loads on first use and keeps the container even if that fails, so a later call does not try
// again. Callers read storeLoadError_ right after this returns, which needs the load to have
// reported by then.
std::shared_ptr<cd::PersistentContainer> AppDelegate::persistentContainer() {
  if (container_) return container_;
  container_ = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
  container_->loadPersistentStores([this](const fnd::Error* error) {
    if (!error) return;
    storeLoadError_ = error->localizedDescription();
    fnd::print(unresolvedLine(*error));
  });
  return container_;
}

bool AppDelegate::moveStoreAsideAndStartEmpty() {
  const auto store = persistentContainer()->storeURL();
  const std::string suffix =
      ".unreadable-" + std::to_string(static_cast<int64_t>(fnd::Date::now().timeIntervalSince1970()));
  std::error_code ec;
  // SQLite finds its journals by the store's name, so all three files move together and the ending
  // stays last: x.sqlite-wal becomes x.sqlite.unreadable-1700000000-wal. A journal left behind
  // would be taken for the new store's.
  for (const std::string journal : {"", "-wal", "-shm"}) {
    const std::filesystem::path from = store.string() + journal;
    // The journals exist only at times, so a missing file is no failure.
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, store.string() + suffix + journal, ec);
    if (ec) {
      storeLoadError_ = "the store could not be moved aside: " + ec.message();
      fnd::print(*storeLoadError_);
      return false;
    }
  }
  // Both have to go: a kept container would be returned without loading, and a kept error would
  // look like a failure of the new store.
  container_.reset();
  storeLoadError_.reset();
  const auto container = persistentContainer();
  if (storeLoadError_) return false;
  // Makes up for the steps that launch skips when the store does not load.
  StoreEnvironment::install(container, LAnalytics::shared());
  services_->runStoreCleanUps();
  return true;
}

void AppDelegate::saveContext() {
  // Does not create the container: if it was never opened, there is nothing to save.
  if (!container_ || storeLoadError_) return;
  const auto context = container_->viewContext();
  if (!context->hasChanges()) return;
  try {
    context->save();
  } catch (const fnd::Error& error) {
    fnd::print(unresolvedLine(error));
    // Drops the changes that could not be saved, so they do not make the next save fail too.
    context->rollback();
  }
}

}  // namespace mirvok
