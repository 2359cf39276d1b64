#include "platform/uikit/Host.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/uikit/ViewController.h"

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

TEST(HostTest, HeadlessRunWritesAScreenshotWhenIdle) {
  auto window = Host::makeWindow();
  window->setRootViewController(ViewController::make());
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
