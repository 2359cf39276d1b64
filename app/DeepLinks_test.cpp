#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/HomeStandInVC.h"
#include "app/ShellTesting.h"
#include "export/ShortLinkResolving.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Switch.h"

namespace mirvok {
namespace {

using testing::ShellFixture;

// A text that does not parse is reported as a failure, and a file URL is returned so that the test
// can go on. ASSERT_TRUE cannot be used here, as it needs a function returning void.
fnd::URL url(const std::string& text) {
  auto u = fnd::URL::fromString(text);
  EXPECT_TRUE(u) << text;
  return u.value_or(fnd::URL::fileURL("/"));
}

// A screen standing in for an open editor.
class EditorStandIn : public ui::ViewController, public SharedEditPresenting {
 public:
  explicit EditorStandIn(Role role) : role_(role) {}
  Role sharedEditRole() const override { return role_; }
  void presentSharedEdit(const SharedEditParameters& p) override { shown = p; }
  std::optional<SharedEditParameters> shown;

 private:
  Role role_;
};

class FakeResolver : public ShortLinkResolving {
 public:
  // Keeps the completion instead of calling it, so a test chooses when the answer comes, or that
  // none does. A second look-up replaces the completion kept from the first.
  void resolve(const std::string& code, Completion completion) override {
    codes.push_back(code);
    pending = std::move(completion);
  }
  std::vector<std::string> codes;
  Completion pending;
};

class DeepLinks : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    resolver = std::make_shared<FakeResolver>();
    // Installed before the launch, so the fake is in place for every link a test sends.
    ShortLinkResolving::install(resolver);
    launch();
    home = std::dynamic_pointer_cast<HomeStandInVC>(root());
    ASSERT_TRUE(home);
  }
  void TearDown() override {
    ShortLinkResolving::install(nullptr);
    ShellFixture::TearDown();
  }
  // Returns once the presentation has settled. The tests call it while the home screen presents
  // nothing else.
  std::shared_ptr<EditorStandIn> openEditor(SharedEditPresenting::Role role) {
    auto editor = std::make_shared<EditorStandIn>(role);
    editor->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    home->present(editor, false);
    driver->runUntilIdle();
    return editor;
  }
  std::shared_ptr<FakeResolver> resolver;
  std::shared_ptr<HomeStandInVC> home;
};

TEST_F(DeepLinks, ShareQueriesReachTheHomeScreenUnchanged) {
  struct Case {
    const char* link;
    std::optional<SharedEditParameters> shown;
  };
  // A name with an empty value is kept ("b="), one without "=" is dropped ("a"), and the first of
  // repeated names wins (x is 1, not 2). Another scheme, an unknown host or a missing query
  // changes nothing.
  const std::vector<Case> cases = {
      {"mirvok://share?f=KV1&i=0.5", SharedEditParameters{{"f", "KV1"}, {"i", "0.5"}}},
      {"mirvok://share?a&b=&c=1", SharedEditParameters{{"b", ""}, {"c", "1"}}},
      {"mirvok://share?x=1&x=2", SharedEditParameters{{"x", "1"}}},
      {"mirvok://share", std::nullopt},
      {"other://share?f=1", std::nullopt},
      {"https://share?f=1", std::nullopt},
      {"mirvok://unknown?f=1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // An empty edit replaces the previous row's, so an old result cannot satisfy this row.
    home->presentSharedEdit({});
    const auto before = home->shownSharedEdit();
    app->routeDeepLink(url(c.link), nullptr);
    driver->runUntilIdle();
    if (c.shown) EXPECT_EQ(home->shownSharedEdit(), c.shown);
    else EXPECT_EQ(home->shownSharedEdit(), before);
    EXPECT_FALSE(app->pendingSharedEditParameters);
  }
}

TEST_F(DeepLinks, AnOpenEditorOfTheRightKindTakesTheEdit) {
  const auto video = openEditor(SharedEditPresenting::Role::videoEditor);
  app->routeDeepLink(url("mirvok://share?mt=v&p=1"), nullptr);
  // Checked without running the driver: an open editor must have the edit by the time
  // routeDeepLink() returns.
  ASSERT_TRUE(video->shown);
  EXPECT_EQ(video->shown->at("p"), "1");
  // A photo edit with only a video editor open goes to the home screen, which closes it first.
  app->routeDeepLink(url("mirvok://share?p=2"), nullptr);
  // Gives the video editor time to close and the edit time to reach the home screen behind it.
  driver->advance(1);
  EXPECT_FALSE(home->presentedViewController());
  ASSERT_TRUE(home->shownSharedEdit());
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "2");

  const auto photo = openEditor(SharedEditPresenting::Role::photoEditor);
  app->routeDeepLink(url("mirvok://share?mt=p&p=3"), nullptr);
  ASSERT_TRUE(photo->shown);
  EXPECT_EQ(photo->shown->at("p"), "3");
}

