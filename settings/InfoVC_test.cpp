/*
 * Drives the info menu as a user would: the controller comes from the "Main" storyboard, a
 * ui::Driver hosts it and taps rows by identifier, and results are read back from presented
 * controllers, opened URLs, alerts, log records and the analytics file. Two plain tests need no
 * hosted screen and call the text, height and dot helpers directly. The others share process-wide
 * state, the ui::Application and the photo-access status, which the fixture resets around them.
 * Presentations and queued work need d.advance or d.runUntilIdle before their outcome is asserted.
 */
#include "settings/InfoVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "Model/AppConfiguration.h"
#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringFolding.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/Analytics.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/DesktopDialogs.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PresentationController.h"
#include "settings/HelpCenterVC.h"
#include "settings/SettingsScreens.h"
#include "settings/ToolDetailsVC.h"
#include "settings/WebPages.h"
#include "settings/WhatsnewVC.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"
#include "ui/testdata/KitEnvironment.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok {
namespace {

using ph::AuthorizationStatus;

class InfoVCTest : public test::BackOfficeFixture {
 protected:
  // The screens are registered before make() asks the storyboard for one by name, and the reset
  // keeps URLs opened by an earlier test out of openedURLs().
  void SetUp() override {
    BackOfficeFixture::SetUp();
    registerSettingsScreens();
    ui::Application::shared().reset();
  }
  // These settings outlive a test because they sit on shared objects. Clearing the spawner matters
  // most: a test may install a lambda that refers to its own locals, which are gone once its body
  // ends.
  void TearDown() override {
    ui::Application::shared().usesDesktopOpener = false;
    ui::Application::shared().desktopSpawner = nullptr;
    ui::Application::shared().desktopOpener = "xdg-open";
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       AuthorizationStatus::notDetermined);
    BackOfficeFixture::TearDown();
  }
  // The cast is unchecked, so it relies on the registration in SetUp tying "InfoVC" to an InfoVC.
  static std::shared_ptr<InfoVC> make() {
    return std::static_pointer_cast<InfoVC>(ui::Storyboard::instantiate("Main", "InfoVC"));
  }
  // Finds the dots that sit beside the settings label. It looks at direct children of the label's
  // superview, so a dot inside a control would not be found. Returning a list rather than the
  // first match lets the tests catch duplicates.
  static std::vector<std::shared_ptr<ui::View>> dots(InfoVC& info) {
    std::vector<std::shared_ptr<ui::View>> out;
    for (const auto& v : info.settingsLabel.lock()->superview()->subviews())
      if (v->tag() == kLimitedAccessDotTag) out.push_back(v);
    return out;
  }
};

TEST(InfoTexts, VersionLineAndSheetHeight) {
  EXPECT_EQ(infoVersionLine("3.2"), "MIRVOK VERSION 3.2");
  EXPECT_EQ(infoVersionLine(std::nullopt), "MIRVOK VERSION 1.0");
  // The height is content plus bottom inset plus 44: 400 + 34 + 44 = 478, and 444 without an
  // inset.
  EXPECT_EQ(settingsSheetHeight(400, 34), 478);
  EXPECT_EQ(settingsSheetHeight(400, 0), 444);
}

TEST_F(InfoVCTest, SetsUpItsHeader) {
  test::loadBundleOnce();  // the screen's own fonts, for whole texts
  auto info = make();
  ui::Driver d(info);
  // The expected text is built from the running bundle's own version, so the check holds for
  // whatever version it carries.
  EXPECT_EQ(info->versionLabel.lock()->text(), infoVersionLine(fnd::Bundle::main().shortVersion()));
  EXPECT_EQ(info->titleLabel.lock()->text(), "MADE BY YOU. NOT GENERATED.");
  EXPECT_EQ(info->promoHeigh, 460);
  EXPECT_EQ(info->infoBgImageView.lock()->frame().height(), 460);
  const auto desc = info->descLabel.lock();
  ASSERT_TRUE(desc->attributedText());
  // 41 characters reach exactly to the full stop of the first sentence; the text after it is left
  // open.
  EXPECT_EQ(desc->text().substr(0, 41), "This is where your images get their feel.");
  // Looks at the first run's paragraph style, so a description split into several runs is checked
  // at its start.
  const auto& paragraph = desc->attributedText()->runs().front().attributes.paragraphStyle;
  ASSERT_TRUE(paragraph);
  EXPECT_EQ(paragraph->lineHeightMultiple, 0.85);
  EXPECT_EQ(d.clippedTexts(), std::vector<std::string>{});
  test::saveScreenshot(d, "info");
}

