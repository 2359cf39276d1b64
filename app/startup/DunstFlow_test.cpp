// Reminders through the whole app and a real notification daemon: dunst on a bus and an X
// server of the test's own. Each fails the test when it does not start.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/startup/FlowTesting.h"
#include "platform/foundation/testdata/HelperProcess.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/services/testdata/NotificationBus.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/testdata/PrivateDisplay.h"

namespace mirvok::testing {
namespace {

// A program the test starts, stopped and waited for when it goes.
class Child {
 public:
  // Starts `argv` with `env` added to the environment the desktop's programs get (no heap
  // checks: they are for the app).
  Child(std::vector<std::string> argv, const std::map<std::string, std::string>& env) {
    std::vector<std::string> environment;
    for (const auto& entry : fnd::test::environmentForTools())
      if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
    // Their output goes to a log beside the test's files, never into the test's own.
    const auto log = fnd::Container::root() / (argv[0] + ".log");
    argv0_ = argv[0];
    pid_ = fnd::test::startHelper(argv, log.string(), -1, &environment);
  }
  ~Child() { fnd::test::stopHelper(pid_); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool started() const { return pid_ > 0; }
  // Waits for the exit, within the tests' bound; its status, or -1.
  int wait() {
    int status = 0;
    const bool ended =
        pid_ > 0 && fnd::test::pollUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                         argv0_ + " ending");
    if (!ended) return -1;
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  std::string argv0_;
};

class DunstFlowTest : public AppFlowTest {
 protected:
  void SetUp() override {
    AppFlowTest::SetUp();
    xvfb_ = std::make_unique<ui::test::PrivateDisplay>(
        1280, 1000, (fnd::Container::root() / "Xvfb.log").string());
    display_ = xvfb_->name();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start (package xvfb)";

    // dunst writes what it shows to a file through its script.
    const auto dir = fnd::Container::root() / "dunst";
    std::filesystem::create_directories(dir);
    shownFile_ = dir / "shown.txt";
    const auto script = dir / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\t%s\\t%s\\t%s\\t%s\\n' \"$DUNST_APP_NAME\" "
                             "\"$DUNST_SUMMARY\" \"$DUNST_BODY\" \"$DUNST_ICON_PATH\" "
                             "\"$DUNST_DESKTOP_ENTRY\" >> '"
                          << shownFile_.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const auto config = dir / "dunstrc";
    std::ofstream(config) << "[global]\n    timeout = 0\n[record]\n    appname = mirvok\n"
                             "    script = "
                          << script.string() << "\n";
    dunst_ = std::make_unique<Child>(std::vector<std::string>{"dunst", "-config", config.string()},
                                     desktopEnvironment());
    ASSERT_TRUE(dunst_->started()) << "dunst did not start (package dunst)";
    ASSERT_TRUE(serviceOwned()) << "dunst did not take the notification service";
    if (const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS")) busBefore_ = before;
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }
  void TearDown() override {
    AppFlowTest::TearDown();
    // The private bus goes with the test: later tests in this process must not call into it.
    if (busBefore_)
      setenv("DBUS_SESSION_BUS_ADDRESS", busBefore_->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ui::Application::shared().usesDesktopOpener = false;
    ui::Application::shared().desktopSpawner = nullptr;
  }

  std::map<std::string, std::string> desktopEnvironment() const {
    return {{"DISPLAY", display_}, {"DBUS_SESSION_BUS_ADDRESS", bus_.address()}};
  }

  // Whether org.freedesktop.Notifications has an owner within a minute.
  bool serviceOwned() {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* c = dbus_connection_open_private(bus_.address().c_str(), &error);
    if (!c || !dbus_bus_register(c, &error)) {
      dbus_error_free(&error);
      return false;
    }
    bool owned = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!owned && std::chrono::steady_clock::now() < end) {
      owned = dbus_bus_name_has_owner(c, "org.freedesktop.Notifications", &error);
      if (!owned) dbus_connection_read_write(c, 50);  // waits on the bus, not a guessed time
    }
    dbus_error_free(&error);
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return owned;
  }

  // The notifications dunst showed: app, summary, body, icon path, desktop entry.
  std::vector<std::vector<std::string>> shown() const {
    std::vector<std::vector<std::string>> all;
    std::ifstream in(shownFile_);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
      fields.resize(5);
      all.push_back(fields);
    }
    return all;
  }

  bool waitForDesktop(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->runUntilIdle();
          return done();
        },
        120);
  }

  size_t pending() {
    size_t n = 0;
    svc::UserNotificationCenter::current()->getPendingNotificationRequests(
        [&](const auto& all) { n = all.size(); });
    driver_->runUntilIdle();
    return n;
  }

  svc::testing::PrivateBus bus_;
  std::optional<std::string> busBefore_;
  std::unique_ptr<ui::test::PrivateDisplay> xvfb_;
  std::unique_ptr<Child> dunst_;
  std::string display_;
  std::filesystem::path shownFile_;
};

TEST_F(DunstFlowTest, AReminderShowsThroughDunstItsActionRoutesAndTheSwitchTurnsThemOff) {
  const std::string news = "https://mirvok.example/news";
  launch();
  // As under the window host: links go to the desktop's opener (recorded here).
  std::vector<std::string> opened;
  ui::Application::shared().usesDesktopOpener = true;
  ui::Application::shared().desktopSpawner = [&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return true;
  };
  const auto center = svc::UserNotificationCenter::current();
  center->requestAuthorization(svc::AuthorizationOption::alert, {});
  center->add({"reminder",
               {"Need a little inspiration?", "Find your look.", true, {{"url", news}}},
               svc::TimeIntervalTrigger{1, false}});
  driver_->advance(1);
  ASSERT_TRUE(waitForDesktop([&] { return !shown().empty(); }));
  const auto n = shown().front();
  EXPECT_EQ(n[0], "mirvok");
  EXPECT_EQ(n[1], "Need a little inspiration?");
  EXPECT_EQ(n[2], "Find your look.");
  EXPECT_TRUE(n[3].ends_with("AppIcon.png") && std::filesystem::exists(n[3])) << n[3];
  EXPECT_EQ(n[4], "mirvok");

  // The person clicks it: dunst invokes its default action, which the app routes.
  Child action({"dunstctl", "action", "0"}, desktopEnvironment());
  ASSERT_EQ(action.wait(), 0);
  ASSERT_TRUE(waitForDesktop([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<std::string>{news});

  // Settings → Notifications off: no reminder is left pending, none is added after.
  center->add({"tomorrow", {"Tomorrow", "", false, {}}, svc::TimeIntervalTrigger{86400, false}});
  ASSERT_EQ(pending(), 1u);
  driver_->tap("home.info");
  driver_->advance(1);
  driver_->tap("info.settings");
  ASSERT_TRUE(waitForView("settings.notifications"));
  driver_->tap("settings.notifications");
  ASSERT_TRUE(waitFor([&] { return pending() == 0; }));
  center->add({"later", {"Later", "", false, {}}, svc::TimeIntervalTrigger{60, false}});
  EXPECT_EQ(pending(), 0u);
}

}  // namespace
}  // namespace mirvok::testing
