#include "app/LaunchHandoff.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SceneDelegate.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"

namespace mirvok {
namespace {

class LaunchHandoffTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return container_.root(); }
  fnd::TemporaryContainer container_;
  std::vector<std::string> received_;
  std::function<void(std::string)> receiver() {
    return [this](std::string m) { received_.push_back(std::move(m)); };
  }
  // Sends `bytes` as any client of the socket might; true when the app acknowledged them.
  bool rawHandOver(const std::string& bytes) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, LaunchHandoff::socketPath(folder()).c_str());
    bool acked = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
      size_t sent = 0;
      while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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
  bool waitForMessages(size_t n) {
    return fnd::RunLoop::main().runUntil([&] { return received_.size() >= n; }, 30);
  }
};

TEST_F(LaunchHandoffTest, ALaterStartHandsItsLinkOrItsWishToBeSeenToTheRunningApp) {
  EXPECT_FALSE(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1"));  // none runs yet
  auto running = LaunchHandoff::listen(folder(), receiver());
  ASSERT_TRUE(running);
  struct stat st{};
  ASSERT_EQ(::stat(LaunchHandoff::socketPath(folder()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second app on the folder is refused while the first runs.
  EXPECT_FALSE(LaunchHandoff::listen(folder(), receiver()));

  EXPECT_TRUE(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1&i=0.5"));
  EXPECT_TRUE(LaunchHandoff::handTo(folder(), ""));
  ASSERT_TRUE(waitForMessages(2));
  EXPECT_EQ(received_, (std::vector<std::string>{"mirvok://share?f=KV1&i=0.5", ""}));

  // A message past the bound is refused whole, sent by this app or any other client, and the
  // app goes on taking the next.
  EXPECT_FALSE(LaunchHandoff::handTo(folder(), std::string(LaunchHandoff::kMaxMessage + 1, 'a')));
  EXPECT_FALSE(rawHandOver("L" + std::string(LaunchHandoff::kMaxMessage + 1, 'a')));
  EXPECT_FALSE(rawHandOver("mirvok://news"));  // not a hand-over
  EXPECT_TRUE(LaunchHandoff::handTo(folder(), "mirvok://news"));
  ASSERT_TRUE(waitForMessages(3));
  EXPECT_EQ(received_.back(), "mirvok://news");
  EXPECT_EQ(received_.size(), 3u);

  running.reset();  // the app ends: its socket goes, the next start runs
  EXPECT_FALSE(std::filesystem::exists(LaunchHandoff::socketPath(folder())));
  EXPECT_FALSE(LaunchHandoff::handTo(folder(), "mirvok://news"));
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

  EXPECT_FALSE(LaunchHandoff::handTo(folder(), ""));
  auto running = LaunchHandoff::listen(folder(), receiver());
  ASSERT_TRUE(running);
  EXPECT_TRUE(LaunchHandoff::handTo(folder(), "mirvok://share?f=KV1"));
  ASSERT_TRUE(waitForMessages(1));
  EXPECT_EQ(received_.front(), "mirvok://share?f=KV1");
}

TEST_F(LaunchHandoffTest, AFolderWhoseSocketPathIsTooLongForAnAddressStillHandsOver) {
  auto deep = folder();
  while (LaunchHandoff::socketPath(deep).string().size() < 200) deep /= "a-rather-long-folder-name";
  std::filesystem::create_directories(deep);
  auto running = LaunchHandoff::listen(deep, receiver());
  ASSERT_TRUE(running);
  EXPECT_TRUE(LaunchHandoff::handTo(deep, "mirvok://news"));
  ASSERT_TRUE(waitForMessages(1));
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
