#pragma once

// Test support for the shell's tests: a recording fake of the launch services and a fixture that
// launches the application headless on the manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/SceneDelegate.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Driver.h"

namespace mirvok::testing {

class RecordingLaunchServices : public LaunchServices {
 public:
  std::vector<std::string> steps;
  // Sign-in answers: a user id, or none for a failure (no network).
  std::optional<std::string> signInUser = "user-1";
  std::string appEventsID;

  void warmUpRenderer() override { steps.push_back("warmUp"); }
  void waitForBackgroundWork() override { steps.push_back("waitForBackgroundWork"); }
  void startBackend() override { steps.push_back("backend"); }
  void setNotificationDelegate(std::weak_ptr<svc::UserNotificationCenterDelegate> d) override {
    steps.push_back(d.lock() ? "notificationDelegate" : "notificationDelegate(none)");
  }
  void removeLegacyReminders() override { steps.push_back("legacyReminders"); }
  void setMessagingDelegate(std::weak_ptr<svc::MessagingDelegate> d) override {
    steps.push_back(d.lock() ? "messagingDelegate" : "messagingDelegate(none)");
  }
  void registerForRemoteNotifications() override { steps.push_back("remote"); }
  void configureAppEvents(const std::string& id) override {
    appEventsID = id;
    steps.push_back("appEvents");
  }
  void signInAnonymously(svc::Auth::SignInCompletion completion) override {
    steps.push_back("signIn");
    // The answer comes later, on the main queue, as the client delivers it.
    fnd::DispatchQueue::main()->async([completion, user = signInUser] {
      if (user) completion(svc::Auth::User{*user, true}, std::nullopt);
      else completion(std::nullopt, fnd::Error("The network connection was lost."));
    });
  }
  void forwardLaunch(const std::map<std::string, std::string>&) override {
    steps.push_back("forwardLaunch");
  }
  void runStoreCleanUps() override { steps.push_back("cleanUps"); }
};

// A fresh application on the manual clock with a headless window; launch() runs the real
// launch with the recording services.
class ShellFixture : public ::testing::Test {
 protected:
  // Each test has a container of its own: tests run side by side, and the store is a file.
  fnd::TemporaryContainer container_;

  void SetUp() override {
    ui::Application::shared().reset();
    for (const char* key : {"uuidFirebase", "appearanceMode", "isDark",
                            "legacyRetentionNotificationsRemoved"})
      fnd::UserDefaults::standard()->removeObject(key);
    svc::UserNotificationCenter::current()->removeAllPendingNotificationRequests();
    registerShellScreens();
  }
  void TearDown() override {
    ui::Application::shared().reset();
    driver.reset();
  }

  void launch(const ui::SceneConnectionOptions& options = {}) {
    services = std::make_shared<RecordingLaunchServices>();
    app = AppDelegate::make(services);
    driver = std::make_unique<ui::Driver>(nullptr);
    const auto window = std::static_pointer_cast<ui::Window>(driver->window().shared_from_this());
    ui::Application::shared().launch(app, std::make_shared<SceneDelegate>(), window, options);
    driver->runUntilIdle();
  }
  std::shared_ptr<ui::Scene> scene() const {
    return ui::Application::shared().connectedScenes().front();
  }
  std::shared_ptr<ui::ViewController> root() const {
    return driver->window().rootViewController();
  }

  std::unique_ptr<ui::Driver> driver;
  std::shared_ptr<RecordingLaunchServices> services;
  std::shared_ptr<AppDelegate> app;
};

}  // namespace mirvok::testing
