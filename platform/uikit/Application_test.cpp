#include "platform/uikit/Application.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"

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

bool logged(const fnd::LogCapture& log, std::string_view part) {
  for (const auto& r : log.records())
    if (r.level >= fnd::LogLevel::notice && r.message.find(part) != std::string::npos) return true;
  return false;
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
  // Each opener exits at once; its outcome arrives on the main queue.
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return handed == 3; }, 60));
  // Waited for, each leaves no entry behind.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (childCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(childCount(), 0);
}

// The opener's own outcome reaches the caller: a failing opener, a missing one, a phone's page.
TEST_F(DesktopOpenerTest, TheOpenersOutcomeReachesTheCompletionAndFailuresAreLogged) {
  const auto bin = fnd::Container::root() / "bin";
  std::ofstream(bin / "failing-opener") << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(bin / "failing-opener", std::filesystem::perms::owner_all);
  const struct {
    const char* name;
    std::string opener;
    const char* url;
    bool canOpen;
    bool opened;
    const char* logged;  // in the log line, when one is expected
  } cases[] = {
      {"succeeds", "xdg-open", "https://mirvok.example/news", true, true, nullptr},
      {"exits 3", (bin / "failing-opener").string(), "https://mirvok.example/news", true, false,
       "exit status 3"},
      {"missing", "no-such-opener-here", "https://mirvok.example/news", false, false,
       "no desktop opener"},
      {"a phone's page", "xdg-open", "app-settings:", false, false, "nothing on the desktop opens"},
      {"an app's link", "xdg-open", "instagram://user?username=mirvok", false, false,
       "nothing on the desktop opens"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Application::shared().desktopOpener = c.opener;
    EXPECT_EQ(Application::shared().canOpenURL(c.url), c.canOpen);
    fnd::LogCapture log;
    std::optional<bool> opened;
    Application::shared().open(c.url, [&](bool ok) { opened = ok; });
    EXPECT_FALSE(opened);  // never before the opener has answered
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return opened.has_value(); }, 60));
    EXPECT_EQ(*opened, c.opened);
    if (c.logged) {
      EXPECT_TRUE(logged(log, c.logged));
    }
  }
  // A caller without a completion still has a failure logged.
  Application::shared().desktopOpener = (bin / "failing-opener").string();
  fnd::LogCapture log;
  Application::shared().open("https://mirvok.example/");
  ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return logged(log, "exit status 3"); }, 60));
}

// An opener that waits for the browser it started has handed the page over before it ends.
TEST_F(DesktopOpenerTest, AnOpenerThatWaitsForTheBrowserAnswersOnceItHasHandedOver) {
  const auto bin = fnd::Container::root() / "bin";
  const auto pidFile = fnd::Container::root() / "opener.pid";
  std::ofstream(bin / "waiting-opener")
      << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec sleep 60\n";
  std::filesystem::permissions(bin / "waiting-opener", std::filesystem::perms::owner_all);
  Application::shared().desktopOpener = (bin / "waiting-opener").string();
  std::optional<bool> opened;
  Application::shared().open("https://mirvok.example/news", [&](bool ok) { opened = ok; });
  pid_t pid = 0;
  ASSERT_TRUE(fnd::RunLoop::main().runUntil(
      [&] { return (std::ifstream(pidFile) >> pid) && pid > 0; }, 10));
  EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return opened.has_value(); }, 5));
  EXPECT_EQ(opened, true);
  EXPECT_EQ(kill(pid, 0), 0);  // the opener still runs
  kill(pid, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (childCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(childCount(), 0);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opened, true);  // its end later changes nothing
}

TEST_F(DesktopOpenerTest, WithoutTheDesktopEveryURLWithASchemeCountsAsOpened) {
  Application::shared().usesDesktopOpener = false;
  Application::shared().desktopOpener = "no-such-opener-here";
  for (const char* url : {"app-settings:", "instagram://user?username=mirvok", "https://a.example"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(Application::shared().canOpenURL(url));
    std::optional<bool> opened;
    Application::shared().open(url, [&](bool ok) { opened = ok; });
    EXPECT_EQ(opened, true);
  }
  EXPECT_FALSE(Application::shared().canOpenURL("no scheme"));
}

// Keeps each request's reply for the test to give.
struct HeldRepliesDelegate : ApplicationDelegate {
  void shouldTerminate(Application&, bool canAsk, std::function<void(bool)> reply) override {
    asked.push_back(canAsk);
    replies.push_back(std::move(reply));
  }
  std::vector<bool> asked;
  std::vector<std::function<void(bool)>> replies;
};

// While a question is on screen another close asks nothing more; the session's end asks anew and
// the open question's answer no longer counts; an answer counts once.
TEST(ApplicationTermination, OneQuestionAtATimeAndTheSessionsEndOverridesIt) {
  auto& app = Application::shared();
  app.reset();
  auto delegate = std::make_shared<HeldRepliesDelegate>();
  app.delegate = delegate;
  int ended = 0;
  const auto end = [&] { ++ended; };

  app.requestTermination(true, end);
  app.requestTermination(true, end);
  EXPECT_EQ(delegate->asked, (std::vector<bool>{true}));
  delegate->replies[0](false);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(app.isTerminationPending());

  app.requestTermination(true, end);
  app.requestTermination(false, end);
  EXPECT_EQ(delegate->asked, (std::vector<bool>{true, true, false}));
  delegate->replies[1](true);  // superseded
  EXPECT_EQ(ended, 0);
  delegate->replies[2](true);
  delegate->replies[2](true);
  EXPECT_EQ(ended, 1);

  app.delegate.reset();
  app.requestTermination(true, end);  // no delegate: ends at once
  EXPECT_EQ(ended, 2);
  app.reset();
}

}  // namespace
}  // namespace ui
