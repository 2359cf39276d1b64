#include "platform/uikit/Host.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/graphics/ImageSource.h"
#include "platform/uikit/DemoViewController.h"
#include "platform/uikit/Driver.h"

namespace ui {
namespace {

std::filesystem::path outputDir() {
  const char* home = std::getenv("MIRVOK_HOME");
  std::filesystem::path p = home ? home : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(p);
  return p;
}

TEST(HostTest, ArgumentsAndWindow) {
  const char* argv[] = {"mirvok", "--headless", "--screenshot", "/tmp/x.png", "--other"};
  const auto o = Host::parseArguments(5, argv);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.screenshotPath, "/tmp/x.png");
  auto w = Host::makeWindow();
  EXPECT_EQ(w->bounds(), cg::Rect(0, 0, 390, 844));
  EXPECT_EQ(w->screenSafeAreaInsets(), (EdgeInsets{47, 0, 34, 0}));
}

TEST(HostTest, DemoScreenDrivenAndScreenshotted) {
  Host::loadBundleResources();
  auto demo = DemoViewController::make();
  Driver driver(demo);
  EXPECT_TRUE(driver.find("titleLabel"));
  EXPECT_TRUE(driver.find("demoImage"));
  EXPECT_EQ(driver.find("sheetLabel"), nullptr);
  driver.tap("openSheetButton");
  driver.advance(0.3);
  ASSERT_TRUE(driver.find("sheetLabel"));
  EXPECT_NE(driver.topViewController(), demo);
  const auto path = outputDir() / "demo-screen.png";
  ASSERT_TRUE(driver.screenshot(path.string(), 2));
  auto source = cg::ImageSource::createWithURL(path.string());
  ASSERT_TRUE(source);
  auto image = source->createImage(0);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 780u);
  EXPECT_EQ(image->height(), 1688u);
  driver.tap("closeSheetButton");
  driver.advance(0.3);
  EXPECT_EQ(driver.find("sheetLabel"), nullptr);
  EXPECT_EQ(driver.topViewController(), demo);

  driver.tap("showAlertButton");
  driver.advance(0.3);
  ASSERT_TRUE(driver.alert());
  EXPECT_EQ(driver.alert()->alertTitle, "Hello");
  EXPECT_TRUE(driver.chooseAlertAction("OK"));
  EXPECT_FALSE(driver.alert());
}

TEST(HostTest, DriverGestures) {
  auto demo = DemoViewController::make();
  Driver driver(demo);
  auto slider = std::static_pointer_cast<Slider>(driver.require("strengthSlider"));
  const float before = slider->value();
  const cg::Rect thumb = slider->convert(slider->thumbRect(), nullptr);
  driver.drag(cg::Point{thumb.midX(), thumb.midY()}, cg::Point{thumb.midX() - 60, thumb.midY()});
  EXPECT_LT(slider->value(), before);
  auto toggle = std::static_pointer_cast<Switch>(driver.require("toggle"));
  driver.tap("toggle");
  EXPECT_FALSE(toggle->isOn());
  EXPECT_THROW(driver.require("nothing-here"), fnd::Error);
}

TEST(HostTest, HeadlessRunWritesAScreenshotWhenIdle) {
  auto window = Host::makeWindow();
  window->setRootViewController(DemoViewController::make());
  Host::Options o;
  o.headless = true;
  o.screenshotPath = (outputDir() / "headless.png").string();
  o.idleSeconds = 0.1;
  std::filesystem::remove(o.screenshotPath);
  EXPECT_EQ(Host::run(window, o), 0);
  EXPECT_TRUE(std::filesystem::exists(o.screenshotPath));
  o.screenshotPath = "/nonexistent-dir/x.png";
  EXPECT_EQ(Host::run(window, o), 1);
}

}  // namespace
}  // namespace ui
