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

  // How long a later start waits for the running app to take its message, and how long the
  // running app gives one connection to send a whole message.
  static constexpr double kAnswerSeconds = 2;
  static constexpr double kMessageSeconds = 1;

  enum class Handed {
    taken,     // the running app acknowledged it: it routes it, once
    noneRuns,  // no app runs there (nor answers as one of this user's)
    notTaken,  // an app runs there but did not take it in time: it never routes it
    tooLong,   // an app runs there; the message is over kMaxMessage and was not sent
  };

  // Hands `message` (a link, or empty) to the app running on `folder`, waiting at most
  // `answerSeconds` in all.
  static Handed handTo(const std::filesystem::path& folder, const std::string& message,
                       double answerSeconds = kAnswerSeconds);

  // What a start on `folder` does: it handed its link over, or could not, and ends with
  // `exitStatus`; or it runs, as the folder's running app when `running` is set.
  struct Start {
    std::optional<int> exitStatus;
    std::unique_ptr<LaunchHandoff> running;
  };
  // Hands `link` (or empty) to the app running on `folder`, else becomes that app. A running
  // app that does not take it, or a link too long, is said on standard error and ends the start:
  // never a second app on the same data.
  static Start start(const std::filesystem::path& folder, const std::string& link,
                     std::function<void(std::string)> received);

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
  int wake_ = -1;  // an eventfd the destructor signals to stop serve()
  std::filesystem::path path_;
  std::function<void(std::string)> received_;
  std::thread thread_;
};

// Routes a link handed over by a later start as the running app's links are routed: a web
// link as a universal link, another as a URL context of the first scene. Only the app's own
// scheme and http(s) are taken; an empty message only shows the window.
void routeHandedLink(const std::string& message);

}  // namespace mirvok
