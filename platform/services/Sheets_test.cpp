/*
 * Checks the web sheet, the mail composer, the result log and the review counter without starting
 * a real browser or mailer. The fixture puts a recording spawner into the shared Application, so a
 * test reads the command lines in spawned_ and chooses through spawnSucceeds_ whether a launch
 * works. Sheets are driven through ui::Driver, whose runUntilIdle() has to run before the effects
 * of a load or a presentation are checked.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/WebView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Label.h"

namespace svc {
namespace {

// Application is shared by the whole process, so SetUp() and TearDown() both reset it to keep one
// test's windows and settings out of the next.
class SheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& app = ui::Application::shared();
    app.reset();
    app.usesDesktopOpener = true;
    // The lambda holds this fixture's address. TearDown() must clear it, because the Application
    // outlives the fixture and would otherwise call into a destroyed object.
    app.desktopSpawner = [this](const std::vector<std::string>& argv) {
      // Recorded before the result is returned, so failed launches show up in spawned_ too.
      spawned_.push_back(argv);
      return spawnSucceeds_;
    };
  }
  void TearDown() override {
    auto& app = ui::Application::shared();
    app.usesDesktopOpener = false;
    app.desktopSpawner = nullptr;
    app.reset();
  }

  fnd::TemporaryContainer container_;
  std::vector<std::vector<std::string>> spawned_;
  bool spawnSucceeds_ = true;
};

// Keeps help pages in the sheet and sends other tapped links out, as the help centre does.
class HelpPolicy final : public WebViewNavigationDelegate {
 public:
  NavigationActionPolicy decidePolicy(WebView&, const NavigationAction& action) override {
    // Loads made by code, and actions without a URL, are let through; the path test below concerns
    // tapped links.
    if (action.navigationType != NavigationAction::Type::linkActivated || !action.url)
      return NavigationActionPolicy::allow;
    // A prefix test on the path alone: /helpcenter/faq passes on any host, while /page is refused
    // and noted.
    if (action.url->path().starts_with("/helpcenter")) return NavigationActionPolicy::allow;
    refused.push_back(action.url->absoluteString());
    return NavigationActionPolicy::cancel;
  }
  void didFinishNavigation(WebView&) override { ++finished; }
  std::vector<std::string> refused;
  int finished = 0;
};

// Three pages are asked for and two are allowed: the first load and the faq link. The third goes
// to the policy's refused list and is neither finished nor spawned.
TEST_F(SheetsTest, WebViewHandsAllowedPagesToTheBrowserByArgv) {
  ui::Driver driver(ui::ViewController::make());
  auto web = WebView::make();
  auto policy = std::make_shared<HelpPolicy>();
  web->navigationDelegate = policy;
  // The semicolon and %20 are there on purpose: the URL has to arrive as one unchanged argument,
  // which shows that no shell splits or rewrites it.
  web->load(*fnd::URL::fromString("https://mirvok.example/helpcenter/?app=1&device=a%20b;rm"));
  web->activateLink(*fnd::URL::fromString("https://mirvok.example/helpcenter/faq"));
  web->activateLink(*fnd::URL::fromString("https://other.example/page"));
  driver.runUntilIdle();
  EXPECT_EQ(policy->finished, 2);
  EXPECT_EQ(policy->refused, std::vector<std::string>{"https://other.example/page"});
  ASSERT_EQ(spawned_.size(), 2u);
  EXPECT_EQ(spawned_[0], (std::vector<std::string>{
                             "xdg-open", "https://mirvok.example/helpcenter/?app=1&device=a%20b;rm"}));
  // The refused link leaves the current URL at the last allowed page.
  EXPECT_EQ(web->url()->absoluteString(), "https://mirvok.example/helpcenter/faq");
}

// Runs the same page with a working and a failing spawner; the label text must follow the
// spawner's return value.
TEST_F(SheetsTest, WebViewSaysWhetherABrowserTookThePage) {
  const struct {
    bool spawns;
    const char* message;
  } cases[] = {{true, WebView::kOpenedMessage}, {false, WebView::kNotOpenedMessage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    spawnSucceeds_ = c.spawns;
    spawned_.clear();
    auto root = ui::ViewController::make();
    ui::Driver driver(root);
    auto web = WebView::make(root->view()->bounds());
    root->view()->addSubview(web);
    EXPECT_FALSE(driver.find("web.opened"));  // nothing loaded, nothing said
    web->load(*fnd::URL::fromString("https://mirvok.example/news/"));
    driver.runUntilIdle();
    const auto said = std::dynamic_pointer_cast<ui::Label>(driver.require("web.opened"));
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text(), c.message);
    // Opening again spawns the same command a second time, hence two equal entries, but adds
    // nothing to the history, which stays at one.
    driver.tap("web.openAgain");
    EXPECT_EQ(spawned_, std::vector<std::vector<std::string>>(
                            2, {"xdg-open", "https://mirvok.example/news/"}));
    EXPECT_EQ(web->history().size(), 1u);
  }
}

class MailResult final : public MailComposeDelegate {
 public:
  void didFinish(MailComposeViewController&, MailComposeResult r,
                 const std::optional<fnd::Error>&) override {
    results.push_back(r);
  }
  std::vector<MailComposeResult> results;
};

// The composer counts as available once its setting is on. Each round then presents a new composer
// to the same delegate, so the results add up in order: sent for the working launch, failed for
// the other.
TEST_F(SheetsTest, MailComposerOpensTheMailerAndRecordsTheResult) {
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  fnd::UserDefaults::standard()->set(MailComposeViewController::kAvailableSetting, true);
  EXPECT_TRUE(MailComposeViewController::canSendMail());

  auto root = ui::ViewController::make();
  ui::Driver driver(root);
  auto delegate = std::make_shared<MailResult>();
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    spawnSucceeds_ = succeeds;
    spawned_.clear();
    auto mail = MailComposeViewController::make();
    mail->mailComposeDelegate = delegate;
    mail->setToRecipients({"support@mirvok.example"});
    mail->setSubject("Help & ideas");
    // The HTML body has to come out as plain text: the end of the paragraph becomes a line break
    // (%0A), the bold tags vanish, and &amp; turns into & before it is percent-encoded as %26.
    mail->setMessageBody("<p>Version 3.2</p>Device: <b>x</b> &amp; more", true);
    root->present(mail, false);
    driver.runUntilIdle();
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_EQ(spawned_[0][0], "xdg-open");
    EXPECT_EQ(spawned_[0][1],
              "mailto:support%40mirvok.example?subject=Help%20%26%20ideas&body="
              "Version%203.2%0ADevice%3A%20x%20%26%20more");
    // Takes the sheet down so that the next round can present from the same root.
    root->dismiss(false);
    driver.runUntilIdle();
  }
  EXPECT_EQ(delegate->results,
            (std::vector<MailComposeResult>{MailComposeResult::sent, MailComposeResult::failed}));
}

// Covers every branch of the printed line, including a failure that carries no error, which prints
// nil.
TEST(MailComposeResultLog, PrintsOneLinePerResult) {
  const struct {
    MailComposeResult result;
    std::optional<fnd::Error> error;
    const char* line;
  } cases[] = {
      {MailComposeResult::cancelled, std::nullopt, "Mail cancelled"},
      {MailComposeResult::saved, std::nullopt, "Mail saved"},
      {MailComposeResult::sent, std::nullopt, "Mail sent"},
      {MailComposeResult::failed, fnd::Error("mail", 1, "no mailer"),
       "Mail sent failure: no mailer"},
      {MailComposeResult::failed, std::nullopt, "Mail sent failure: nil"},
  };
  for (const auto& c : cases) {
    // A fresh capture per case, so each comparison sees the line of its own result.
    fnd::LogCapture capture;
    logMailComposeResult(c.result, c.error);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(SheetsTest, ReviewRequestsAreCounted) {
  // Compared with the earlier count, so the test does not depend on the counter starting at zero.
  const int before = StoreReview::requestCount();
  StoreReview::requestReview();
  EXPECT_EQ(StoreReview::requestCount(), before + 1);
  EXPECT_TRUE(fnd::FileManager::fileExists(fnd::Container::logs() / "sheets.jsonl"));
}

}  // namespace
}  // namespace svc
