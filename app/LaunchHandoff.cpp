#include "app/LaunchHandoff.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Host.h"

namespace mirvok {
namespace {

const fnd::Logger& logger() {
  static const fnd::Logger l("com.mirvok.app", "handoff");
  return l;
}

constexpr char kAck = 'k';
// A hand-over is this mark, then the link (none: show the window); a connection that sends
// nothing is a start checking whether an app runs.
constexpr char kMark = 'L';

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// The socket's address. A path too long for an address is reached through the folder's open
// descriptor, which `folderFd` keeps for as long as the address is used.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& socket, Fd& folderFd) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = socket.string();
  if (path.size() >= sizeof addr.sun_path) {
    folderFd.fd = ::open(socket.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd.fd < 0) return std::nullopt;
    path = "/proc/self/fd/" + std::to_string(folderFd.fd) + "/" + socket.filename().string();
    if (path.size() >= sizeof addr.sun_path) return std::nullopt;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point after(double seconds) {
  return SteadyClock::now() +
         std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

// Milliseconds until `deadline`, rounded up so a wait never ends before it; 0 once past.
int millisecondsUntil(SteadyClock::time_point deadline) {
  const auto left = deadline - SteadyClock::now();
  if (left <= SteadyClock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Waits for `events` on `fd` until `deadline`; false when it passed first.
bool waitUntil(int fd, short events, SteadyClock::time_point deadline) {
  while (true) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, millisecondsUntil(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool peerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool writeAll(int fd, std::string_view data, SteadyClock::time_point deadline) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && waitUntil(fd, POLLOUT, deadline)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A connected socket to the app listening on `socket`, checked to be this user's; -1 with errno
// when none answers: EAGAIN when one listens but its queue stayed full for `seconds`.
int connectTo(const std::filesystem::path& socket, double seconds) {
  Fd folder;
  const auto addr = addressOf(socket, folder);
  if (!addr) {
    errno = ENAMETOOLONG;
    return -1;
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) return -1;
  // A full queue of waiting connections holds a connect up to the send timeout.
  const timeval tv{static_cast<time_t>(seconds),
                   static_cast<suseconds_t>((seconds - static_cast<time_t>(seconds)) * 1e6)};
  ::setsockopt(fd.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd.fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) return -1;
  if (!peerIsThisUser(fd.fd)) {
    logger().error("the app socket of this folder belongs to another user");
    errno = EPERM;
    return -1;
  }
  return fd.release();
}

}  // namespace

std::filesystem::path LaunchHandoff::socketPath(const std::filesystem::path& folder) {
  return folder / "instance.socket";
}

LaunchHandoff::Handed LaunchHandoff::handTo(const std::filesystem::path& folder,
                                            const std::string& message, double answerSeconds) {
  const auto deadline = after(answerSeconds);
  Fd fd(connectTo(socketPath(folder), answerSeconds));
  if (fd.fd < 0) return errno == EAGAIN ? Handed::notTaken : Handed::noneRuns;
  if (message.size() > kMaxMessage) return Handed::tooLong;
  if (!writeAll(fd.fd, std::string(1, kMark) + message, deadline)) return Handed::notTaken;
  ::shutdown(fd.fd, SHUT_WR);
  char ack = 0;
  ssize_t n = -1;
  while (waitUntil(fd.fd, POLLIN, deadline)) {
    n = ::recv(fd.fd, &ack, 1, MSG_DONTWAIT);
    if (n >= 0 || (errno != EINTR && errno != EAGAIN)) break;
  }
  return n == 1 && ack == kAck ? Handed::taken : Handed::notTaken;
}

LaunchHandoff::Start LaunchHandoff::start(const std::filesystem::path& folder,
                                          const std::string& link,
                                          std::function<void(std::string)> received) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (handTo(folder, link)) {
      case Handed::taken:
        logger().notice("handed over to the app already running on " + folder.string());
        return {0, nullptr};
      case Handed::tooLong:
        logger().error("refused the link: it is " + std::to_string(link.size()) +
                       " bytes, longer than the " + std::to_string(kMaxMessage) +
                       " the app running on " + folder.string() + " takes");
        return {1, nullptr};
      case Handed::notTaken:
        logger().error("the app running on " + folder.string() + " did not take the hand-over in " +
                       std::to_string(static_cast<int>(kAnswerSeconds)) +
                       " s; not starting a second app on the same data");
        return {1, nullptr};
      case Handed::noneRuns:
        break;
    }
    if (auto running = listen(folder, received)) return {std::nullopt, std::move(running)};
  }
  logger().error("runs without taking links from later starts");
  return {};
}

std::unique_ptr<LaunchHandoff> LaunchHandoff::listen(const std::filesystem::path& folder,
                                                     std::function<void(std::string)> received) {
  const auto path = socketPath(folder);
  // Starts on one folder take turns here, so none removes a socket another has just made.
  Fd lock(::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0) {
    logger().error("cannot lock the data folder's app socket: " + std::string(std::strerror(errno)));
    return nullptr;
  }
  {
    Fd running(connectTo(path, kAnswerSeconds));
    if (running.fd >= 0) return nullptr;
    if (errno == EPERM || errno == EAGAIN) return nullptr;  // another's, or one too busy to take it
  }
  // No one listens: a socket left by an app that ended without removing it is stale.
  std::error_code ignored;
  if (std::filesystem::is_socket(std::filesystem::symlink_status(path, ignored)))
    std::filesystem::remove(path, ignored);

  Fd folderFd;
  const auto addr = addressOf(path, folderFd);
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!addr || fd.fd < 0) return nullptr;
  // The socket file is made with the socket's mode: no one else may even try to connect.
  ::fchmod(fd.fd, 0600);
  if (::bind(fd.fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
      ::listen(fd.fd, 8) != 0) {
    logger().error("cannot listen on the data folder's app socket: " +
                   std::string(std::strerror(errno)));
    return nullptr;
  }
  ::chmod(path.c_str(), 0600);
  Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (wake.fd < 0) return nullptr;
  auto handoff = std::unique_ptr<LaunchHandoff>(new LaunchHandoff(fd.release(), path, std::move(received)));
  handoff->wake_ = wake.release();
  handoff->thread_ = std::thread([self = handoff.get()] { self->serve(); });
  return handoff;
}

LaunchHandoff::LaunchHandoff(int fd, std::filesystem::path path,
                             std::function<void(std::string)> received)
    : fd_(fd), path_(std::move(path)), received_(std::move(received)) {}

LaunchHandoff::~LaunchHandoff() {
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) ::shutdown(fd_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

// Connections are served side by side, each given kMessageSeconds for its whole message, so
// idle or slow ones hold up no other start.
void LaunchHandoff::serve() {
  struct Connection {
    Fd fd;
    std::string message;
    SteadyClock::time_point deadline;
  };
  constexpr size_t kMaxConnections = 32;
  std::vector<std::unique_ptr<Connection>> connections;
  std::vector<pollfd> polled;
  while (true) {
    polled.assign({{wake_, POLLIN, 0},
                   {fd_, static_cast<short>(connections.size() < kMaxConnections ? POLLIN : 0), 0}});
    auto firstDeadline = SteadyClock::time_point::max();
    for (const auto& c : connections) {
      polled.push_back({c->fd.fd, POLLIN, 0});
      firstDeadline = std::min(firstDeadline, c->deadline);
    }
    const int timeout = connections.empty() ? -1 : millisecondsUntil(firstDeadline);
    if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) return;
    if (polled[0].revents != 0 || (polled[1].revents & (POLLERR | POLLHUP | POLLNVAL)))
      return;  // stopped

    // What each connection sent; one that finished, failed or ran out of time goes.
    for (size_t i = connections.size(); i-- > 0;) {
      auto& c = *connections[i];
      bool done = false, complete = false;
      if (polled[i + 2].revents != 0) {
        char buffer[4096];
        while (true) {
          const ssize_t n = ::recv(c.fd.fd, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n < 0 && errno == EINTR) continue;
          if (n > 0) {
            c.message.append(buffer, static_cast<size_t>(n));
            if (c.message.size() <= kMaxMessage + 1) continue;
          }
          done = n >= 0 || errno != EAGAIN;
          complete = n >= 0;  // ended, or already past the bound: refused below
          break;
        }
      }
      if (!done && SteadyClock::now() >= c.deadline) {
        logger().error("dropped a hand-over that did not arrive within " +
                       std::to_string(static_cast<int>(kMessageSeconds * 1000)) + " ms");
        done = true;
      }
      if (!done) continue;
      if (complete && !c.message.empty()) {
        if (c.message.size() > kMaxMessage + 1 || c.message.front() != kMark) {
          logger().error("refused a hand-over that was not a link of at most " +
                         std::to_string(kMaxMessage) + " bytes");
        } else if (::send(c.fd.fd, &kAck, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
          logger().error("dropped a hand-over whose start went before it was acknowledged");
        } else {
          fnd::DispatchQueue::main()->async(
              [received = received_, link = c.message.substr(1)] { received(link); });
        }
      }
      // (An empty message is a start checking whether an app runs.)
      connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
    }

    if (polled[1].revents & POLLIN) {
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
        return;  // shut down
      }
      Fd conn(client);
      if (!peerIsThisUser(conn.fd)) {
        logger().error("refused a connection from another user");
        continue;
      }
      auto c = std::make_unique<Connection>();
      c->fd.fd = conn.release();
      c->deadline = after(kMessageSeconds);
      connections.push_back(std::move(c));
    }
  }
}

void routeHandedLink(const std::string& message) {
  ui::Host::raiseWindow();
  if (message.empty()) return;
  const auto url = fnd::URL::fromString(message);
  auto scheme = url ? url->scheme() : std::nullopt;
  if (scheme)
    for (auto& c : *scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool web = scheme && (*scheme == "https" || *scheme == "http");
  if (!scheme || (!web && *scheme != "mirvok")) {
    logger().notice("ignored a handed-over link that is not the app's");
    return;
  }
  const auto& scenes = ui::Application::shared().connectedScenes();
  if (scenes.empty() || !scenes.front()->delegate) {
    // Handed over while this app still starts: routed once its scene is there.
    fnd::DispatchQueue::main()->asyncAfter(0.1, [message] { routeHandedLink(message); });
    return;
  }
  auto& scene = *scenes.front();
  if (web) scene.delegate->continueUserActivity(scene, message);
  else scene.delegate->openURLContexts(scene, {message});
}

}  // namespace mirvok
