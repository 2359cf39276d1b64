/*
 * Climbs three presentations from the gallery, each opened by a tap in the one before, and checks
 * on each that no text is clipped.
 */
#include <gtest/gtest.h>

#include "app/startup/FlowTesting.h"
#include "settings/InfoVC.h"

namespace mirvok {
namespace {

using SettingsFlow = testing::AppFlowTest;

// Info, its settings sheet and, behind the flag, the storage screen listing the gallery's photo.
TEST_F(SettingsFlow, InfoSettingsStorage) {
  testing::media::smallPNG(cameraRoll() / "screen.png");
  // Set before launch() so that the flag is in place whenever the app reads it.
  fnd::UserDefaults::standard()->set("manageStorage", true);
  launch();
  importFromLibrary();
  ASSERT_EQ(home_->gridItems.size(), 1u);

  driver_->tap("home.info");
  driver_->advance(1);
  auto info = top<InfoVC>();
  ASSERT_TRUE(info);
  EXPECT_TRUE(driver_->find("info.version"));
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});

  driver_->tap("info.settings");
  driver_->advance(1);
  // Kept so that the storage screen can be checked as presented by this sheet.
  const auto settings = info->presentedViewController();
  ASSERT_TRUE(settings);
  ASSERT_TRUE(waitForView("settings.storageRow"));
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});
  // Finding the row by name does not put it within reach of a tap, hence the scroll.
  driver_->scroll("settings.appearance", {0, 300});
  driver_->tap("settings.storage");
  driver_->advance(1);
  const auto storage = settings->presentedViewController();
  ASSERT_TRUE(storage);
  ASSERT_TRUE(waitForView("storage.counts"));
  EXPECT_TRUE(driver_->find("storage.row.0"));
  EXPECT_FALSE(driver_->find("storage.empty"));
  EXPECT_EQ(driver_->clippedTexts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace mirvok
