#include "platform/uikit/Application.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"

namespace ui {
namespace {

// The processes whose parent is this one, exited ones (not yet waited for) included.
int childCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid …; comm may hold spaces, so read after its closing parenthesis.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
      ++count;
  }
  return count;
}

class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A stand-in opener that exits at once, found first on the PATH.
    const auto bin = fnd::Container::root() / "bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    if (const char* p = std::getenv("PATH")) path_ = p;
    setenv("PATH", (bin.string() + ":" + path_.value_or("/usr/bin:/bin")).c_str(), 1);
    Application::shared().reset();
    Application::shared().usesDesktopOpener = true;
  }
  void TearDown() override {
    Application::shared().usesDesktopOpener = false;
    Application::shared().reset();
    path_ ? setenv("PATH", path_->c_str(), 1) : unsetenv("PATH");
  }
  fnd::TemporaryContainer container_;
  std::optional<std::string> path_;
};

TEST_F(DesktopOpenerTest, OpenedLinksLeaveNoExitedChildBehind) {
  ASSERT_EQ(childCount(), 0);
  int handed = 0;
  for (const char* url : {"https://mirvok.example/news", "https://mirvok.example/a?b=c;d",
                          "mailto:help@mirvok.example"})
    Application::shared().open(url, [&](bool ok) { handed += ok; });
  EXPECT_EQ(handed, 3);
  // Each opener exits at once; waited for, it leaves no entry behind.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (childCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(childCount(), 0);
}

TEST_F(DesktopOpenerTest, ThePagesOnlyAPhoneHasOpenNothingAndSaySo) {
  for (const char* url : {"app-settings:", "app-settings:notifications"}) {
    SCOPED_TRACE(url);
    std::optional<bool> opened;
    Application::shared().open(url, [&](bool ok) { opened = ok; });
    EXPECT_EQ(opened, false);
  }
  Application::shared().usesDesktopOpener = false;  // no desktop: recorded as opened
  std::optional<bool> opened;
  Application::shared().open("app-settings:", [&](bool ok) { opened = ok; });
  EXPECT_EQ(opened, true);
}

}  // namespace
}  // namespace ui
