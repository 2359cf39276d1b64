// Every screen of the info menu reads in light and in dark: each shown text stands out from
// what is drawn behind it, whichever appearance the window has, however it got there.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/testdata/BackOfficeFixture.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/swiftui/HostingController.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/SegmentedControl.h"
#include "settings/HelpCenterVC.h"
#include "settings/InfoVC.h"
#include "settings/ManageStorageView.h"
#include "settings/SettingsScreens.h"
#include "settings/SettingsView.h"
#include "settings/ToolDetailsVC.h"
#include "settings/testdata/StorageDocuments.h"
#include "ui/testdata/AppearanceWalk.h"
#include "ui/testdata/KitEnvironment.h"
#include "ui/testdata/Screenshots.h"

namespace mirvok {
namespace {

using Style = ui::UserInterfaceStyle;
using Make = std::function<std::shared_ptr<ui::ViewController>()>;

constexpr Style kStyles[] = {Style::light, Style::dark};

const char* nameOf(Style style) { return style == Style::dark ? "dark" : "light"; }

std::shared_ptr<ui::ViewController> scene(const char* identifier) {
  return ui::Storyboard::instantiate("Main", identifier);
}

// The driver's window as the app's one scene, so that the appearance setting reaches it.
void connectScene(ui::Driver& d) {
  auto s = std::make_shared<ui::Scene>();
  s->window = std::static_pointer_cast<ui::Window>(d.window().shared_from_this());
  ui::Application::shared().connect(s);
}

// Makes `make`'s screen afresh in each appearance (the shared walk switches one shown screen)
// and checks its texts and pictures; the screenshot folder gets `name`-light and `name`-dark.
void expectReadableInBoth(const std::string& name, const Make& make) {
  for (const Style style : kStyles) {
    ui::Driver d(make());
    d.window().setOverrideUserInterfaceStyle(style);
    d.advance(1);
    test::settleStorageWork();
    d.advance(1);
    test::expectReadable(d, name + "-" + nameOf(style));
  }
}

class StorageAndSettingsAppearance : public test::StorageFixture {
 protected:
  void SetUp() override {
    StorageFixture::SetUp();
    test::loadBundleOnce();
    ui::Application::shared().reset();
    fnd::UserDefaults::standard()->set("manageStorage", true);
    fnd::UserDefaults::standard()->removeObject("appearanceMode");
  }
  void TearDown() override {
    for (const char* key : {"manageStorage", "appearanceMode"})
      fnd::UserDefaults::standard()->removeObject(key);
    ui::Application::shared().reset();
    StorageFixture::TearDown();
  }
};

TEST_F(StorageAndSettingsAppearance, SettingsAndStorageReadInLightAndDark) {
  addPhoto("p1", 100, 3000);
  addVideo("v1", 200, 42, 1, 1000);
  expectReadableInBoth("settings", [] { return sui::HostingController::make(SettingsView{}); });
  expectReadableInBoth("storage", [] { return sui::HostingController::make(ManageStorageView{}); });
}

TEST_F(StorageAndSettingsAppearance, SwitchingToDarkInSettingsAndReopeningThem) {
  registerSettingsScreens();
  auto info = std::static_pointer_cast<InfoVC>(scene(InfoVC::kIdentifier));
  ui::Driver d(info);
  connectScene(d);
  d.tap("info.settings");
  d.advance(1);
  auto settings = info->presentedViewController();
  ASSERT_TRUE(settings);
  const auto readable = [&] { return d.lowContrastTexts(*d.topViewController()->view()); };
  EXPECT_EQ(readable(), std::vector<std::string>{});

  // DARK in the open sheet: the sheet and the menu under it turn at once.
  std::shared_ptr<ui::SegmentedControl> control;
  std::function<void(const std::shared_ptr<ui::View>&)> findControl =
      [&](const std::shared_ptr<ui::View>& v) {
        if (!v || control) return;
        if (auto c = std::dynamic_pointer_cast<ui::SegmentedControl>(v)) control = c;
        for (const auto& sub : v->subviews()) findControl(sub);
      };
  findControl(d.find("settings.appearance"));
  ASSERT_TRUE(control);
  control->setSelectedSegmentIndex(2);
  control->sendActions(ui::controlEvent::valueChanged);
  d.advance(1);
  ASSERT_EQ(d.window().traitCollection().userInterfaceStyle, Style::dark);
  EXPECT_EQ(readable(), std::vector<std::string>{});
  test::saveScreenshot(d, "settings-switched-dark");

  // Closed and opened again in dark; then the storage screen over it.
  EXPECT_TRUE(d.escape());
  EXPECT_EQ(readable(), std::vector<std::string>{});
  test::saveScreenshot(d, "info-dark");
  d.tap("info.settings");
  d.advance(1);
  ASSERT_TRUE(info->presentedViewController());
  EXPECT_EQ(readable(), std::vector<std::string>{});
  d.scroll("settings.appearance", {0, 300});
  d.tap("settings.storage");
  d.advance(1);
  test::settleStorageWork();
  d.advance(1);
  EXPECT_EQ(readable(), std::vector<std::string>{});
  test::saveScreenshot(d, "storage-over-settings-dark");
}

class InfoSheetsAppearance : public test::BackOfficeFixture {
 protected:
  void SetUp() override {
    BackOfficeFixture::SetUp();
    test::loadBundleOnce();
    registerSettingsScreens();
    ui::Application::shared().reset();
  }
};

TEST_F(InfoSheetsAppearance, InfoAndItsSheetsReadInLightAndDark) {
  const std::pair<const char*, Make> screens[] = {
      {"info", [] { return scene(InfoVC::kIdentifier); }},
      {"whatsnew", [] { return scene("WhatsnewVC"); }},
      {"rateus", [] { return scene("RateusVC"); }},
      {"news", [] { return scene("NewsVC"); }},
      {"feature-requests", [] { return scene("FeatureRequestsVC"); }},
      {"tool-details", [] { return scene(ToolDetailsVC::kIdentifier); }},
      {"help-center", [] { return HelpCenterVC::make(); }},
  };
  for (const auto& [name, make] : screens) expectReadableInBoth(name, make);
}

}  // namespace
}  // namespace mirvok