TEST_F(InfoVCTest, TheLimitedAccessDotFollowsThePhotoAccess) {
  const struct {
    AuthorizationStatus status;
    bool shown;
  } cases[] = {{AuthorizationStatus::limited, true},
               {AuthorizationStatus::authorized, false},
               {AuthorizationStatus::denied, false},
               {AuthorizationStatus::notDetermined, false}};
  // The access is set before the menu is made, so the first look at the dot shows what loading
  // alone decided. A dot exists in all four cases and the access changes its hidden flag, not its
  // presence.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite, c.status);
    auto info = make();
    ui::Driver d(info);
    auto found = dots(*info);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->isHidden(), !c.shown);
    const auto label = info->settingsLabel.lock();
    // Six points right of the label and centred on it: an 8-point dot starts 4 points above the
    // label's middle. The corner radius of 4 makes it a circle.
    EXPECT_EQ(found[0]->frame(),
              cg::Rect(label->frame().maxX() + 6, label->frame().midY() - 4, 8, 8));
    EXPECT_EQ(found[0]->layer().cornerRadius(), 4);
    // Coming back to the foreground never adds a second dot.
    ui::Application::shared().enterBackground();
    ui::Application::shared().becomeActive();
    d.runUntilIdle();
    EXPECT_EQ(dots(*info).size(), 1u);
  }
  // The access changes while the menu shows: the next activation follows it.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     AuthorizationStatus::authorized);
  auto info = make();
  ui::Driver d(info);
  // Changed after the menu is on screen, so what reveals the dot below has to be the activation
  // and not the loading of the view.
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     AuthorizationStatus::limited);
  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  // Read straight after becomeActive with no idle run between, so the refresh has to happen within
  // the activation itself.
  EXPECT_FALSE(dots(*info)[0]->isHidden());
}

TEST(LimitedAccessDot, OnTheControlItself) {
  auto control = ui::View::make(cg::Rect(0, 0, 40, 30));
  control->setClipsToBounds(true);
  // Without onSuperview the dot goes inside the control, flush with the top right corner: x is 40
  // - 10 = 30 and y is 0.
  const auto dot = addLimitedAccessDot(control, false);
  EXPECT_EQ(dot->superview(), control);
  EXPECT_FALSE(control->clipsToBounds());
  EXPECT_EQ(dot->frame(), cg::Rect(30, 0, 10, 10));
  EXPECT_EQ(dot->layer().cornerRadius(), 5);
  // A dot that took touches would swallow taps meant for the control under it.
  EXPECT_FALSE(dot->isUserInteractionEnabled());
  EXPECT_EQ(dot->tag(), kLimitedAccessDotTag);
}

TEST_F(InfoVCTest, SettingsSheetOpensAtItsStartHeightThenFitsItsRows) {
  auto info = make();
  ui::Driver d(info);
  d.tap("info.settings");
  // Gives the sheet time to appear and its rows time to report a height, which the detent checks
  // below depend on.
  d.advance(1);
  const auto sheet = info->presentedViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<sui::HostingController>(sheet));
  EXPECT_EQ(sheet->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  auto* controller = sheet->sheetPresentationController();
  EXPECT_EQ(controller->preferredCornerRadius, 20);
  ASSERT_EQ(controller->detents.size(), 1u);
  EXPECT_EQ(controller->detents[0].identifier, InfoVC::kSettingsDetent);
  // Resolves the detent against a maximum height of 1000, with the rest of the context left at its
  // defaults.
  const double fitted = *controller->detents[0].resolvedValue({1000, {}});
  // The rows reported their height: the sheet left its start height for it.
  EXPECT_NE(fitted, InfoVC::kSettingsStartHeight);
  // 44 plus the inset is the height for empty content, so exceeding it shows that the rows
  // reported a positive height.
  EXPECT_GT(fitted, 44 + d.window().safeAreaInsets().bottom);

  // A later report resizes the shown sheet.
  info->settingsContentHeightChanged(400);
  d.advance(1);
  const double inset = d.window().safeAreaInsets().bottom;
  // The same controller pointer is read again: the sheet in place takes the new height, 400 + 44 +
  // inset, and is not presented anew.
  EXPECT_EQ(*controller->detents[0].resolvedValue({1000, {}}), 444 + inset);
  // The view is taller than the detent by the screen's own bottom inset, which the detent value
  // leaves out.
  EXPECT_EQ(sheet->view()->frame().height(), 444 + inset + d.window().screenSafeAreaInsets().bottom);
}

