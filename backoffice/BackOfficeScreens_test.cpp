// The dashboards driven headless, against the embedded database and realtime tree, reached as a
// person reaches them: from the home screen's entry for an administrator.
#include "backoffice/BackOfficeScreens.h"

#include <gtest/gtest.h>

#include "analytics/testdata/BackOfficeFixture.h"
#include "app/HomeStandInVC.h"
#include "backoffice/DashExportsDetailVC.h"
#include "backoffice/DashNpsDetailVC.h"
#include "backoffice/DashboardVC.h"
#include "backoffice/FunnelVC.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/KitCells.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"

namespace mirvok {
namespace {

// Stands for the home screen: its hidden entry opens the dashboard for administrators.
class Home : public ui::ViewController {
 public:
  static std::shared_ptr<Home> make() { return std::shared_ptr<Home>(new Home()); }
  std::vector<std::string> admins;

 protected:
  // Registers the segue alone, without the hidden button, so tests call openDashboardIfAdmin
  // directly and choose the list of administrators.
  void viewDidLoad() override { registerDashboardSegue(*this); }
};

// Gives each test a fresh home screen and driver on top of the fixture's databases. Tests lay down
// data with put or setRevenue, open screens through the driver, and read the labels or the
// screens' own fields.
class BackOfficeScreensTest : public test::BackOfficeFixture {
 protected:
  void SetUp() override {
    test::BackOfficeFixture::SetUp();
    test::loadBundleOnce();
    ui::Application::shared().reset();
    // Needed before a test performs "dashboard", because the segue looks its scene up by name.
    registerBackOfficeScreens();
    home_ = Home::make();
    driver_ = std::make_unique<ui::Driver>(home_);
    driver_->runUntilIdle();
  }
  void TearDown() override {
    // The driver, which was given the home screen, goes before the application is reset and the
    // fixture is taken down.
    driver_.reset();
    ui::Application::shared().reset();
    test::BackOfficeFixture::TearDown();
  }

  // Signs in as an administrator and opens the dashboard from the home screen.
  std::shared_ptr<DashboardVC> openDashboard() {
    // openDashboardIfAdmin compares ids and does not look at the database, so makeAdmin is there
    // for the reads the dashboard makes once it is open. The id stands second in the list to show
    // that the whole list is searched. The result is null when another screen is on top.
    const std::string uid = signIn();
    makeAdmin(uid);
    openDashboardIfAdmin(*home_, {"someone", uid});
    driver_->advance(1);
    return std::dynamic_pointer_cast<DashboardVC>(driver_->topViewController());
  }
  void close(const std::string& button) {
    driver_->tap(button);
    driver_->advance(1);  // the dismissal's animation
  }
  // Null when the screen on top is not a VC, so callers assert on the result. VC may also be a
  // base class, as with BackOfficeListVC below.
  template <class VC>
  std::shared_ptr<VC> open(const std::string& button) {
    driver_->tap(button);
    driver_->advance(1);  // the presentation's animation
    return std::dynamic_pointer_cast<VC>(driver_->topViewController());
  }
  std::string labelText(const std::string& id) {
    // The cast is unchecked: `id` has to belong to a label.
    return std::static_pointer_cast<ui::Label>(driver_->require(id))->text();
  }
  void setRevenue(const std::string& day, fnd::Json total) {
    // Written through the owner's connection, so a test can set a figure whoever is signed in.
    ownerRealtime_->reference().child("revenue_by_day").child(day).child("total").setValue(total);
    driver_->runUntilIdle();
  }

