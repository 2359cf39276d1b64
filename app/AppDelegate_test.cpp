/*
 * Tests the application delegate's launch, background and termination behaviour against recording
 * launch services, whose `steps` list shows what ran and in which order. Most tests call the
 * fixture's launch(), which also lets the main queue run. Those that must look at the state
 * between the return of didFinishLaunching() and the queue's next turn build the services and the
 * delegate themselves, then drain the run loop. The last test works in a container folder of its
 * own, because it ruins the store on purpose.
 */
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Model/StoreEnvironment.h"
#include "app/HomeStandInVC.h"
#include "app/ShellTesting.h"
#include "app/StoreUnavailableVC.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentContainer.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/KivEditor.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

using testing::ShellFixture;

class Launch : public ShellFixture {};

TEST_F(Launch, RunsItsStepsInOrderAndTheCleanUpsAfterItReturned) {
  launch();
  const std::vector<std::string> expected = {
      "warmUp",         "backend",   "notificationDelegate", "legacyReminders",
      "messagingDelegate", "remote", "appEvents",            "signIn",
      "forwardLaunch",  "cleanUps"};
  // The whole list is compared, so a step that is added, missing or moved fails here.
  EXPECT_EQ(services->steps, expected);
  EXPECT_EQ(services->appEventsID, "mirvok-local-app");
  EXPECT_EQ(KivEditor::applicationIdentifier(), "mirvok-local-app");
  EXPECT_TRUE(ui::ViewController::hasPresentationHook());
  app->willTerminate(ui::Application::shared());
  EXPECT_EQ(services->steps.back(), "waitForBackgroundWork");
}

TEST_F(Launch, CleanUpsWaitForTheMainQueue) {
  // Built by hand, since launch() returns only after the clean-ups have run and would hide the
  // moment checked below.
  services = std::make_shared<testing::RecordingLaunchServices>();
  app = AppDelegate::make(services);
  ui::Application::shared().delegate = app;
  EXPECT_TRUE(app->didFinishLaunching(ui::Application::shared()));
  EXPECT_EQ(services->steps.back(), "forwardLaunch");  // not run inside launch
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(services->steps.back(), "cleanUps");
}

TEST_F(Launch, ASecondLaunchExchangesNothingAgain) {
  launch();
  ASSERT_TRUE(ui::ViewController::hasPresentationHook());
  // The same delegate is launched twice. The flag only tells that a hook is present, so a real
  // presentation follows.
  EXPECT_TRUE(app->didFinishLaunching(ui::Application::shared()));
  EXPECT_TRUE(ui::ViewController::hasPresentationHook());
  // A presentation still passes through one hook: a sheet presents and dismisses normally.
  auto sheet = ui::ViewController::make();
  root()->present(sheet, false);
  driver->runUntilIdle();
  EXPECT_EQ(root()->presentedViewController(), sheet);
}

TEST_F(Launch, SignInStoresTheUserOnTheMainQueue) {
  services = std::make_shared<testing::RecordingLaunchServices>();
  app = AppDelegate::make(services);
  ui::Application::shared().delegate = app;
  app->didFinishLaunching(ui::Application::shared());
  // Absent on a fresh installation until the sign-in has completed.
  EXPECT_FALSE(fnd::UserDefaults::standard()->string("uuidFirebase"));
  fnd::RunLoop::main().runUntilIdle();
  // The recording services answer the sign-in with this user unless signInUser is reset.
  EXPECT_EQ(fnd::UserDefaults::standard()->string("uuidFirebase"), "user-1");
}

TEST_F(Launch, WithoutNetworkLaunchSucceedsAndKeepsTheUser) {
  // Stored before the launch: a sign-in that yields no user must not overwrite or clear it.
  fnd::UserDefaults::standard()->set("uuidFirebase", "earlier");
  services = std::make_shared<testing::RecordingLaunchServices>();
  services->signInUser.reset();
  app = AppDelegate::make(services);
  ui::Application::shared().delegate = app;
  EXPECT_TRUE(app->didFinishLaunching(ui::Application::shared()));
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(fnd::UserDefaults::standard()->string("uuidFirebase"), "earlier");
}

