/*
 * Drives the notifications switch and the photos-access row through simulated permissions and
 * checks what they show. The pure decisions are compared with tables. The notification tests store
 * a permission in the shared user defaults, call the model and drain the main run loop before they
 * look at the result. Defaults, notification centre and application are shared by the whole
 * process, so the notification fixture wipes them around its tests, while the photo tests set the
 * photo library's own testing state.
 */
#include "settings/NotificationsModel.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Application.h"
#include "reminders/RetentionNotifications.h"
#include "settings/PhotosAccessModel.h"

namespace mirvok {
namespace {

using svc::AuthorizationStatus;
using Effect = NotificationSwitchEffect;

constexpr const char* kStatusKey = "notificationAuthorizationStatus";

// Model answers are delivered through the main run loop, so an expectation that depends on one has
// to come after this call.
void run() { fnd::RunLoop::main().runUntilIdle(); }

class NotificationsModelTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  // Runs on both sides of a test, so none inherits a permission, a stored choice or pending
  // reminders from another. With the status key gone the permission is undecided, which is what
  // the first-time tests start from.
  static void clear() {
    const auto defaults = fnd::UserDefaults::standard();
    for (const char* key : {kStatusKey, svc::UserNotificationCenter::kAnswerSetting,
                            "notisRequested", "notificationsSwitchedOff"})
      defaults->removeObject(key);
    svc::UserNotificationCenter::current()->removeAllPendingNotificationRequests();
    ui::Application::shared().reset();
  }
  // Stands in for the person's choice in the system settings. It changes only the stored status; a
  // model notices on its next read.
  static void permission(const char* status) {
    fnd::UserDefaults::standard()->set(kStatusKey, std::string(status));
  }
  // The callback writes to a local by reference, so the loop must be drained before the count is
  // returned; otherwise the result could still be 0.
  static size_t pending() {
    size_t n = 0;
    svc::UserNotificationCenter::current()->getPendingNotificationRequests(
        [&](const auto& requests) { n = requests.size(); });
    run();
    return n;
  }
};

// A refused permission gives askToTurnOn for both values, since the switch can't change it either
// way. An undecided one needs a prompt only when turning on.
TEST(NotificationSwitch, DecisionTable) {
  const struct {
    AuthorizationStatus status;
    bool newValue;
    Effect effect;
  } cases[] = {
      {AuthorizationStatus::authorized, true, Effect::switchOn},
      {AuthorizationStatus::provisional, true, Effect::switchOn},
      {AuthorizationStatus::ephemeral, true, Effect::switchOn},
      {AuthorizationStatus::authorized, false, Effect::askToTurnOff},
      {AuthorizationStatus::ephemeral, false, Effect::askToTurnOff},
      {AuthorizationStatus::denied, true, Effect::askToTurnOn},
      {AuthorizationStatus::denied, false, Effect::askToTurnOn},
      {AuthorizationStatus::notDetermined, true, Effect::requestPermission},
      {AuthorizationStatus::notDetermined, false, Effect::switchOff},
  };
  for (const auto& c : cases) {
    // Packs both inputs into one number: a status whose value is 2, with newValue true, is traced
    // as 21.
    SCOPED_TRACE(static_cast<int>(c.status) * 10 + c.newValue);
    EXPECT_EQ(notificationSwitchEffect(c.status, c.newValue), c.effect);
  }
}

TEST(PhotosAccess, Mapping) {
  using Access = PhotosAccessModel::Access;
  // The cast 99 matches no case in accessFor and so exercises its default branch.
  const struct {
    ph::AuthorizationStatus status;
    Access access;
  } cases[] = {{ph::AuthorizationStatus::notDetermined, Access::notDetermined},
               {ph::AuthorizationStatus::restricted, Access::denied},
               {ph::AuthorizationStatus::denied, Access::denied},
               {ph::AuthorizationStatus::authorized, Access::full},
               {ph::AuthorizationStatus::limited, Access::limited},
               {static_cast<ph::AuthorizationStatus>(99), Access::denied}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    EXPECT_EQ(PhotosAccessModel::accessFor(c.status), c.access);
  }
}

TEST(PhotosAccess, FollowsTheLibraryOnActivation) {
  // Has to precede the model, whose constructor already reads the status.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::notDetermined);
  PhotosAccessModel model;
  EXPECT_EQ(model.access.get(), PhotosAccessModel::Access::notDetermined);
  ph::PhotoLibrary::setAuthorizationAnswerForTesting(ph::AuthorizationStatus::limited);
  model.requestAccess();
  // The answer comes on the library's queue, then on main.
  for (int i = 0; i < 1000000 && model.access.get() == PhotosAccessModel::Access::notDetermined; ++i) {
    // Gives the library's queue a chance to run before main is drained again. The loop is bounded,
    // so an answer that never comes fails the expectation below instead of hanging the test.
    std::this_thread::yield();
    run();
  }
  EXPECT_EQ(model.access.get(), PhotosAccessModel::Access::limited);
  // Setting the status doesn't tell the model; the activation below does. Its observer refreshes
  // directly, so no run() is needed before the check.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::authorized);
  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  EXPECT_EQ(model.access.get(), PhotosAccessModel::Access::full);
  // The library's status outlives this test, so it is put back to undecided.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::notDetermined);
}

// With no answer stored the simulated centre grants the request, which turns the switch on,
// registers for remote notifications and schedules reminders.
TEST_F(NotificationsModelTest, FirstTimeOnAsksAndSchedulesWhenGranted) {
  NotificationsModel model;
  model.requestChange(true);
  run();
  EXPECT_TRUE(model.isOn.get());
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("notisRequested"));
  EXPECT_TRUE(ui::Application::shared().isRegisteredForRemoteNotifications());
  EXPECT_GT(pending(), 0u);
}