  std::shared_ptr<Home> home_;
  std::unique_ptr<ui::Driver> driver_;
};

TEST_F(BackOfficeScreensTest, OnlyAnAdministratorOpensTheDashboard) {
  const std::string uid = signIn();
  // Neither entry equals the stored id: the first is one letter too long, and "None" counts only
  // when no id is stored.
  openDashboardIfAdmin(*home_, {uid + "x", "None"});
  std::string upper = uid;
  // std::toupper is undefined for negative values other than EOF, hence the step through unsigned
  // char.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  openDashboardIfAdmin(*home_, {upper});
  driver_->runUntilIdle();
  EXPECT_EQ(driver_->topViewController(), home_);
  openDashboardIfAdmin(*home_, {uid});
  driver_->runUntilIdle();
  EXPECT_TRUE(std::dynamic_pointer_cast<DashboardVC>(driver_->topViewController()));
}

TEST_F(BackOfficeScreensTest, TheStandInHomeScreensEntryOpensItForAnAdministrator) {
  // Replaces the driver from SetUp, so this test goes through the real button and its read of
  // admins/<uid>.
  driver_ = std::make_unique<ui::Driver>(HomeStandInVC::make());
  driver_->runUntilIdle();
  const auto home = driver_->topViewController();
  const std::string uid = signIn();
  driver_->tap("home.dashboard");
  driver_->advance(1);
  EXPECT_EQ(driver_->topViewController(), home);
  // The button is the same and so is the user; the second tap succeeds because the entry is read
  // anew at each tap.
  makeAdmin(uid);
  driver_->tap("home.dashboard");
  driver_->advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<DashboardVC>(driver_->topViewController()));
}

TEST_F(BackOfficeScreensTest, TheRevenueFigureFollowsTodaysNode) {
  const std::string today = revenueDayKey(fnd::Date::now());
  // The total is in place before the dashboard opens, so the first value it receives is already a
  // figure.
  setRevenue(today, 1234.5);
  fnd::LogCapture log;
  const auto dashboard = openDashboard();
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(dashboard->dayKey(), today);
  EXPECT_TRUE(log.contains("todayString " + today));
  // A half goes to the even neighbour: 1234.5 is shown as 1,234, while 1234567.5 below becomes
  // 1,234,568.
  EXPECT_EQ(labelText("dashboard.revenue"), "$1,234");
  EXPECT_TRUE(log.contains("Dagens revenue (USD): 1234.5"));

  const struct {
    // 99 and 99.0 are both listed because a total may be stored as an integer or as a
    // floating-point number, and the text must be the same.
    fnd::Json total;
    const char* text;
  } changes[] = {{0, "$0"}, {-50, "$-50"}, {99, "$99"}, {99.0, "$99"}, {1234567.5, "$1,234,568"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.text);
    setRevenue(today, c.total);  // live, without any action
    EXPECT_EQ(labelText("dashboard.revenue"), c.text);
  }
  log.clear();
  // Text is not a figure: the label keeps the last amount and a line is logged.
  setRevenue(today, "lots");
  EXPECT_EQ(labelText("dashboard.revenue"), "$1,234,568");
  EXPECT_TRUE(log.contains("Ingen revenue hittades för idag"));
}

TEST_F(BackOfficeScreensTest, TheDayKeyIsTheLocalDayJustAfterMidnight) {
  const char* previous = std::getenv("TZ");
  // Copied, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string saved = previous ? previous : "";
  // In this notation the number is what is added to local time to reach UTC, so -1 means one hour
  // ahead of it.
  setenv("TZ", "CET-1", 1);  // one hour east of UTC, as Stockholm in winter
  tzset();
  // 00:10 on 28 December in Stockholm is 23:10 on the 27th in UTC.
  driver_->clock().advance(1798415400 - fnd::Date::now().timeIntervalSince1970());
  // The two days have different totals, so the label alone tells which node was read.
  setRevenue("2026-12-27", 5);
  setRevenue("2026-12-28", 7);
  const auto dashboard = openDashboard();
  // The zone is put back before the assertions, because a failing ASSERT_TRUE leaves the test at
  // once and later tests would run in the wrong zone.
  if (previous) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(dashboard->dayKey(), "2026-12-28");
  EXPECT_EQ(labelText("dashboard.revenue"), "$7");
}

TEST_F(BackOfficeScreensTest, ADeniedReadLeavesTheFigureWithOneLine) {
  const std::string uid = signIn();  // not an administrator
  // This segue skips the comparison of ids, so a user who is no administrator reaches the
  // dashboard and its read is refused.
  home_->registerSegue("plain", ui::ViewController::SegueKind::present,
                       [] { return ui::Storyboard::instantiate("Main", "DashboardVC"); });
  setRevenue(revenueDayKey(fnd::Date::now()), 10);
  fnd::LogCapture log;
  home_->performSegue("plain");
  driver_->runUntilIdle();
  // The label still has its placeholder, as no total ever arrived.
  EXPECT_EQ(labelText("dashboard.revenue"), "$–");
  int lines = 0;
  // rfind with position 0 matches at the start of the line alone; each match adds 1.
  for (const auto& line : log.lines()) lines += line.rfind("Error fetching document: ", 0) == 0;
  EXPECT_EQ(lines, 1);
}

TEST_F(BackOfficeScreensTest, SeguesAndTheirPreparation) {
  const auto dashboard = openDashboard();
  ASSERT_TRUE(dashboard);
  fnd::LogCapture log;
  EXPECT_TRUE(open<FunnelVC>("dashboard.funnel"));
  EXPECT_TRUE(log.contains("Noting to prep"));
  close("funnel.close");
  // Without this, the funnel's line would still be there and the check after opening the NPS
  // screen would fail.
  log.clear();
  EXPECT_TRUE(open<DashNpsDetailVC>("dashboard.nps"));
  EXPECT_FALSE(log.contains("Noting to prep"));
  close("nps.close");
  EXPECT_TRUE(open<DashExportsDetailVC>("dashboard.exports"));
  close("exports.close");
  // The feature requests are not part of the app yet: the button says so and stays.
  log.clear();
  driver_->tap("dashboard.featureRequests");
  driver_->runUntilIdle();
  EXPECT_EQ(driver_->topViewController(), dashboard);
}

TEST_F(BackOfficeScreensTest, ExportsAreListedByDayWithTheirFullEditAndLook) {
  const double now = fnd::Date::now().timeIntervalSince1970();
  // The two logs are a day apart, so each gets a section of its own, with the newer one first.
  put("exports/old", {{"created_at", now - 86400}, {"export_state", "home"}, {"filter", "SUNNY"}});
  put("exports/new", {{"created_at", now},
                      {"export_state", "edit_mode"},
                      {"filter", "KODAK 200"},
                      {"grainAmount", 0.125},
                      {"filmBlur", 2.0}});
  openDashboard();
  const auto exports = open<DashExportsDetailVC>("dashboard.exports");
  ASSERT_TRUE(exports);
  ASSERT_EQ(exports->sections.size(), 2u);
  EXPECT_EQ(exports->exportData[0][0].documentID(), "new");
  const auto table = exports->exportsTableView.lock();
  // Lays the table out so that cellForRow has a cell to return.
  table->layoutIfNeededNow();
  const auto cell =
      std::dynamic_pointer_cast<ExportDetailTVCell>(table->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->headline.lock()->text(), "edit_mode");
  // The second line names the filter and the grain; the blur, though logged, does not appear in
  // it.
  EXPECT_EQ(cell->subHeadline.lock()->text(), "KODAK 200, grain");

  exports->didSelectRow(*table, {0, 0});
  driver_->runUntilIdle();
  const auto alert = driver_->alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle, "Full edit");
  // The keys come in alphabetical order, without created_at and export_state. The grain of 0.125
  // is 12.5 per cent and is shown rounded up as 13.0%; the blur is shown as logged.
  EXPECT_EQ(alert->message, "filmBlur: 2.0\nfilter: KODAK 200\ngrainAmount: 13.0%\n");
  EXPECT_TRUE(driver_->chooseAlertAction("Close"));
  driver_->runUntilIdle();