TEST_F(InfoVCTest, OutsideLinksAndEvents) {
  auto info = make();
  ui::Driver d(info);
  const auto& config = AppConfiguration::shared();
  auto& app = ui::Application::shared();
  // No desktop opener is in use here, so the application records the links in tap order, and
  // Instagram gets its app link rather than the web profile.
  d.tap("info.rateUs");
  d.tap("info.instagram");
  d.tap("info.website");
  const std::vector<std::string> opened = {websiteURL(config)->absoluteString(),
                                           instagramAppLink(config),
                                           websiteURL(config)->absoluteString()};
  EXPECT_EQ(app.openedURLs(), opened);

  d.tap("info.share");
  d.runUntilIdle();
  auto share = std::dynamic_pointer_cast<ui::ActivityViewController>(info->presentedViewController());
  ASSERT_TRUE(share);
  EXPECT_EQ(share->activityItems(),
            (std::vector<std::string>{"I think you will like this app.",
                                      websiteURL(config)->absoluteString()}));
  fnd::LogCapture log;
  // Ends the share with no chosen activity and not completed, which is how a cancel looks. The
  // expected Swedish log text says that the user cancelled or backed out without choosing
  // anything.
  share->finish(std::nullopt, false);
  d.advance(1);
  EXPECT_TRUE(log.contains("Användaren avbröt (Cancel) eller backade ur utan att välja något"));
}

// On the desktop the recommendation and the rating lead to the app's web page: nothing said or
// opened from the menu or the rating sheet names a phone store.
TEST_F(InfoVCTest, TheShareTextAndTheRatingNameTheWebsiteAndNoStore) {
  const auto& config = AppConfiguration::shared();
  const std::string site = websiteURL(config)->absoluteString();
  // An empty ID would be found at position 0 of every text, and the search at the end would then
  // fail for a reason unrelated to the texts.
  ASSERT_FALSE(config.appStoreID.empty());
  auto info = make();
  ui::Driver d(info);
  std::vector<std::string> said;
  // Walks the view tree and gathers label texts. It is a std::function because the lambda has to
  // call itself by name.
  std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&v)) said.push_back(label->text());
    for (const auto& child : v.subviews()) collect(*child);
  };
  collect(*info->view());
  d.tap("info.rateUs");
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{site});
  d.tap("info.share");
  d.runUntilIdle();
  const auto share =
      std::dynamic_pointer_cast<ui::ActivityViewController>(info->presentedViewController());
  ASSERT_TRUE(share);
  const auto items = share->activityItems();
  EXPECT_NE(std::find(items.begin(), items.end(), site), items.end());
  said.insert(said.end(), items.begin(), items.end());
  said.push_back(ui::Application::shared().openedURLs().front());
  // Asking for view() loads the rating screen without presenting it, which is enough to read its
  // labels.
  collect(*ui::Storyboard::instantiate("Main", "RateusVC")->view());
  // Proves that the walk reached the rating screen's labels; with nothing collected, the loop
  // below would pass without testing anything.
  EXPECT_NE(std::find(said.begin(), said.end(), "RATE US"), said.end());
  for (const auto& text : said) {
    SCOPED_TRACE(text);
    // Uppercasing first lets one search catch "store", "Store" and "STORE".
    EXPECT_EQ(fnd::uppercased(text).find("STORE"), std::string::npos);
    EXPECT_EQ(text.find(config.appStoreID), std::string::npos);
  }
}