TEST_F(DeepLinks, LinksBeforeTheHomeScreenIsReadyWaitAndTheLatestWins) {
  // Without a root controller no screen can take an edit, so it has to wait in the delegate's
  // single slot, where the second replaces the first.
  driver->window().setRootViewController(nullptr);
  app->routeDeepLink(url("mirvok://share?p=first"), nullptr);
  app->routeDeepLink(url("mirvok://share?p=second"), nullptr);
  ASSERT_TRUE(app->pendingSharedEditParameters);
  EXPECT_EQ(app->pendingSharedEditParameters->at("p"), "second");
  const auto fresh = HomeStandInVC::make();
  driver->window().setRootViewController(fresh);
  // Once it has appeared, the new home screen calls takePendingSharedEdit(), which also empties
  // the slot.
  driver->runUntilIdle();
  EXPECT_FALSE(app->pendingSharedEditParameters);
  ASSERT_TRUE(fresh->shownSharedEdit());
  EXPECT_EQ(fresh->shownSharedEdit()->at("p"), "second");
}

TEST_F(DeepLinks, UniversalLinksOnTheWebHosts) {
  struct Case {
    const char* link;
    bool taken;
    std::optional<std::string> shownP;
    std::optional<std::string> resolvedCode;
  };
  // Hosts and the leading path part match in any letter case, but a short code keeps its own
  // ("AbC123"). "/e" must be a whole path part, so "/explore" is not taken, and neither is "/l/"
  // without a code.
  const std::vector<Case> cases = {
      {"https://mirvok.app/e?p=1", true, "1", std::nullopt},
      {"https://WWW.Mirvok.APP/e/anything?p=2&q", true, "2", std::nullopt},
      {"https://mirvok-web.example.net/E/?p=3", true, "3", std::nullopt},
      {"https://mirvok.app/L/AbC123", true, std::nullopt, "AbC123"},
      {"https://mirvok.app/l/", false, std::nullopt, std::nullopt},
      {"https://mirvok.app/explore", false, std::nullopt, std::nullopt},
      {"https://elsewhere.app/e?p=4", false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    home->presentSharedEdit({});
    resolver->codes.clear();
    EXPECT_EQ(app->handleUniversalLink(url(c.link), scene()), c.taken);
    driver->runUntilIdle();
    if (c.shownP) EXPECT_EQ(home->shownSharedEdit()->at("p"), *c.shownP);
    else EXPECT_TRUE(home->shownSharedEdit()->empty());
    if (c.resolvedCode) EXPECT_EQ(resolver->codes, std::vector<std::string>{*c.resolvedCode});
    else EXPECT_TRUE(resolver->codes.empty());
    // Only the short-link row leaves a look-up open. It is answered with an error and its alert
    // closed, so neither spinner nor alert reaches the next row; clearing the completion keeps it
    // from being called again.
    if (resolver->pending) {
      resolver->pending(std::nullopt, fnd::Error("unknown"));
      resolver->pending = nullptr;
      driver->runUntilIdle();
      driver->chooseAlertAction("OK");
      driver->runUntilIdle();
    }
  }
}

TEST_F(DeepLinks, CraftedShortCodesNeverReachTheLookUp) {
  // The codes accepted elsewhere here have six letters or digits. These have a further path part,
  // dots, an encoded slash, five or seven characters, or a hyphen among six.
  for (const char* link : {"https://mirvok.app/l/a/b", "https://mirvok.app/l/..",
                           "https://mirvok.app/l/ab%2Fcd", "https://mirvok.app/l/abc12",
                           "https://mirvok.app/l/abc1234", "https://mirvok.app/l/abc-12"}) {
    SCOPED_TRACE(link);
    // The link still counts as taken: it has the short-link form, so the app answers it with an
    // alert.
    EXPECT_TRUE(app->handleUniversalLink(url(link), scene()));
    driver->runUntilIdle();
    EXPECT_TRUE(resolver->codes.empty());
    const auto alert = driver->alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, "Link not found");
    EXPECT_EQ(alert->message, "This edit link could not be loaded.");
    ASSERT_TRUE(driver->chooseAlertAction("OK"));
    driver->runUntilIdle();
  }
}