  // Section 1, row 0 is the older log, so this also shows that the button finds a log outside the
  // first section.
  driver_->tap("exportLook-1-0");
  driver_->runUntilIdle();
  const auto preview = exports->previewImageView.lock();
  ASSERT_FALSE(preview->isHidden());
  ASSERT_TRUE(preview->image());
  // The sample is rendered at its own size, not shrunk to the preview.
  EXPECT_EQ(preview->image()->size(), ui::Image::named("dummy-img")->size());
  driver_->tap("exports.preview");
  driver_->runUntilIdle();
  EXPECT_TRUE(preview->isHidden());

  // A new log shows at once; leaving removes the listener, and coming back adds only one.
  put("exports/newer", {{"created_at", now + 1}, {"export_state", "home"}});
  // Up from one: the listener regrouped the logs, and the new one joined today's section.
  EXPECT_EQ(exports->exportData[0].size(), 2u);
}

TEST_F(BackOfficeScreensTest, FunnelAndNpsTables) {
  put("users/a", {{"app_version", "1.9"}, {"first_open", 1.0}, {"pic_added", 2.0}});
  put("users/b", {{"app_version", "1.10"}, {"first_open", 1.0}});
  put("users/c", {{"first_open", 1.0}});  // no version: not listed
  // The instant falls on 27 December 2026 in UTC, so it is in December in every time zone and the
  // four answers share one month.
  const double dec2026 = 1798414200;
  // Of the four, 10 and 9 are promoters, 8 is neutral and 6 is a detractor: (2 - 1) / 4 gives the
  // 25 expected below.
  for (int i = 0; const int score : {10, 9, 8, 6})
    put("nps/d" + std::to_string(i++), {{"created_at", dec2026}, {"score", score}});
  openDashboard();
  const auto funnel = open<FunnelVC>("dashboard.funnel");
  ASSERT_TRUE(funnel);
  ASSERT_EQ(funnel->summaryData.size(), 2u);
  // The expected order agrees with descending text, where 1.9 stands ahead of 1.10 because '9' is
  // above '1'; version 2.0 later goes to the front.
  EXPECT_EQ(funnel->summaryData[0], (AppVersionSummary{"1.9", 1, 1, 0, 0}));
  const auto row = std::dynamic_pointer_cast<FunnelTVCell>(
      funnel->funnelTV.lock()->cellForRow({0, 0}));
  ASSERT_TRUE(row);
  // One user of this version opened the app and that one added a picture: 1 of 1 is 100%.
  EXPECT_EQ(row->picAdded.lock()->text(), "Added pic: 1 (100%)");
  put("users/d", {{"app_version", "2.0"}, {"first_open", 1.0}});
  EXPECT_EQ(funnel->summaryData.front().appVersion, "2.0");  // live
  close("funnel.close");

  const auto nps = open<DashNpsDetailVC>("dashboard.nps");
  ASSERT_TRUE(nps);
  ASSERT_EQ(nps->monthlySummaries.size(), 1u);
  const auto table = nps->npsTableView.lock();
  table->layoutIfNeededNow();
  const auto cell = std::dynamic_pointer_cast<ExportDetailTVCell>(table->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->subHeadline.lock()->text(), "NPS: 25 (4 responses)");
}