// Sent from the share sheet (its copy): the share is logged and recorded once; the menu stays.
TEST_F(InfoVCTest, ASharedRecommendationIsLoggedAndRecorded) {
  auto info = make();
  ui::Driver d(info);
  // Collection is switched on just for the share and off again before the file is read, so the
  // setting does not leak into other tests.
  svc::Analytics::setAnalyticsCollectionEnabled(true);
  d.tap("info.share");
  d.advance(1);
  // Capturing starts once the share sheet is up, so the matched line comes from the copy and not
  // from opening the sheet.
  fnd::LogCapture log;
  d.tap("activity.copy");
  d.advance(2);
  svc::Analytics::setAnalyticsCollectionEnabled(false);
  EXPECT_TRUE(log.contains("Användaren skickade appen"));
  std::ifstream in(fnd::Container::logs() / "analytics.jsonl");
  int shares = 0;
  // The file holds one JSON object per line. Each comparison yields 0 or 1, so the sum is the
  // number of share events and a double record would show as 2.
  for (std::string line; std::getline(in, line);)
    shares += fnd::parseJSON(line)["event"] == "shareToFriend";
  EXPECT_EQ(shares, 1);
  EXPECT_FALSE(info->presentedViewController());
  EXPECT_EQ(d.topViewController(), info);
}

// On the desktop the app's Instagram link opens nothing, so its web profile opens; a link the
// desktop's opener fails on says so on screen and in the log.
TEST_F(InfoVCTest, OnTheDesktopLinksGoWhereTheDesktopCanOpenThem) {
  auto& app = ui::Application::shared();
  std::vector<std::string> handed;
  bool opens = true;
  app.usesDesktopOpener = true;
  // Stands in for starting a process: it notes the last argument, the URL, and reports success or
  // failure through `opens`, which the test flips halfway. Both locals are captured by reference.
  app.desktopSpawner = [&](const std::vector<std::string>& argv) {
    handed.push_back(argv.back());
    return opens;
  };
  auto info = make();
  ui::Driver d(info);
  const auto& config = AppConfiguration::shared();
  d.tap("info.instagram");
  d.runUntilIdle();
  // A single entry shows that the app link was not handed to the desktop before the web profile.
  EXPECT_EQ(handed, std::vector<std::string>{instagramWebLink(config)->absoluteString()});

  opens = false;
  fnd::LogCapture log;
  d.tap("info.website");
  d.runUntilIdle();
  bool failureLogged = false;
  for (const auto& r : log.records())
    failureLogged |= r.level == fnd::LogLevel::error && r.message.find("failed") != std::string::npos;
  EXPECT_TRUE(failureLogged);
  ASSERT_TRUE(d.alert());  // said over the menu too
  // The alert lies over the menu and has to go before the next row can be tapped.
  EXPECT_TRUE(d.chooseAlertAction("OK"));
  // A page screen reports the same failure differently: in its own "web.opened" label rather than
  // in an alert.
  d.tap("info.support");
  d.advance(1);
  const auto said = std::dynamic_pointer_cast<ui::Label>(d.require("web.opened"));
  ASSERT_TRUE(said);
  EXPECT_EQ(said->text(), svc::WebView::kNotOpenedMessage);
}

// A missing or failing opener is said over the menu for every row that opens a page.
TEST_F(InfoVCTest, ALinkNothingOpensIsSaidOnScreen) {
  auto& app = ui::Application::shared();
  app.usesDesktopOpener = true;
  const auto& config = AppConfiguration::shared();
  // Two ways to fail: a path that does not exist cannot be started at all, while `false` starts
  // and exits with a non-zero status. The second is known only after the process has ended.
  struct Case {
    const char* opener;
    const char* row;
    std::string url;
  } cases[] = {
      {"/nonexistent/opener", "info.website", webPageURL(config, "/")->absoluteString()},
      {"/nonexistent/opener", "info.rateUs", websiteURL(config)->absoluteString()},
      {"/nonexistent/opener", "info.instagram", instagramWebLink(config)->absoluteString()},
      {"false", "info.website", webPageURL(config, "/")->absoluteString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.opener) + " " + c.row);
    app.desktopOpener = c.opener;
    auto info = make();
    ui::Driver d(info);
    d.tap(c.row);
    // No spawner is installed here, so a real opener is tried and its result can arrive after the
    // tap returns. The wait ends as soon as the alert shows, or after the limit of 5.
    fnd::RunLoop::main().runUntil([&] { return d.alert() != nullptr; }, 5);
    d.runUntilIdle();
    const auto alert = d.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle, "Couldn't open the page");
    EXPECT_NE(alert->message.value_or("").find(c.url), std::string::npos) << *alert->message;
    EXPECT_TRUE(d.chooseAlertAction("OK"));
    d.runUntilIdle();
    // With the alert answered the menu is on top again, so the failure neither closed it nor left
    // anything over it.
    EXPECT_EQ(d.topViewController(), info);
  }
}