TEST_F(NotificationsModelTest, FirstTimeRefusedStaysOffAndSchedulesNothing) {
  fnd::UserDefaults::standard()->set(svc::UserNotificationCenter::kAnswerSetting,
                                     std::string("denied"));
  NotificationsModel model;
  model.requestChange(true);
  run();
  EXPECT_FALSE(model.isOn.get());
  // The flag records that the question was asked, not that it was granted, so it is set after a
  // refusal too.
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("notisRequested"));
  EXPECT_EQ(pending(), 0u);
}

TEST_F(NotificationsModelTest, RefusedShowsTheTurnOnAlertAndCancelRefreshes) {
  permission("denied");
  NotificationsModel model;
  model.requestChange(true);
  run();
  EXPECT_TRUE(model.showAlert.get());
  EXPECT_EQ(model.alertTitle.get(), NotificationsModel::kTurnOnTitle);
  EXPECT_EQ(model.alertMessage.get(), NotificationsModel::kTurnOnMessage);
  EXPECT_EQ(model.pendingAlert, NotificationsModel::PendingAlert::turnOn);
  // Cancelling clears the alert and reads the permission again; it is still refused, so the switch
  // ends up off.
  model.cancelAlert();
  run();
  EXPECT_FALSE(model.showAlert.get());
  EXPECT_EQ(model.pendingAlert, NotificationsModel::PendingAlert::none);
  EXPECT_FALSE(model.isOn.get());
}

TEST_F(NotificationsModelTest, AllowedOffAsksToUseTheSystemSettings) {
  permission("provisional");
  NotificationsModel model;
  model.refresh();
  run();
  EXPECT_TRUE(model.isOn.get());  // provisional counts as on
  model.requestChange(false);
  run();
  // The switch mirrors the permission, which hasn't changed yet, so it stays on while the alert is
  // up.
  EXPECT_TRUE(model.isOn.get());
  EXPECT_EQ(model.alertTitle.get(), NotificationsModel::kTurnOffTitle);
  model.openNotificationSettings();
  // Checked without run(): opening the settings closes the alert at once.
  EXPECT_FALSE(model.showAlert.get());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), NotificationsModel::kNotificationSettingsURL);
  // Turned off there; coming back shows it.
  permission("denied");
  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  run();
  EXPECT_FALSE(model.isOn.get());
}

// The desktop has no system settings: the switch turns the reminders off, and they stay off.
TEST_F(NotificationsModelTest, OnTheDesktopTheSwitchTurnsRemindersOffAndOnItself) {
  ui::Application::shared().usesDesktopOpener = true;
  NotificationsModel model;
  model.requestChange(true);
  run();
  ASSERT_TRUE(model.isOn.get());
  // Asserted rather than expected, because the zero counts below prove nothing unless reminders
  // were pending first.
  ASSERT_GT(pending(), 0u);
  model.requestChange(false);
  run();
  EXPECT_FALSE(model.isOn.get());
  EXPECT_FALSE(model.showAlert.get());
  EXPECT_EQ(pending(), 0u);
  // What schedules reminders later (each activation) adds none while off.
  const auto center = svc::UserNotificationCenter::current();
  scheduleRemindersAfterPermission(center);
  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  run();
  EXPECT_EQ(pending(), 0u);
  // The permission is still granted here, so staying off shows that a refresh on activation
  // respects the choice made with the switch.
  EXPECT_FALSE(model.isOn.get());
  model.requestChange(true);
  run();
  EXPECT_TRUE(model.isOn.get());
  EXPECT_FALSE(model.showAlert.get());
  EXPECT_GT(pending(), 0u);
  ui::Application::shared().usesDesktopOpener = false;
}

}  // namespace
}  // namespace mirvok
