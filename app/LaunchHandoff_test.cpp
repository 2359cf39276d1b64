#include "app/LaunchHandoff.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/SceneDelegate.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"

namespace mirvok {
namespace {

using Handed = LaunchHandoff::Handed;

class LaunchHandoffTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return container_.root(); }
  fnd::TemporaryContainer container_;
  std::vector<std::string> received_;
  std::function<void(std::string)> receiver() {
    return [this](std::string m) { received_.push_back(std::move(m)); };
  }
  // A client of the socket as any program might be, its reads bounded; -1 when none listens.
  int connectRaw() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval bound{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, LaunchHandoff::socketPath(folder()).c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    ::close(fd);
    return -1;
  }
  // Sends `bytes`, `pause` seconds between each `step` of them; true when the app acknowledged
  // them.
  bool rawHandOver(const std::string& bytes, size_t step = SIZE_MAX, double pause = 0) const {
    const int fd = connectRaw();
    bool acked = false;
    if (fd >= 0) {
      size_t sent = 0;
      while (sent < bytes.size()) {
        if (sent > 0 && pause > 0) std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        const ssize_t n = ::send(fd, bytes.data() + sent, std::min(step, bytes.size() - sent),
                                 MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::shutdown(fd, SHUT_WR);
      char ack = 0;
      acked = ::recv(fd, &ack, 1, 0) == 1;
    }
    ::close(fd);
    return acked;
  }
  // Runs the main queue for `seconds`, so anything the app would still route arrives.
  static void drainMainQueue(double seconds = 0.3) {
    fnd::RunLoop::main().runUntil([] { return false; }, seconds);
  }
  bool waitForMessages(size_t n) {
    return fnd::RunLoop::main().runUntil([&] { return received_.size() >= n; }, 5);
  }
  // True when the app closes every one of `fds` without a byte within `seconds`.
  static bool allEndUnacknowledged(const std::vector<int>& fds, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (const int fd : fds) {
      pollfd p{fd, POLLIN, 0};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      char byte = 0;
      if (::poll(&p, 1, std::max<int>(0, static_cast<int>(left.count()))) != 1 ||
          ::recv(fd, &byte, 1, MSG_DONTWAIT) != 0)
        return false;
    }
    return true;
  }
};

TEST_F(LaunchHandoffTest, ALaterStartHandsItsLinkOrItsWishToBeSeenToTheRunningApp) {
  EXPECT_EQ(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1"), Handed::noneRuns);
  auto running = LaunchHandoff::listen(folder(), receiver());
  ASSERT_TRUE(running);
  struct stat st{};
  ASSERT_EQ(::stat(LaunchHandoff::socketPath(folder()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second app on the folder is refused while the first runs.
  EXPECT_FALSE(LaunchHandoff::listen(folder(), receiver()));

  EXPECT_EQ(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1&i=0.5"), Handed::taken);
  EXPECT_EQ(LaunchHandoff::handTo(folder(), ""), Handed::taken);
  ASSERT_TRUE(waitForMessages(2));
  EXPECT_EQ(received_, (std::vector<std::string>{"mirvok://share?f=KV1&i=0.5", ""}));

  // A message past the bound is refused whole, sent by this app or any other client, and the
  // app goes on taking the next.
  EXPECT_EQ(LaunchHandoff::handTo(folder(), std::string(LaunchHandoff::kMaxMessage + 1, 'a')),
            Handed::tooLong);
  EXPECT_FALSE(rawHandOver("L" + std::string(LaunchHandoff::kMaxMessage + 1, 'a')));
  EXPECT_FALSE(rawHandOver("mirvok://news"));  // not a hand-over
  EXPECT_EQ(LaunchHandoff::handTo(folder(), "mirvok://news"), Handed::taken);
  ASSERT_TRUE(waitForMessages(3));
  EXPECT_EQ(received_.back(), "mirvok://news");
  EXPECT_EQ(received_.size(), 3u);

  running.reset();  // the app ends: its socket goes, the next start runs
  EXPECT_FALSE(std::filesystem::exists(LaunchHandoff::socketPath(folder())));
  EXPECT_EQ(LaunchHandoff::handTo(folder(), "mirvok://news"), Handed::noneRuns);
}

TEST_F(LaunchHandoffTest, ASocketNoOneListensOnIsReplaced) {
  // An app that ended without removing its socket leaves one no one listens on.
  const auto path = LaunchHandoff::socketPath(folder());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(std::filesystem::is_socket(path));

  EXPECT_EQ(LaunchHandoff::handTo(folder(), ""), Handed::noneRuns);
  auto running = LaunchHandoff::listen(folder(), receiver());
  ASSERT_TRUE(running);
  EXPECT_EQ(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1"), Handed::taken);
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(received_.front(), "mirvok://share?f=KV1");
}

TEST_F(LaunchHandoffTest, AFolderWhoseSocketPathIsTooLongForAnAddressStillHandsOver) {
  auto deep = folder();
  while (LaunchHandoff::socketPath(deep).string().size() < 200) deep /= "a-rather-long-folder-name";
  std::filesystem::create_directories(deep);
  auto running = LaunchHandoff::listen(deep, receiver());
  ASSERT_TRUE(running);
  EXPECT_EQ(LaunchHandoff::handTo(deep, "mirvok://news"), Handed::taken);
  ASSERT_TRUE(waitForMessages(1));
}

// Connections that send nothing, or a byte now and then, hold up no later start: it hands over
// at once, its link is routed once, and what the stallers send is never routed.
TEST_F(LaunchHandoffTest, IdleOrSlowConnectionsDoNotStallALaterStart) {
  const std::string link = "mirvok://share?f=KV1";
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "a slow client" : "10 idle connections");
    received_.clear();
    auto running = LaunchHandoff::listen(folder(), receiver());
    ASSERT_TRUE(running);
    std::vector<int> idle;
    std::thread slowClient;
    bool slowAcked = false;
    if (slow) {
      // One byte every 0.2 s, for longer than a later start waits.
      slowClient = std::thread([&] { slowAcked = rawHandOver("Lmirvok://slow-one", 1, 0.2); });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } else {
      for (int i = 0; i < 10; ++i) idle.push_back(connectRaw());
    }

    const auto start = LaunchHandoff::start(folder(), link, receiver());
    EXPECT_EQ(start.exitStatus, 0);
    EXPECT_FALSE(start.running);
    EXPECT_TRUE(waitForMessages(1));

    // The app ends the stallers' connections unacknowledged.
    EXPECT_TRUE(allEndUnacknowledged(idle, 3));
    for (const int fd : idle) ::close(fd);
    if (slowClient.joinable()) slowClient.join();
    EXPECT_FALSE(slowAcked);
    drainMainQueue();
    EXPECT_EQ(received_, std::vector<std::string>{link});
  }
}

// A later start the running app does not answer, or whose link is too long, says so and ends
// failing: never a second app on the same data, and nothing routed.
TEST_F(LaunchHandoffTest, AStartThatCannotHandOverSaysSoAndEnds) {
  struct Case {
    const char* name;
    bool answering;  // a running app, else a socket listened on that takes no connection
    std::string link;
    const char* said;
  };
  const Case cases[] = {
      {"an app that does not answer", false, "mirvok://news", "did not take the hand-over"},
      {"a link too long", true, "mirvok://share?f=" + std::string(LaunchHandoff::kMaxMessage, 'a'),
       "longer than the 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    received_.clear();
    std::unique_ptr<LaunchHandoff> running;
    int mute = -1;
    if (c.answering) {
      running = LaunchHandoff::listen(folder(), receiver());
      ASSERT_TRUE(running);
    } else {
      mute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strcpy(addr.sun_path, LaunchHandoff::socketPath(folder()).c_str());
      ASSERT_EQ(::bind(mute, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
      ASSERT_EQ(::listen(mute, 8), 0);
    }
    fnd::LogCapture log;
    const auto start = LaunchHandoff::start(folder(), c.link, receiver());
    EXPECT_EQ(start.exitStatus, 1);
    EXPECT_FALSE(start.running);
    const auto records = log.records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const fnd::LogRecord& r) {
      return r.level == fnd::LogLevel::error && r.message.find(c.said) != std::string::npos;
    }));
    drainMainQueue();
    EXPECT_TRUE(received_.empty());
    if (mute >= 0) {
      ::close(mute);
      std::filesystem::remove(LaunchHandoff::socketPath(folder()));
    }
  }
}

// A handed-over link goes through the scene's own routes; another scheme goes nowhere.
class RecordingScene final : public ui::SceneDelegate {
 public:
  void openURLContexts(ui::Scene&, const std::vector<std::string>& urls) override {
    contexts.insert(contexts.end(), urls.begin(), urls.end());
  }
  void continueUserActivity(ui::Scene&, const std::string& url) override { web.push_back(url); }
  std::vector<std::string> contexts, web;
};

TEST_F(LaunchHandoffTest, HandedLinksTakeTheScenesRoutes) {
  auto& app = ui::Application::shared();
  app.reset();
  auto scene = std::make_shared<ui::Scene>();
  auto recorder = std::make_shared<RecordingScene>();
  scene->delegate = recorder;
  app.connect(scene);
  for (const char* m : {"mirvok://share?f=KV1", "MIRVOK://news", "https://mirvok.example/e/1",
                        "file:///etc/passwd", "javascript:alert(1)", "not a link", ""})
    routeHandedLink(m);
  EXPECT_EQ(recorder->contexts, (std::vector<std::string>{"mirvok://share?f=KV1", "MIRVOK://news"}));
  EXPECT_EQ(recorder->web, std::vector<std::string>{"https://mirvok.example/e/1"});
  app.reset();
}

}  // namespace
}  // namespace mirvok
