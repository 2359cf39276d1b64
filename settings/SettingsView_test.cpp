/*
 * Checks the settings sheet in two layers: the mappings by plain calls, the sheet itself by
 * hosting it in a Driver, tapping by identifier and reading back views, defaults and opened URLs.
 * Defaults, photo permission and the Application are shared by the whole process, so the fixture
 * clears them before and after its tests, and a test sets its starting state before it makes the
 * sheet. After an action the driver has to run or advance before the result is read.
 */
#include "settings/SettingsView.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PresentationController.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/Switch.h"
#include "settings/ManageStorageView.h"
#include "settings/NotificationsModel.h"
#include "settings/testdata/StorageDocuments.h"
#include "settings/testdata/ViewText.h"
#include "ui/testdata/KitEnvironment.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok {
namespace {

// Searches depth first and tries the view itself before its children, so the first match in
// subview order wins. A null view gives null, which lets the result of d.find go straight in. The
// identifiers sit on wrapping views, so the control is looked for beneath them.
template <class T>
std::shared_ptr<T> descendant(const std::shared_ptr<ui::View>& view) {
  if (!view) return nullptr;
  if (auto t = std::dynamic_pointer_cast<T>(view)) return t;
  for (const auto& child : view->subviews())
    if (auto t = descendant<T>(child)) return t;
  return nullptr;
}

using test::labelText;

// 7 and -1 are numbers that no mode has; both have to read as segment 0, the automatic one.
TEST(SettingsRules, AppearanceMapping) {
  const struct {
    int64_t stored;
    int64_t segment;
  } reads[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}, {-1, 0}};
  for (const auto& c : reads) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(appearanceSegment(c.stored), c.segment);
  }
  EXPECT_EQ(appearanceModeAt(0), AppearanceMode::automatic);
  EXPECT_EQ(appearanceModeAt(1), AppearanceMode::light);
  EXPECT_EQ(appearanceModeAt(2), AppearanceMode::dark);
  EXPECT_EQ(appearanceTitle(AppearanceMode::automatic), "AUTO");
  EXPECT_EQ(appearanceTitle(AppearanceMode::light), "LIGHT");
  EXPECT_EQ(appearanceTitle(AppearanceMode::dark), "DARK");
}

TEST(SettingsRules, PhotosAccessSubtitles) {
  using Access = PhotosAccessModel::Access;
  EXPECT_STREQ(photosAccessSubtitle(Access::notDetermined).text,
               "You haven't given access to your photos yet");
  EXPECT_STREQ(photosAccessSubtitle(Access::full).text, "Full access granted");
  EXPECT_STREQ(photosAccessSubtitle(Access::limited).color, "ColorWarning");
  EXPECT_STREQ(photosAccessSubtitle(Access::denied).text,
               "No access — Mirvok can't reach your photo library");
  EXPECT_STREQ(photosAccessSubtitle(Access::denied).color, "ColorMuted");
}

class SettingsViewTest : public test::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    clear();
  }
  void TearDown() override {
    clear();
    StorageFixture::TearDown();
  }
  // Removing the keys brings back the view's default values, and notDetermined is what makes the
  // photos button start as ALLOW. A key that a new test writes belongs in this list, or it leaks
  // into later tests.
  static void clear() {
    const auto defaults = fnd::UserDefaults::standard();
    for (const char* key : {"appearanceMode", "hdrExportEnabled", "preserveDateCaptured",
                            "allowImportFromFiles", "manageStorage", "notisRequested",
                            "notificationAuthorizationStatus"})
      defaults->removeObject(key);
    ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                       ph::AuthorizationStatus::notDetermined);
    ui::Application::shared().reset();
  }
  // The closure keeps the raw pointer, so the vector has to be declared before the Driver and
  // outlive the sheet; with null the heights are dropped.
  static std::shared_ptr<sui::HostingController> sheet(std::vector<double>* heights = nullptr) {
    return sui::HostingController::make(SettingsView{[heights](double h) {
      if (heights) heights->push_back(h);
    }});
  }
};

TEST_F(SettingsViewTest, EmptyDefaults) {
  test::loadBundleOnce();  // the sheet's own fonts, for whole texts
  std::vector<double> heights;
  ui::Driver d(sheet(&heights));
  EXPECT_EQ(descendant<ui::SegmentedControl>(d.find("settings.appearance"))->selectedSegmentIndex(), 0);
  for (const char* id : {"settings.hdr", "settings.captureDate", "settings.importFiles",
                         "settings.notifications"}) {
    SCOPED_TRACE(id);
    const auto toggle = descendant<ui::Switch>(d.find(id));
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isOn());
  }
  EXPECT_FALSE(d.find("settings.storageRow"));
  EXPECT_EQ(descendant<ui::Button>(d.find("settings.photos"))->currentTitle(), "ALLOW");
  ASSERT_FALSE(heights.empty());
  EXPECT_GT(heights.back(), 0);
  EXPECT_EQ(d.clippedTexts(), std::vector<std::string>{});
  test::saveScreenshot(d, "settings");
}