TEST_F(Launch, PortraitOnlyAndTheHomeScreenAsRoot) {
  launch();
  // The mask is compared whole: portrait is 1u << 1, or 2, so an extra orientation bit would fail.
  EXPECT_EQ(app->supportedInterfaceOrientations(driver->window()), portrait);
  EXPECT_TRUE(std::dynamic_pointer_cast<HomeStandInVC>(root()));
  EXPECT_EQ(AppDelegate::current(), app);
  // Its title spans the window, though the screen loaded before it had a size.
  const auto title = driver->find("home.standIn");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->frame(), driver->window().bounds());
}

TEST_F(Launch, EnteringTheBackgroundSavesOnlyChanges) {
  launch();
  const auto context = app->persistentContainer()->viewContext();
  ASSERT_FALSE(context->hasChanges());
  // Capturing starts after the launch, so only lines printed on entering the background count; a
  // failed save would print one.
  fnd::LogCapture capture;
  ui::Application::shared().enterBackground();
  EXPECT_FALSE(context->hasChanges());
  EXPECT_TRUE(capture.lines().empty());
}

// A store that cannot be opened: a screen explains it, readable in light and dark, and the store
// is kept aside.
TEST_F(Launch, AnUnreadableStoreIsKeptAsideOnRequest) {
  // A container of its own, so tests running beside this one keep a readable store.
  struct OwnContainer {
    explicit OwnContainer(const std::filesystem::path& root) {
      fnd::Container::setRootForTesting(root);
      fnd::UserDefaults::resetForTesting();
    }
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit this folder.
    ~OwnContainer() {
      fnd::Container::setRootForTesting({});
      fnd::UserDefaults::resetForTesting();
    }
  } own(fnd::Container::root() / "unreadable-store");
  const auto store = fnd::Container::applicationSupport() / "mirvok.sqlite";
  // The journals go as well, so nothing of an earlier store is left beside the new file; removing
  // an absent file is no error.
  for (const char* journal : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + journal);
  {
    // The inner scope closes the stream, so all 4096 bytes are written before the launch opens the
    // store. They lack SQLite's header, so it cannot be read as a database.
    std::ofstream garbage(store, std::ios::binary);
    garbage << std::string(4096, 'x');
  }
  fnd::LogCapture capture;
  launch();
  ASSERT_TRUE(app->storeLoadError());
  ASSERT_FALSE(capture.lines().empty());
  // rfind() from position 0 can match only at the start, so a result of 0 means the line has this
  // prefix.
  EXPECT_EQ(capture.lines().front().rfind("Unresolved error ", 0), 0u);
  EXPECT_TRUE(std::dynamic_pointer_cast<StoreUnavailableVC>(root()));
  // The clean-ups must not run while there is no store to work on.
  EXPECT_EQ(std::count(services->steps.begin(), services->steps.end(), "cleanUps"), 0);
  test::loadBundleOnce();
  test::expectReadableInBoth(*driver, "store-unavailable");

  driver->tap("storeUnavailable.startEmpty");
  EXPECT_FALSE(app->storeLoadError());
  EXPECT_TRUE(std::dynamic_pointer_cast<HomeStandInVC>(root()));
  bool kept = false;
  // The size identifies the file written above under its new name; the suffix after the prefix is
  // left open.
  for (const auto& entry : std::filesystem::directory_iterator(store.parent_path()))
    if (entry.path().filename().string().rfind("mirvok.sqlite.unreadable-", 0) == 0 &&
        std::filesystem::file_size(entry.path()) == 4096)
      kept = true;
  EXPECT_TRUE(kept);
  EXPECT_NO_THROW(StoreEnvironment::viewContext()->hasChanges());
}

}  // namespace
}  // namespace mirvok
