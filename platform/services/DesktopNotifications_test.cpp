/*
 * Runs notifications end to end over a private bus: a request added to the notification centre
 * reaches its presenter, which calls show, and a test server on the same bus records what arrives
 * and sends clicks back. Bus traffic comes in while the main loop runs, so tests wait on a
 * condition before checking results. Time moves only when a test advances the manual clock. The
 * later tests do without the fixture, to cover a bus with no notification service, an unreachable
 * bus and the address lookup.
 */
#include "platform/services/DesktopNotifications.h"

#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/services/testdata/NotificationBus.h"

namespace svc {
namespace {

// Runs the main loop until `done` holds.
bool waitFor(const std::function<bool()>& done) {
  // The bound turns an answer that never comes into a false result, which callers assert on,
  // instead of a hang.
  return fnd::RunLoop::main().runUntil(done, fnd::test::kWaitBound);
}

// Member order matters. The server and the desktop connection both need the address of bus_, and
// the click handler writes to clicked_, so those come first and are destroyed after desktop_.
class DesktopNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    center_->requestAuthorization(AuthorizationOption::alert, {});
    // The lambda reads desktop_ when a notification is presented, not here, so a failed connection
    // is still caught by the assertion below.
    center_->setPresenter([this](const Notification& n) { desktop_->show(n); });
    ASSERT_TRUE(desktop_);
  }

  fnd::TemporaryContainer container_;
  std::shared_ptr<fnd::ManualClock> clock_ = fnd::ManualClock::make();
  fnd::ScopedClock scoped_{clock_};
  testing::PrivateBus bus_;
  testing::NotificationServer server_{bus_.address()};
  std::vector<std::string> clicked_;
  std::unique_ptr<DesktopNotifications> desktop_ = DesktopNotifications::connect(
      bus_.address(), [this](const std::string& identifier) { clicked_.push_back(identifier); },
      {"mirvok", "/opt/mirvok/AppIcon.png"});
  std::shared_ptr<UserNotificationCenter> center_ = std::make_shared<UserNotificationCenter>();
};

TEST_F(DesktopNotificationsTest, ADueRequestShowsOnTheDesktopAndItsClickComesBack) {
  center_->add({"reminder",
                {"Need a little inspiration?", "Find your look.", true, {}},
                TimeIntervalTrigger{1, false}});
  fnd::RunLoop::main().runUntilIdle();
  // Two half steps bracket the one-second trigger: at 0.5 the request is not yet due, at 1.0 it
  // is.
  clock_->advance(0.5);
  EXPECT_TRUE(server_.shown().empty());
  clock_->advance(0.5);
  ASSERT_TRUE(waitFor([&] { return server_.shown().size() == 1; }));
  const auto shown = server_.shown().front();
  EXPECT_EQ(shown.appName, "mirvok");
  EXPECT_EQ(shown.icon, "/opt/mirvok/AppIcon.png");
  EXPECT_EQ(shown.summary, "Need a little inspiration?");
  EXPECT_EQ(shown.body, "Find your look.");
  // The protocol lists actions as pairs of key and label, so this is one action, with the key
  // "default" and the label "Open".
  EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Open"}));

  server_.click(shown.id, "dismissed-elsewhere");  // not the default action: nothing
  server_.click(shown.id + 100);                   // not ours: nothing
  server_.click(shown.id);
  ASSERT_TRUE(waitFor([&] { return !clicked_.empty(); }));
  // The wait ends at the first click. Draining the loop lets any click still queued arrive, so the
  // exact comparison also shows that the two strays sent earlier were ignored.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(clicked_, std::vector<std::string>{"reminder"});
}

TEST_F(DesktopNotificationsTest, TheSameRequestShownAgainReplacesItsNotification) {
  for (int i = 0; i < 2; ++i) {
    center_->add({"again", {"Title " + std::to_string(i), "", false, {}}});
    // The server records a replacement as a further entry, so the count goes 1, then 2. Waiting
    // each time makes sure the first has arrived before the second is added.
    ASSERT_TRUE(waitFor([&] { return server_.shown().size() == size_t(i + 1); }));
  }
  const auto shown = server_.shown();
  // In the protocol a replaces value of 0 asks for a new notification; any other names the one to
  // take over.
  EXPECT_EQ(shown[0].replaces, 0u);
  EXPECT_EQ(shown[1].replaces, shown[0].id);
  EXPECT_EQ(shown[1].summary, "Title 1");
}

// The bus takes UTF-8 only (libdbus ends the process otherwise): a reminder read back from a
// damaged file shows with its bad bytes replaced.
TEST_F(DesktopNotificationsTest, TextThatIsNotUTF8ShowsWithItsBadBytesReplaced) {
  // In the title, E9 opens a sequence that the space breaks off, giving one replacement, while E2
  // 9C 93 is a valid check mark and stays. In the body FF, C0 and AF are each invalid, giving
  // three.
  center_->add({"damaged", {"caf\xE9 \xE2\x9C\x93", "\xFF\xC0\xAFok", false, {}}});
  ASSERT_TRUE(waitFor([&] { return server_.shown().size() == 1; }));
  EXPECT_EQ(server_.shown()[0].summary, "caf\uFFFD \u2713");
  EXPECT_EQ(server_.shown()[0].body, "\uFFFD\uFFFD\uFFFDok");
}

// A bus without a notification service: what is shown comes back as refused.
TEST(DesktopNotifications, WithoutAServiceANotificationIsRefused) {
  fnd::TemporaryContainer container;
  testing::PrivateBus bus;
  std::vector<std::string> refused;
  auto desktop = DesktopNotifications::connect(bus.address(), {}, {}, [&](const Notification& n) {
    refused.push_back(n.request.identifier);
  });
  // Connecting needs only the bus, so it succeeds here; the absent service shows up once a
  // notification is sent.
  ASSERT_TRUE(desktop);
  fnd::LogCapture log;
  desktop->show({{"nobody-listens", {"Title", "Body", false, {}}}, fnd::Date(0)});
  ASSERT_TRUE(waitFor([&] { return !refused.empty(); }));
  EXPECT_EQ(refused, std::vector<std::string>{"nobody-listens"});
}

TEST(DesktopNotifications, WithoutABusTheAppGoesOnAndSaysSo) {
  fnd::LogCapture log;
  EXPECT_FALSE(DesktopNotifications::connect("unix:path=/nonexistent/bus", {}));
  EXPECT_FALSE(DesktopNotifications::connect("not an address", {}));
  // One record for each failed connect: a well-formed address with no socket behind it, then text
  // that is no address.
  EXPECT_EQ(log.records().size(), 2u);
}

TEST(DesktopNotifications, TheSessionBusIsFoundFromTheEnvironment) {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/test/bus", 1);
  EXPECT_EQ(DesktopNotifications::sessionBusAddress(), "unix:path=/run/test/bus");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // With the address variable gone the lookup falls back to this directory, which does not exist
  // and so holds no bus socket.
  setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
  EXPECT_EQ(DesktopNotifications::sessionBusAddress(), std::nullopt);
}

}  // namespace
}  // namespace svc
