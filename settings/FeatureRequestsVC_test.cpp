/*
 * Checks the request list against the back-office fixture's database: the row texts, the live list
 * for an administrator, the empty list for anyone else and an empty collection. Each screen test
 * signs in, optionally makes that user an administrator, writes documents and then presents the
 * screen through a ui::Driver. The driver must run until idle after each change, because the admin
 * read and the snapshots arrive through callbacks.
 */
#include "settings/FeatureRequestsVC.h"

#include <gtest/gtest.h>

#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/uikit/Driver.h"
#include "settings/SettingsScreens.h"
#include "ui/ZLLabel.h"

namespace mirvok {
namespace {

class FeatureRequestsTest : public test::BackOfficeFixture {
 protected:
  // The screen reads Auth::shared() as it loads, so the fixture's auth has to be installed, and
  // the storyboard screens registered, before any test presents it.
  void SetUp() override {
    BackOfficeFixture::SetUp();
    svc::Auth::setShared(auth_);
    registerSettingsScreens();
  }
  // The shared auth is process-wide; clearing it keeps this test's user out of the next test.
  void TearDown() override {
    svc::Auth::setShared(nullptr);
    BackOfficeFixture::TearDown();
  }
  // Both values are raw field values so that a test can store a wrong type on purpose.
  void request(const std::string& id, svc::FieldValue text, svc::FieldValue created) {
    put("feature_request/" + id, {{"request", std::move(text)}, {"created_at", std::move(created)}});
  }
  static std::vector<std::string> texts(FeatureRequestsVC& screen) {
    std::vector<std::string> out;
    for (const auto& r : screen.featureRequests) out.push_back(featureRequestText(r));
    return out;
  }
  // On return the admin read and the first snapshot, if there is one, have been handled.
  std::shared_ptr<FeatureRequestsVC> present(ui::Driver& d, ui::ViewController& host) {
    auto screen = std::static_pointer_cast<FeatureRequestsVC>(
        ui::Storyboard::instantiate("Main", "FeatureRequestsVC"));
    host.present(screen, false);
    d.runUntilIdle();
    return screen;
  }
};

TEST(FeatureRequestRows, FromDocuments) {
  EXPECT_EQ(featureRequestText({"", fnd::Date(0)}), "NO TEXT");
  EXPECT_EQ(featureRequestText({"Curves", fnd::Date(0)}), "Curves");
  const fnd::Date day = fnd::Date::fromTimeIntervalSince1970(1709640000);  // 2024-03-05 12:00 UTC
  // The row uses the device's zone, so the expected text is built the same way and holds on a
  // machine in any zone; the fixed "Mar 5, 2024" is checked in UTC only.
  EXPECT_EQ(featureRequestDate({"x", day}), fnd::DateFormatter("MMM d, yyyy").string(day));
  EXPECT_EQ(fnd::DateFormatter("MMM d, yyyy", fnd::TimeZone::utc()).string(day), "Mar 5, 2024");
}

// "b" is one day newer than "a", so it comes first although it was written second.
TEST_F(FeatureRequestsTest, AnAdminSeesTheListLiveNewestFirst) {
  const std::string uid = signIn();
  makeAdmin(uid);
  request("a", "Curves", 1709640000.0);
  request("b", "", std::int64_t{1709640000 + 86400});
  request("c", svc::FieldValue(3), 1709640000.0 + 10);  // no text: not a row
  auto host = ui::ViewController::make();
  ui::Driver d(host);
  auto screen = present(d, *host);
  EXPECT_TRUE(screen->isListening());
  EXPECT_EQ(texts(*screen), (std::vector<std::string>{"NO TEXT", "Curves"}));
  // "a" stores its time as a double and "b" as an integer; a difference of exactly 86400 seconds
  // shows both forms are read alike.
  EXPECT_EQ(screen->featureRequests[0].created_at.timeIntervalSince1970() -
                screen->featureRequests[1].created_at.timeIntervalSince1970(),
            86400);
  const auto table = screen->featureRequestTV.lock();
  EXPECT_EQ(table->numberOfRows(0), 2);
  const auto cell = std::dynamic_pointer_cast<FeatureRequestsTVCell>(table->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->requestLabel.lock()->text(), "NO TEXT");

  // A newer request appears on top without any action.
  request("d", "Masks", 1709640000.0 + 2 * 86400);
  d.runUntilIdle();
  EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Masks", "NO TEXT", "Curves"}));

  // Closing removes the listener.
  host->dismiss(false);
  d.runUntilIdle();
  EXPECT_FALSE(screen->isListening());
  // Written after the listener is gone, so the count stays at the three rows already shown.
  request("e", "Later", 1709640000.0 + 3 * 86400);
  d.runUntilIdle();
  EXPECT_EQ(screen->featureRequests.size(), 3u);
}

// A user is signed in but has no "admins" entry, so the screen stops before adding a listener even
// though a request exists.
TEST_F(FeatureRequestsTest, AnyoneElseSeesAnEmptyList) {
  signIn();
  request("a", "Curves", 1709640000.0);
  auto host = ui::ViewController::make();
  ui::Driver d(host);
  auto screen = present(d, *host);
  EXPECT_FALSE(screen->isListening());
  EXPECT_TRUE(screen->featureRequests.empty());
  EXPECT_EQ(screen->featureRequestTV.lock()->numberOfRows(0), 0);
}

TEST_F(FeatureRequestsTest, AnEmptyCollectionGivesAnEmptyTable) {
  makeAdmin(signIn());
  auto host = ui::ViewController::make();
  ui::Driver d(host);
  auto screen = present(d, *host);
  // This tells the case apart from a refused user, whose list is empty too but who has no
  // listener.
  EXPECT_TRUE(screen->isListening());
  EXPECT_TRUE(screen->featureRequests.empty());
}

}  // namespace
}  // namespace mirvok
