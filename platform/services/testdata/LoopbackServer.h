/*
 * Runs one background thread that accepts connections and answers them one at a time from a fixed
 * map of bodies. The constructor starts the thread, url() gives tests an address to request, and
 * requests() tells how many arrived. The destructor sets stop_ and joins before it closes any
 * socket.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: it serves fixed bodies by path, answers 404
// elsewhere, and on "/stall" reads the request and never answers (until stopped).

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/testdata/LoopbackSocket.h"

namespace svc::testing {

class LoopbackServer {
 public:
  explicit LoopbackServer(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {
    const auto listening = fnd::test::listenOnLoopback();
    listener_ = listening.fd;
    port_ = listening.port;
    // Started last, since serve() uses listener_ at once.
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    stop_ = true;
    // After the join nothing else touches stalled_ or listener_, so both can be closed without a
    // lock.
    thread_.join();
    for (int fd : stalled_) close(fd);
    close(listener_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The 50 ms timeout lets the loop notice stop_ even when no client connects.
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      const std::string request = fnd::test::readRequestHead(fd);
      // Counted before the path is looked at, so 404s and stalled requests count too.
      ++requests_;
      const std::string path = fnd::test::requestTarget(request);
      if (path == "/stall") {
        // Left open so the client keeps waiting, while the loop goes on to serve others.
        stalled_.push_back(fd);
        continue;
      }
      const auto it = bodies_.find(path);
      const std::string body = it == bodies_.end() ? "not found" : it->second;
      const std::string head = std::string("HTTP/1.1 ") + (it == bodies_.end() ? "404 Not Found" : "200 OK") +
                               "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      fnd::test::writeAll(fd, head + body);
      close(fd);
    }
  }

  std::map<std::string, std::string> bodies_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::vector<int> stalled_;
  std::thread thread_;
};

}  // namespace svc::testing