TEST_F(DeepLinks, AResolvedShortLinkRoutesItsParameters) {
  ASSERT_TRUE(app->handleUniversalLink(url("https://mirvok.app/l/Zx9Yw8"), scene()));
  driver->runUntilIdle();
  // Held here because the delegate drops its own pointer when the answer comes, and the view's
  // removal is checked after that.
  const auto spinner = app->linkSpinner();
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->tag(), AppDelegate::kLinkSpinnerTag);
  EXPECT_TRUE(spinner->superview());
  resolver->pending(SharedEditParameters{{"p", "9"}, {"mt", "p"}}, std::nullopt);
  driver->runUntilIdle();
  EXPECT_FALSE(spinner->superview());
  EXPECT_FALSE(app->linkSpinner());
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "9");
}

TEST_F(DeepLinks, AShortLinkWithoutAnswerTimesOut) {
  ASSERT_TRUE(app->handleUniversalLink(url("https://mirvok.app/l/Zx9Yw8"), scene()));
  // The limit is 10 s, so this stops at 9.5 s with the spinner still up; the next step reaches
  // 10.5 s, past it.
  driver->advance(AppDelegate::kLinkSpinnerTimeout - 0.5);
  EXPECT_TRUE(app->linkSpinner());
  EXPECT_FALSE(driver->alert());
  driver->advance(1);
  EXPECT_FALSE(app->linkSpinner());
  ASSERT_TRUE(driver->alert());
  ASSERT_TRUE(driver->chooseAlertAction("OK"));
  driver->runUntilIdle();
  // The late answer is dropped.
  resolver->pending(SharedEditParameters{{"p", "late"}}, std::nullopt);
  driver->runUntilIdle();
  // No edit was ever shown in this test, so even an empty one set by the late answer would fail
  // here.
  EXPECT_FALSE(home->shownSharedEdit());
}

TEST_F(DeepLinks, NewsOpensFromTheHomeScreenOrOverTheOpenScreen) {
  app->routeDeepLink(url("mirvok://news"), nullptr);
  driver->runUntilIdle();
  EXPECT_EQ(root(), home);  // no second home screen
  ASSERT_TRUE(home->presentedViewController());
  EXPECT_TRUE(driver->find("news.standIn"));
  // Closes the news page, so the home screen is free to present the editor.
  home->dismiss(false);
  driver->runUntilIdle();

  const auto editor = openEditor(SharedEditPresenting::Role::photoEditor);
  app->routeDeepLink(url("mirvok://news"), nullptr);
  driver->runUntilIdle();
  EXPECT_EQ(root(), home);
  EXPECT_EQ(home->presentedViewController(), editor);  // the editor stays open
  ASSERT_TRUE(editor->presentedViewController());
  // Dismisses what the editor presents, the news page, and not the editor itself, as the last
  // check confirms.
  editor->dismiss(false);
  driver->runUntilIdle();
  EXPECT_EQ(topPresentedViewController(root()), editor);
}

TEST_F(DeepLinks, NewsWithoutAHomeScreenMakesOne) {
  // With no root there is nothing to present from, so the delegate has to install a home screen
  // first and open the news over it.
  driver->window().setRootViewController(nullptr);
  app->routeDeepLink(url("mirvok://news"), nullptr);
  driver->runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<HomeStandInVC>(root()));
  EXPECT_TRUE(driver->find("news.standIn"));
}

TEST_F(DeepLinks, ApplicationHandOffsReportButOpenURLRoutesNothing) {
  fnd::LogCapture capture;
  EXPECT_TRUE(app->openURL(url("mirvok://share?p=1&q"), {}));
  EXPECT_TRUE(capture.contains("Query param: p = 1"));
  // A name without "=" is reported as nil, though a shared edit leaves it out.
  EXPECT_TRUE(capture.contains("Query param: q = nil"));
  EXPECT_FALSE(home->shownSharedEdit());
  // Without "//" the URL has no host: "share" is its path, and the link is refused.
  EXPECT_FALSE(app->openURL(url("mirvok:share"), {}));
  EXPECT_TRUE(app->continueUserActivity(url("https://mirvok.app/e?p=5")));
  ASSERT_TRUE(home->shownSharedEdit());
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "5");
  // The result is true for a foreign host too, so only the unchanged edit shows that nothing was
  // routed.
  EXPECT_TRUE(app->continueUserActivity(url("https://elsewhere.app/e?p=6")));
  EXPECT_EQ(home->shownSharedEdit()->at("p"), "5");
}

}  // namespace
}  // namespace mirvok
