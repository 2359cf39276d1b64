#include "app/LaunchHandoff.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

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
constexpr int kTimeoutSeconds = 5;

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

void setTimeouts(int fd) {
  timeval tv{kTimeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool peerIsThisUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A connected socket to the app listening on `socket`, checked to be this user's; -1 with errno
// when none answers.
int connectTo(const std::filesystem::path& socket) {
  Fd folder;
  const auto addr = addressOf(socket, folder);
  if (!addr) {
    errno = ENAMETOOLONG;
    return -1;
  }
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.fd < 0) return -1;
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

bool LaunchHandoff::handTo(const std::filesystem::path& folder, const std::string& message) {
  if (message.size() > kMaxMessage) return false;
  Fd fd(connectTo(socketPath(folder)));
  if (fd.fd < 0) return false;
  setTimeouts(fd.fd);
  if (!writeAll(fd.fd, std::string(1, kMark) + message)) return false;
  ::shutdown(fd.fd, SHUT_WR);
  char ack = 0;
  ssize_t n;
  while ((n = ::recv(fd.fd, &ack, 1, 0)) < 0 && errno == EINTR) {
  }
  return n == 1 && ack == kAck;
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
    Fd running(connectTo(path));
    if (running.fd >= 0) return nullptr;
    if (errno == EPERM) return nullptr;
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
  auto handoff = std::unique_ptr<LaunchHandoff>(new LaunchHandoff(fd.release(), path, std::move(received)));
  handoff->thread_ = std::thread([self = handoff.get()] { self->serve(); });
  return handoff;
}

LaunchHandoff::LaunchHandoff(int fd, std::filesystem::path path,
                             std::function<void(std::string)> received)
    : fd_(fd), path_(std::move(path)), received_(std::move(received)) {}

LaunchHandoff::~LaunchHandoff() {
  ::shutdown(fd_, SHUT_RDWR);  // wakes the accepting thread
  if (thread_.joinable()) thread_.join();
  ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void LaunchHandoff::serve() {
  while (true) {
    const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // shut down
    }
    Fd conn(client);
    if (!peerIsThisUser(conn.fd)) {
      logger().error("refused a connection from another user");
      continue;
    }
    setTimeouts(conn.fd);
    std::string message;
    char buffer[4096];
    bool complete = false;
    while (message.size() <= kMaxMessage + 1) {
      const ssize_t n = ::recv(conn.fd, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        complete = n == 0;
        break;
      }
      message.append(buffer, static_cast<size_t>(n));
    }
    if (complete && message.empty()) continue;  // a start checking, handing nothing
    if (!complete || message.size() > kMaxMessage + 1 || message.front() != kMark) {
      logger().error("refused a hand-over that was not a link of at most " +
                     std::to_string(kMaxMessage) + " bytes");
      continue;
    }
    writeAll(conn.fd, std::string_view(&kAck, 1));
    message.erase(0, 1);
    fnd::DispatchQueue::main()->async(
        [received = received_, message = std::move(message)] { received(message); });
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
