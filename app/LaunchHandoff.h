#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace mirvok {

// One running app per data folder. The running app listens on a Unix socket in its folder
// (mode 0600, taking only peers of its own user); a later start on the same folder hands it
// its link, or an empty message asking to show the window, and ends.
class LaunchHandoff {
 public:
  // Longest message taken: a link of more is refused whole.
  static constexpr size_t kMaxMessage = 16 * 1024;

  // Hands `message` (a link, or empty) to the app running on `folder`. True once that app has
  // taken it; false when none runs there (nor answers as one of this user's).
  static bool handTo(const std::filesystem::path& folder, const std::string& message);

  // Becomes the running app of `folder`: each message a later start hands over reaches
  // `received` on the main queue. A socket no one listens on any more is replaced. nullptr when
  // another app runs there (it took the socket first) or the socket cannot be made.
  static std::unique_ptr<LaunchHandoff> listen(const std::filesystem::path& folder,
                                               std::function<void(std::string)> received);

  // Stops listening and removes the socket.
  ~LaunchHandoff();
  LaunchHandoff(const LaunchHandoff&) = delete;
  LaunchHandoff& operator=(const LaunchHandoff&) = delete;

  static std::filesystem::path socketPath(const std::filesystem::path& folder);

 private:
  LaunchHandoff(int fd, std::filesystem::path path, std::function<void(std::string)> received);
  void serve();

  int fd_ = -1;
  std::filesystem::path path_;
  std::function<void(std::string)> received_;
  std::thread thread_;
};

// Routes a link handed over by a later start as the running app's links are routed: a web
// link as a universal link, another as a URL context of the first scene. Only the app's own
// scheme and http(s) are taken; an empty message only shows the window.
void routeHandedLink(const std::string& message);

}  // namespace mirvok
