/*
 * Tests how the appearance mode is read from raw values, migrated from the older key, loaded and
 * applied to windows. The tests share the process-wide defaults and application, so the fixture
 * clears both keys around each test and resets the application afterwards.
 */
#include "ui/AppearanceMode.h"

#include <gtest/gtest.h>

#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"

namespace mirvok {
namespace {

class Appearance : public ::testing::Test {
 protected:
  // Clearing first matters too: a leftover "appearanceMode" would keep the migration from running.
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    ui::Application::shared().reset();
  }
  static void clear() {
    defaults->removeObject("appearanceMode");
    defaults->removeObject("isDark");
  }
  static inline std::shared_ptr<fnd::UserDefaults> defaults = fnd::UserDefaults::standard();
};

TEST_F(Appearance, RawValuesAreTheWindowStyles) {
  const std::vector<std::pair<int64_t, std::optional<AppearanceMode>>> cases = {
      {0, AppearanceMode::automatic}, {1, AppearanceMode::light}, {2, AppearanceMode::dark},
      {3, std::nullopt},              {-1, std::nullopt},         {7, std::nullopt}};
  for (const auto& [raw, mode] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(appearanceModeFromRawValue(raw), mode);
  }
  EXPECT_EQ(kAllAppearanceModes, (std::array<AppearanceMode, 3>{AppearanceMode::automatic,
                                                                AppearanceMode::light,
                                                                AppearanceMode::dark}));
  // The last test compares a window's style with the mode by number, which works because the two
  // enums share their values.
  EXPECT_EQ(int64_t(ui::UserInterfaceStyle::dark), int64_t(AppearanceMode::dark));
  EXPECT_EQ(int64_t(ui::UserInterfaceStyle::unspecified), int64_t(AppearanceMode::automatic));
}

TEST_F(Appearance, TheOlderKeyIsMigratedOnceAndThenGone) {
  defaults->set("isDark", true);
  EXPECT_EQ(loadAppearanceMode(), AppearanceMode::dark);
  EXPECT_FALSE(defaults->object("isDark"));
  // The migrated value is saved under the newer key, so the second load gives the same mode with
  // "isDark" gone.
  EXPECT_EQ(defaults->integer("appearanceMode"), 2);
  EXPECT_EQ(loadAppearanceMode(), AppearanceMode::dark);  // now from "appearanceMode"
}

TEST_F(Appearance, AStoredModeWinsAndWritesNothing) {
  defaults->set("appearanceMode", int64_t{2});
  // Migrating this false would give light, so a result of dark shows that the newer key was used.
  // "isDark" stays because it is removed only during migration.
  defaults->set("isDark", false);
  EXPECT_EQ(loadAppearanceMode(), AppearanceMode::dark);
  ASSERT_TRUE(defaults->object("isDark"));
  EXPECT_FALSE(defaults->boolean("isDark"));
  // A value that is no integer reads as automatic and stays as stored.
  defaults->set("appearanceMode", std::string("dark"));
  EXPECT_EQ(loadAppearanceMode(), AppearanceMode::automatic);
  ASSERT_TRUE(defaults->object("appearanceMode"));
  EXPECT_EQ(defaults->string("appearanceMode"), "dark");
}

TEST_F(Appearance, ApplyReachesEveryWindowOfEveryScene) {
  auto& app = ui::Application::shared();
  std::vector<std::shared_ptr<ui::Window>> windows;
  for (int s = 0; s < 2; ++s) {
    auto scene = std::make_shared<ui::Scene>();
    scene->window = ui::Window::make(cg::Rect(0, 0, 10, 10));
    // Each scene gets a main window and one more, four windows in all, so reaching only main
    // windows or only the first scene would fail.
    scene->otherWindows = {ui::Window::make(cg::Rect(0, 0, 10, 10))};
    windows.push_back(scene->window);
    windows.push_back(scene->otherWindows[0]);
    app.connect(scene);
  }
  // Automatic comes last to show that it lifts an override already set to light.
  for (AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light, AppearanceMode::automatic}) {
    SCOPED_TRACE(int64_t(mode));
    applyAppearanceMode(mode);
    for (const auto& w : windows) EXPECT_EQ(int64_t(w->overrideUserInterfaceStyle()), int64_t(mode));
  }
  // A window made afterwards is not touched until the mode is applied again.
  auto late = ui::Window::make(cg::Rect(0, 0, 10, 10));
  // The late window exists by now but belongs to no scene, so this call passes it by.
  applyAppearanceMode(AppearanceMode::dark);
  app.connectedScenes()[0]->otherWindows.push_back(late);
  EXPECT_EQ(late->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::unspecified);
  applyAppearanceMode(AppearanceMode::dark);
  EXPECT_EQ(late->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
}

}  // namespace
}  // namespace mirvok
