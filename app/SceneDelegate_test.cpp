/*
 * Launches the application headless through the shell fixture and checks what the scene delegate
 * does with links, activation and the saved appearance, then how command-line links become scene
 * options. The scene tests put a fake catalog in the process-wide slot before launching, because
 * activation already asks it to sync. Time moves only when a test advances the driver's clock,
 * which makes the sync throttle exact. Link handling is observed through the captured log, the
 * presented page and the parameters the home screen received.
 */
#include "app/SceneDelegate.h"

#include <gtest/gtest.h>

#include "app/HomeStandInVC.h"
#include "app/LaunchArguments.h"
#include "app/LaunchHandoff.h"
#include "app/ShellTesting.h"
#include "export/ShortLinkResolving.h"
#include "home/EditsCatalogSyncing.h"
#include "home/testdata/FakeCatalogSyncing.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "ui/AppearanceMode.h"

namespace mirvok {
namespace {

using testing::ShellFixture;

using FakeCatalog = test::FakeCatalogSyncing;

// Records the codes it is asked for and drops the completion, so a short link never resolves in
// these tests.
class FakeResolver : public ShortLinkResolving {
 public:
  void resolve(const std::string& code, Completion) override { codes.push_back(code); }
  std::vector<std::string> codes;
};

// Adds the fake catalog to the shell fixture. SetUp only installs it; each test calls launch()
// itself, after preparing defaults or a resolver.
class Scenes : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    catalog = std::make_shared<FakeCatalog>();
    EditsCatalogSyncing::install(catalog);
  }
  // The installed objects are process-wide, so both slots are emptied here or the next test would
  // see this one's fakes. Clearing the resolver is harmless in tests that installed none.
  void TearDown() override {
    EditsCatalogSyncing::install(nullptr);
    ShortLinkResolving::install(nullptr);
    ShellFixture::TearDown();
  }
  // One trip to the background and back, lasting the given seconds on the manual clock. The final
  // drain lets work queued by the activation finish before the test looks.
  void cycle(double seconds) {
    ui::Application::shared().enterBackground();
    driver->advance(seconds);
    ui::Application::shared().becomeActive();
    driver->runUntilIdle();
  }
  std::shared_ptr<FakeCatalog> catalog;
};

TEST_F(Scenes, AUniversalLinkIsHandledBeforeTheURLContext) {
  const auto resolver = std::make_shared<FakeResolver>();
  ShortLinkResolving::install(resolver);
  fnd::LogCapture capture;
  // The first list holds the URL contexts and the second the user-activity URLs, so the link
  // handled first is written second.
  launch({{"mirvok://share?p=ctx"}, {"https://mirvok.app/e?p=ul"}});
  const auto home = std::dynamic_pointer_cast<HomeStandInVC>(root());
  ASSERT_TRUE(home);
  const auto lines = capture.lines();
  const auto universal = std::find(lines.begin(), lines.end(),
                                   "🔗 scene(_:willConnectTo:) Universal Link: https://mirvok.app/e?p=ul");
  const auto context = std::find(lines.begin(), lines.end(),
                                 "🔗 scene(_:willConnectTo:) received URL: mirvok://share?p=ctx");
  ASSERT_NE(universal, lines.end());
  ASSERT_NE(context, lines.end());
  // Both iterators point into the same vector of lines, so the smaller one was logged earlier.
  EXPECT_LT(universal, context);
  // The home screen had not appeared yet: the latest link waited for it.
  EXPECT_FALSE(app->pendingSharedEditParameters);
  ASSERT_TRUE(home->shownSharedEdit());
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "ctx");
}