TEST_F(SettingsViewTest, SwitchesAndAppearanceWriteTheirKeys) {
  // 7 matches no mode: the control shows automatic, yet merely showing it must not rewrite the
  // key.
  fnd::UserDefaults::standard()->set("appearanceMode", int64_t{7});
  ui::Driver d(sheet());
  const auto segments = descendant<ui::SegmentedControl>(d.find("settings.appearance"));
  EXPECT_EQ(segments->selectedSegmentIndex(), 0);
  EXPECT_EQ(fnd::UserDefaults::standard()->integer("appearanceMode"), 7);  // untouched
  // Starts with 1 because segment 0 is already selected, and comes back to 0 last, so every step
  // is a change of segment and automatic is seen to be written as 0.
  for (const auto& [index, stored] : {std::pair{1, 1}, {2, 2}, {0, 0}}) {
    segments->setSelectedSegmentIndex(index);
    // As in UIKit, setting the index from code sends no event; the action has to be sent by hand
    // to reach the binding.
    segments->sendActions(ui::controlEvent::valueChanged);
    d.runUntilIdle();
    EXPECT_EQ(fnd::UserDefaults::standard()->integer("appearanceMode"), stored);
  }
  // Capture date is left alone, so its key staying false shows that these two switches don't write
  // it.
  d.tap("settings.hdr");
  d.tap("settings.importFiles");
  d.runUntilIdle();
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("hdrExportEnabled"));
  EXPECT_FALSE(fnd::UserDefaults::standard()->boolean("preserveDateCaptured"));
  EXPECT_TRUE(fnd::UserDefaults::standard()->boolean("allowImportFromFiles"));
  EXPECT_TRUE(descendant<ui::Switch>(d.find("settings.hdr"))->isOn());
}

TEST_F(SettingsViewTest, NotificationsSwitchWithPermissionStates) {
  // With permission denied the app can't turn notifications on by itself, so the tap has to raise
  // the alert and Cancel has to leave the switch off.
  fnd::UserDefaults::standard()->set("notificationAuthorizationStatus", std::string("denied"));
  ui::Driver d(sheet());
  d.tap("settings.notifications");
  d.advance(1);
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->alertTitle, NotificationsModel::kTurnOnTitle);
  EXPECT_EQ(d.alert()->message, NotificationsModel::kTurnOnMessage);
  EXPECT_TRUE(d.chooseAlertAction("Cancel"));
  d.advance(1);
  EXPECT_FALSE(d.alert());
  EXPECT_FALSE(descendant<ui::Switch>(d.find("settings.notifications"))->isOn());

  fnd::UserDefaults::standard()->set("notificationAuthorizationStatus", std::string("authorized"));
  // The status changes while the sheet is open, as it does when a user comes back from the system
  // settings; the return to the foreground has to move the switch without a tap.
  ui::Application::shared().enterBackground();
  ui::Application::shared().becomeActive();
  d.runUntilIdle();
  EXPECT_TRUE(descendant<ui::Switch>(d.find("settings.notifications"))->isOn());
  d.tap("settings.notifications");  // off while allowed: only the system settings can
  d.advance(1);
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->alertTitle, NotificationsModel::kTurnOffTitle);
  EXPECT_TRUE(d.chooseAlertAction("Open Settings"));
  d.advance(1);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), NotificationsModel::kNotificationSettingsURL);
  EXPECT_TRUE(descendant<ui::Switch>(d.find("settings.notifications"))->isOn());
}

TEST_F(SettingsViewTest, PhotoAccessRow) {
  std::vector<double> heights;
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::authorized);
  // The inner block ends the first driver before the permission changes, so the two sheets are
  // never shown together; the first one's height is carried out in this variable.
  double fullHeight = 0;
  {
    ui::Driver d(sheet(&heights));
    EXPECT_EQ(labelText(d, "settings.photosSubtitle"), "Full access granted");
    EXPECT_EQ(descendant<ui::Button>(d.find("settings.photos"))->currentTitle(), "MANAGE");
    d.scroll("settings.appearance", {0, 200});  // the row sits under the screen's bottom edge
    d.tap("settings.photos");
    d.runUntilIdle();
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{kAppSettingsURL});
    ASSERT_FALSE(heights.empty());
    fullHeight = heights.back();
  }
  ph::PhotoLibrary::setAuthorizationStatusForTesting(ph::AccessLevel::readWrite,
                                                     ph::AuthorizationStatus::limited);
  // Drops the first sheet's heights, so that back() can only come from the limited one.
  heights.clear();
  ui::Driver d(sheet(&heights));
  EXPECT_EQ(labelText(d, "settings.photosSubtitle"),
            "Limited access can make the app heavy — we recommend switching to Full Access");
  ASSERT_FALSE(heights.empty());
  EXPECT_GT(heights.back(), fullHeight);  // the warning wraps: the sheet grows
}

TEST_F(SettingsViewTest, TheStorageRowOpensTheStorageScreen) {
  // The flag has to be set before the sheet is made, because its body decides then whether the row
  // exists.
  fnd::UserDefaults::standard()->set("manageStorage", true);
  addPhoto("p1", 100, 3000);
  addVideo("v1", 200, 42, 1, 1000);
  auto host = sheet();
  ui::Driver d(host);
  ASSERT_TRUE(d.find("settings.storageRow"));
  d.scroll("settings.appearance", {0, 300});
  d.tap("settings.storage");
  d.advance(1);
  const auto storage = host->presentedViewController();
  ASSERT_TRUE(storage);
  const auto& detents = storage->sheetPresentationController()->detents;
  ASSERT_EQ(detents.size(), 1u);
  EXPECT_EQ(detents[0].identifier, ui::Detent::large().identifier);
  EXPECT_EQ(labelText(d, "storage.counts"), "1 PHOTO / 1 VIDEO");

  // CLOSE takes the screen away, as Escape does, and the row opens it again each time.
  const std::function<void()> closes[] = {[&] { d.tap("storage.close"); }, [&] { d.escape(); }};
  // Each pass starts and ends with the storage screen open. The reopening tap relies on the close
  // having set the sheet's binding back to false, since setting true over true would be no change.
  for (const auto& close : closes) {
    close();
    d.advance(1);
    EXPECT_FALSE(host->presentedViewController());
    d.tap("settings.storage");
    d.advance(1);
    ASSERT_TRUE(host->presentedViewController());
  }
}

}  // namespace
}  // namespace mirvok