// The dashboard, the funnel, the NPS answers and the exports with an export's full edit, each
// with figures, in light and in dark.
TEST_F(BackOfficeScreensTest, TheScreensReadInLightAndDark) {
  const double now = fnd::Date::now().timeIntervalSince1970();
  setRevenue(revenueDayKey(fnd::Date::now()), 1234.5);
  put("users/a", {{"app_version", "1.9"}, {"first_open", 1.0}, {"pic_added", 2.0}});
  put("nps/a", {{"created_at", now}, {"score", 9}});
  put("exports/a", {{"created_at", now}, {"export_state", "edit_mode"}, {"filter", "KODAK 200"}});
  openDashboard();
  // Makes sure that a real figure is on show before the colours are checked, not the placeholder.
  ASSERT_NE(labelText("dashboard.revenue"), "$–");
  test::expectReadableInBoth(*driver_, "back-office-dashboard");
  const struct {
    const char* button;
    const char* name;
    const char* close;
  } screens[] = {{"dashboard.funnel", "back-office-funnel", "funnel.close"},
                 {"dashboard.nps", "back-office-nps", "nps.close"},
                 {"dashboard.exports", "back-office-exports", "exports.close"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    // The base class fits the three screens, so one loop can open them.
    const auto screen = open<BackOfficeListVC>(s.button);
    ASSERT_TRUE(screen);
    test::expectReadableInBoth(*driver_, s.name);
    // `close` is a char pointer; the std::string makes this a comparison of text, not of
    // addresses.
    if (std::string(s.close) == "exports.close") {
      const auto exports = std::static_pointer_cast<DashExportsDetailVC>(screen);
      exports->didSelectRow(*exports->exportsTableView.lock(), {0, 0});
      driver_->runUntilIdle();
      ASSERT_TRUE(driver_->alert());
      test::expectReadableInBoth(*driver_, "back-office-full-edit",
                                 [&] { return driver_->alert()->view(); });
      // The alert lies over the list, so it is closed before the list's own close button is
      // tapped.
      ASSERT_TRUE(driver_->chooseAlertAction("Close"));
      driver_->runUntilIdle();
    }
    close(s.close);
  }
}

TEST_F(BackOfficeScreensTest, ListenersLiveWhileTheScreenShows) {
  openDashboard();
  // This pointer keeps the screen object alive after it is dismissed, so the test can see whether
  // data still reaches it.
  const auto nps = open<DashNpsDetailVC>("dashboard.nps");
  ASSERT_TRUE(nps);
  close("nps.close");
  put("nps/late", {{"created_at", 1798414200.0}, {"score", 10}});
  EXPECT_TRUE(nps->monthlySummaries.empty());  // gone with the screen
  // Drives the screen's appearance by hand: it listens again and picks up the answer that came
  // while it was away.
  nps->beginAppearanceTransition(true, false);
  nps->endAppearanceTransition();
  driver_->runUntilIdle();
  fnd::LogCapture log;
  nps->beginAppearanceTransition(true, false);  // a second appearance adds no listener
  nps->endAppearanceTransition();
  put("nps/later", {{"created_at", 1798414200.0}, {"score", 9}});
  // Each snapshot handled logs one "NPS: " line. One put with one listener gives 1; a second
  // listener would make it 2.
  int computed = 0;
  for (const auto& line : log.lines()) computed += line.rfind("NPS: ", 0) == 0;
  EXPECT_EQ(computed, 1);
  // The two are "late", fetched on the return, and "later", received live.
  EXPECT_EQ(nps->monthlySummaries.at(0).count, 2);
}

}  // namespace
}  // namespace mirvok
