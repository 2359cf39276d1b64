#pragma once

// Sockets for the loopback servers tests start themselves.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace fnd::test {

struct LoopbackListener {
  int fd = -1;
  int port = 0;
};

// A socket listening on 127.0.0.1 at a free port; throws when there is none.
inline LoopbackListener listenOnLoopback(int backlog = 16) {
  LoopbackListener out;
  out.fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (out.fd < 0 || bind(out.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(out.fd, backlog) != 0 ||
      getsockname(out.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    if (out.fd >= 0) close(out.fd);
    throw std::runtime_error("loopback server: cannot listen");
  }
  out.port = ntohs(addr.sin_port);
  return out;
}

// Reads an HTTP request's head, through its blank line (less when the peer stops first).
inline std::string readRequestHead(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

// The target of a request's first line ("GET /a HTTP/1.1": "/a").
inline std::string requestTarget(const std::string& request) {
  const auto start = request.find(' ') + 1;
  return request.substr(start, request.find(' ', start) - start);
}

// Writes all of `text`, or as much as the peer takes before it goes.
inline void writeAll(int fd, std::string_view text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace fnd::test