TEST_F(Scenes, SceneURLsAndHandedLinksTakeTheNotificationsRoutes) {
  // Tells whether the last link brought up the news page, then dismisses whatever is presented so
  // that the next link starts from the bare home screen. The queue is drained before looking and
  // again after the dismissal.
  const auto shown = [&] {
    driver->runUntilIdle();
    const bool news = driver->find("news.standIn") != nullptr;
    if (root()->presentedViewController()) root()->dismiss(false);
    driver->runUntilIdle();
    return news;
  };
  launch({{"mirvok://news"}, {}});
  EXPECT_TRUE(shown());
  auto& delegate = *scene()->delegate;
  delegate.openURLContexts(*scene(), {"mirvok://news"});
  EXPECT_TRUE(shown());
  routeHandedLink("mirvok://news");  // a second start's link
  EXPECT_TRUE(shown());
  // An unknown host presents nothing.
  delegate.openURLContexts(*scene(), {"mirvok://nowhere"});
  EXPECT_FALSE(shown());
  delegate.openURLContexts(*scene(), {"mirvok://share?p=1"});
  const auto home = std::dynamic_pointer_cast<HomeStandInVC>(root());
  ASSERT_TRUE(home->shownSharedEdit());
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "1");
  delegate.continueUserActivity(*scene(), "https://mirvok.app/e?p=2");
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "2");
}

TEST_F(Scenes, TheCatalogSyncIsThrottledToAMinute) {
  launch();
  EXPECT_EQ(catalog->syncs, 1);  // the first activation always syncs
  // At 59 s the sync is not due; one more second makes 60, and reaching the interval exactly
  // counts. The skipped activation must not count as an attempt, or the second gap would be only 1
  // s.
  cycle(59);
  EXPECT_EQ(catalog->syncs, 1);
  cycle(1);
  EXPECT_EQ(catalog->syncs, 2);
}

TEST_F(Scenes, ActivationResetsTheBadgeAndAppliesTheAppearance) {
  // Only the older flag is stored, so launching must convert it: true becomes mode 2 and the flag
  // itself is removed.
  fnd::UserDefaults::standard()->set("isDark", true);
  launch();
  EXPECT_EQ(driver->window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
  EXPECT_FALSE(fnd::UserDefaults::standard()->object("isDark"));
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("appearanceMode"), 2);
  // Both values change while the application is active, so the next activation has to reset the
  // badge and read the mode afresh.
  ui::Application::shared().applicationIconBadgeNumber = 4;
  fnd::UserDefaults::standard()->set("appearanceMode", 1);
  cycle(1);
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber, 0);
  EXPECT_EQ(driver->window().overrideUserInterfaceStyle(), ui::UserInterfaceStyle::light);
}

TEST_F(Scenes, AppearanceModesLoadAsSaved) {
  struct Case {
    std::optional<int64_t> mode;
    std::optional<bool> isDark;
    AppearanceMode expected;
    int64_t stored;
  };
  // A stored mode wins over the flag: 1 with isDark true loads as light. With no mode the flag
  // decides and its mode is written back, false as 1 and true as 2. An unknown 7 loads as
  // automatic but stays stored as 7.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, AppearanceMode::automatic, 0},
      {std::nullopt, false, AppearanceMode::light, 1},
      {std::nullopt, true, AppearanceMode::dark, 2},
      {1, true, AppearanceMode::light, 1},
      {7, std::nullopt, AppearanceMode::automatic, 7},
  };
  auto defaults = fnd::UserDefaults::standard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Loading may write a mode, so both keys are removed before each case sets its own.
    defaults->removeObject("appearanceMode");
    defaults->removeObject("isDark");
    if (c.mode) defaults->set("appearanceMode", *c.mode);
    if (c.isDark) defaults->set("isDark", *c.isDark);
    EXPECT_EQ(loadAppearanceMode(), c.expected);
    EXPECT_EQ(defaults->integer("appearanceMode"), c.stored);
  }
}

}  // namespace
}  // namespace mirvok

namespace mirvok {
namespace {

TEST(LaunchArguments, LinksOnTheCommandLineBecomeSceneOptions) {
  // The array has seven entries including the program name. The option words, the file name and
  // the plain word must end up in neither list.
  const char* argv[] = {"mirvok", "--headless", "--screenshot", "shot.png",
                        "mirvok://share?f=KV1", "https://mirvok.app/e?p=1", "plain"};
  const auto options = sceneOptionsFromArguments(7, argv);
  EXPECT_EQ(options.urlContexts, std::vector<std::string>{"mirvok://share?f=KV1"});
  EXPECT_EQ(options.userActivityURLs, std::vector<std::string>{"https://mirvok.app/e?p=1"});
}

}  // namespace
}  // namespace mirvok
