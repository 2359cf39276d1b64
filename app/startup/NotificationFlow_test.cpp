// Reminders through the whole app: a request reaches the desktop's notification service (a
// private bus and a recording service), and a click on it routes as a tap does.

#include <map>

#include "app/startup/FlowTesting.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/services/UserNotificationCenter.h"
#include "platform/services/testdata/NotificationBus.h"

namespace mirvok::testing {
namespace {

class NotificationFlowTest : public AppFlowTest {
 protected:
  void SetUp() override {
    AppFlowTest::SetUp();
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }

  // Lets the app's notification link and the service's thread answer, the clock standing.
  bool waitForDesktop(const std::function<bool()>& done) {
    return fnd::RunLoop::main().runUntil(
        [&] {
          driver_->runUntilIdle();
          return done();
        },
        fnd::test::kWaitBound);
  }

  svc::testing::PrivateBus bus_;
  svc::testing::NotificationServer server_{bus_.address()};
};

TEST_F(NotificationFlowTest, AReminderShowsOnTheDesktopAndAClickRoutesItsPayload) {
  const std::string guide = "https://www.example.invalid/create-your-own-edits/";
  struct Case {
    const char* name;
    std::map<std::string, std::string> payload;
    const char* screen;  // shown after the click; none: the gallery stays on top
    std::vector<std::string> opened;
  };
  const std::vector<Case> cases = {
      {"a deeplink opens its page", {{"deeplink", "mirvok://news"}}, "news.message", {}},
      {"a url opens outside the app", {{"url", guide}}, nullptr, {guide}},
      {"the deeplink goes before the url",
       {{"deeplink", "mirvok://news"}, {"url", guide}},
       "news.message",
       {}},
      {"a deeplink that is no URL falls back to the url",
       {{"deeplink", "not a link"}, {"url", guide}},
       nullptr,
       {guide}},
  };
  size_t shownBefore = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch();
    const auto center = svc::UserNotificationCenter::current();
    center->requestAuthorization(svc::AuthorizationOption::alert, {});
    center->add({"reminder",
                 {"Need a little inspiration?", "Find your look in Edits.", true, c.payload},
                 svc::TimeIntervalTrigger{1, false}});
    driver_->advance(0.5);
    EXPECT_EQ(server_.shown().size(), shownBefore);
    driver_->advance(0.5);
    ASSERT_TRUE(waitForDesktop([&] { return server_.shown().size() == shownBefore + 1; }));
    const auto shown = server_.shown().back();
    shownBefore = server_.shown().size();
    EXPECT_EQ(shown.summary, "Need a little inspiration?");
    EXPECT_EQ(shown.body, "Find your look in Edits.");

    server_.click(shown.id);
    if (c.screen) {
      ASSERT_TRUE(waitForDesktop([&] { return driver_->find(c.screen) != nullptr; }));
    } else {
      ASSERT_TRUE(waitForDesktop([&] { return !ui::Application::shared().openedURLs().empty(); }));
      EXPECT_EQ(driver_->topViewController(), home_);
    }
    EXPECT_EQ(ui::Application::shared().openedURLs(), c.opened);
    quit();
  }
}

// A reminder whose time passed while the app was closed comes at the next start; one removed
// before does not.
TEST_F(NotificationFlowTest, AReminderDueWhileTheAppWasClosedComesAtTheNextStart) {
  launch();
  const auto center = svc::UserNotificationCenter::current();
  center->requestAuthorization(svc::AuthorizationOption::alert, {});
  center->add({"missed",
               {"Did you run out of photos?", "Mirvok is still here.", true, {}},
               svc::TimeIntervalTrigger{3600, false}});
  center->add({"dropped", {"Gone", "", true, {}}, svc::TimeIntervalTrigger{1800, false}});
  center->removePendingNotificationRequests({"dropped"});
  driver_->runUntilIdle();
  const auto kept = fnd::Container::applicationSupport() / "Notifications" / "pending.json";
  auto stored = fnd::parseJSON(fnd::readString(kept));
  quit();

  // The app is closed for two hours: its timers went with it, its home kept the request.
  center->removeAllPendingNotificationRequests();
  ASSERT_EQ(stored["pending"].size(), 1u);
  stored["pending"][0]["fireDate"] = stored["pending"][0]["fireDate"].get<double>() - 7200;
  fnd::writeAtomically(kept, stored.dump());
  EXPECT_TRUE(server_.shown().empty());

  launch();
  ASSERT_TRUE(waitForDesktop([&] { return !server_.shown().empty(); }));
  driver_->advance(3600);
  fnd::RunLoop::main().runUntilIdle();
  const auto shown = server_.shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].summary, "Did you run out of photos?");
  EXPECT_EQ(shown[0].body, "Mirvok is still here.");
}

}  // namespace
}  // namespace mirvok::testing
