#pragma once

// A stand-in for the document service's change streams on 127.0.0.1, for the client's own
// tests: each GET of the changes path is answered 200 and held open, with its Authorization
// kept; send() writes a notice to every open stream and drop() closes them all. Any other
// request is answered as answer() last set for its path, else 404.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/docdb/ServiceProtocol.h"
#include "platform/foundation/testdata/LoopbackSocket.h"
#include "platform/foundation/testdata/Waiting.h"

namespace svc::testing {

class ChangeStreamServer {
 public:
  ChangeStreamServer() {
    const auto listening = fnd::test::listenOnLoopback();
    listener_ = listening.fd;
    port_ = listening.port;
    thread_ = std::thread([this] { serve(); });
  }

  ~ChangeStreamServer() {
    stop_ = true;
    thread_.join();
    for (const auto& s : streams_) close(s.fd);
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Writes "data: <place>" to every open stream.
  void send(const std::string& place) {
    std::lock_guard lock(mutex_);
    for (const auto& s : streams_) fnd::test::writeAll(s.fd, "data: " + place + "\n\n");
  }

  // Closes every open stream, as a service that went away would.
  void drop() {
    std::lock_guard lock(mutex_);
    for (const auto& s : streams_) shutdown(s.fd, SHUT_RDWR);
  }

  // From now on a request for `path` (its target without the query) is answered `status` with
  // `body` as JSON.
  void answer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[path] = {status, std::move(body)};
  }
  // How many requests for `path` came so far (each counted before it is answered).
  int asked(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = asked_.find(path);
    return it == asked_.end() ? 0 : it->second;
  }

  // The Authorization header of every stream opened so far, in order.
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  // The Authorization headers of the streams open now.
  std::vector<std::string> open() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& s : streams_) out.push_back(s.authorization);
    return out;
  }

  // Waits until `condition` holds, looked at after each change of the streams.
  bool waitUntil(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(fnd::test::kWaitBound), [&] {
      lock.unlock();
      const bool held = condition();
      lock.lock();
      return held;
    });
  }

 private:
  struct Open {
    int fd;
    std::string authorization;
  };

  void serve() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      {
        std::lock_guard lock(mutex_);
        for (const auto& s : streams_) fds.push_back({s.fd, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      // A stream that became readable was closed by its client (it sends nothing more).
      for (size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents) {
          char byte;
          if (recv(fds[i].fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
          std::lock_guard lock(mutex_);
          std::erase_if(streams_, [&](const Open& s) { return s.fd == fds[i].fd; });
          close(fds[i].fd);
          changed_.notify_all();
        }
      if (fds[0].revents) accept1();
    }
  }

  void accept1() {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const std::string request = fnd::test::readRequestHead(fd);
    const std::string path = fnd::test::requestTarget(request);
    std::string authorization;
    if (const auto at = request.find("\r\nAuthorization: "); at != std::string::npos) {
      const auto from = at + 17;
      authorization = request.substr(from, request.find("\r\n", from) - from);
    }
    if (path != service::kChanges) {
      const std::string route = path.substr(0, path.find('?'));
      std::pair<int, std::string> reply{404, R"({"code": "notFound", "message": "no such place"})"};
      {
        std::lock_guard lock(mutex_);
        if (const auto it = answers_.find(route); it != answers_.end()) reply = it->second;
        ++asked_[route];
      }
      fnd::test::writeAll(fd, "HTTP/1.1 " + std::to_string(reply.first) +
                                  " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(reply.second.size()) +
                                  "\r\nConnection: close\r\n\r\n" + reply.second);
      close(fd);
      return;
    }
    fnd::test::writeAll(
        fd,
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Connection: close\r\n\r\n");
    std::lock_guard lock(mutex_);
    streams_.push_back({fd, authorization});
    opened_.push_back(authorization);
    changed_.notify_all();
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Open> streams_;
  std::vector<std::string> opened_;
  std::map<std::string, std::pair<int, std::string>> answers_;
  std::map<std::string, int> asked_;
  std::thread thread_;
};

}  // namespace svc::testing