TEST_F(InfoVCTest, HelpCentreAndNewsOpenOverTheMenu) {
  auto info = make();
  ui::Driver d(info);
  d.tap("info.support");
  d.advance(1);
  auto help = std::dynamic_pointer_cast<HelpCenterVC>(info->presentedViewController());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
  EXPECT_EQ(help->closeButton->frame(), cg::Rect(20, 20, 80, 30));
  EXPECT_EQ(help->webView->frame().minY(), 58);
  EXPECT_EQ(help->webView->alpha(), 1);  // faded in once the page loaded
  // The help centre has to close first, since the check after the next tap reads the menu's one
  // presented controller and expects the news there.
  d.tap("helpCenter.close");
  d.advance(1);
  EXPECT_FALSE(info->presentedViewController());

  fnd::LogCapture log;
  d.tap("info.whatsNew");
  d.advance(1);
  auto news = std::dynamic_pointer_cast<WhatsnewVC>(info->presentedViewController());
  ASSERT_TRUE(news);
  // Both lines must appear during this one opening; the second is Swedish for "Loading done!".
  EXPECT_TRUE(log.contains("Noting to prep"));
  EXPECT_TRUE(log.contains("Laddning klar!"));
  ASSERT_TRUE(news->webView.lock()->url());
  EXPECT_TRUE(news->webView.lock()->url()->absoluteString().ends_with("/news/"));
  d.tap("whatsNew.suggest");
  d.runUntilIdle();
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->alertTitle, "What feature would you like to see in Mirvok?");
}

TEST_F(InfoVCTest, EveryPageSaysWhereItOpenedAndOpensAgain) {
  test::loadBundleOnce();
  auto info = make();
  ui::Driver d(info);
  // The tool page has no row in this menu, so it is presented directly. The tool is set before
  // presenting, which lets the page load the address for "Grain", expected to contain
  // /effects/grain/.
  const auto showTool = [&] {
    auto tool = std::static_pointer_cast<ToolDetailsVC>(
        ui::Storyboard::instantiate("Main", ToolDetailsVC::kIdentifier));
    tool->setTool("Grain");
    info->present(tool, false);
  };
  const struct {
    const char* name;
    std::function<void()> open;
    const char* path;
  } pages[] = {{"help-centre", [&] { d.tap("info.support"); }, "/helpcenter/"},
               {"news", [&] { d.tap("info.whatsNew"); }, "/news/"},
               {"tool", showTool, "/effects/grain/"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    auto& app = ui::Application::shared();
    // Empties the list of opened URLs, so the count of 1 below belongs to this page alone.
    app.reset();
    page.open();
    d.advance(1);
    ASSERT_TRUE(info->presentedViewController());
    const auto opened = std::dynamic_pointer_cast<ui::Label>(d.require("web.opened"));
    const auto address = std::dynamic_pointer_cast<ui::Label>(d.require("web.address"));
    ASSERT_TRUE(opened && address);
    EXPECT_EQ(opened->text(), svc::WebView::kOpenedMessage);
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(address->text(), app.openedURLs().front());
    EXPECT_NE(address->text().find(page.path), std::string::npos);
    EXPECT_EQ(d.clippedTexts(), std::vector<std::string>{});
    test::saveScreenshot(d, std::string("page-") + page.name);
    d.tap("web.openAgain");
    // Two equal entries: the automatic opening and the repeat must use the very address shown on
    // the page.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>(2, address->text()));
    // Clears the way for the next page, which is presented from the same menu.
    info->dismiss(false);
    d.runUntilIdle();
  }
}

}  // namespace
}  // namespace mirvok
