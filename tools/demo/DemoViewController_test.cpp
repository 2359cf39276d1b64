#include "tools/demo/DemoViewController.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/graphics/ImageSource.h"
#include "platform/uikit/Driver.h"
#include "platform/uikit/Host.h"

namespace demo {
namespace {
using namespace ui;

std::filesystem::path outputDir() {
  const char* home = std::getenv("MIRVOK_HOME");
  std::filesystem::path p = home ? home : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(p);
  return p;
}

TEST(DemoTest, DemoScreenDrivenAndScreenshotted) {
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

TEST(DemoTest, DriverGestures) {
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

}  // namespace
}  // namespace demo
