#pragma once

// Document services of the shipped binary behind haproxy, as a team runs several on one
// database: each `mirvok-docserver` trusts the proxy's X-Forwarded-For; haproxy balances them by
// their fewest connections, checks each every 500 ms, and sends a connection its service refused
// to another. The configuration is written into a folder of the test's own. Every program runs
// in the foreground as a child with a parent-death signal, so it ends with the test process
// however that ends, or with this object; make it on the test's main thread (see startHelper).

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/docdb/server/testdata/ServiceClient.h"
#include "platform/foundation/testdata/HelperProcess.h"
#include "platform/foundation/testdata/LoopbackSocket.h"
#include "platform/foundation/testdata/Waiting.h"

extern char** environ;

namespace svc::testing {

class BalancedServices {
 public:
  // `binary`: mirvok-docserver; `database`: the service role's connection string.
  BalancedServices(const std::string& binary, const std::string& database, int services = 2) {
    // What a killed test left: its programs ended with it.
    fnd::test::sweepLeftovers("lb", [](const std::string&) {});
    dir_ = fnd::test::makeOwnedFolder("lb");
    try {
      for (int i = 0; i < services; ++i) startService(binary, database, i);
      startProxy();
    } catch (...) {
      stopAll();
      throw;
    }
  }
  ~BalancedServices() { stopAll(); }
  BalancedServices(const BalancedServices&) = delete;
  BalancedServices& operator=(const BalancedServices&) = delete;

  // haproxy's front, where the apps connect.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Ends service `i` at once, as kill -9 or a crash would.
  void kill(int i) {
    auto& s = services_.at(size_t(i));
    if (s.pid <= 0) return;
    ::kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
    s.pid = -1;
  }

  // Every program's log, for a failure's message.
  std::string logs() const {
    std::string out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      if (entry.path().extension() == ".log")
        out += "--- " + entry.path().filename().string() + "\n" + read(entry.path().string());
    return out;
  }

 private:
  struct Service {
    pid_t pid = -1;
    int port = 0;
  };

  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static bool exited(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == pid; }

  // Starts service `i` on a port of its choosing and waits until it says where it serves.
  void startService(const std::string& binary, const std::string& database, int i) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("MIRVOK_DOCDB=")) env.push_back(*e);
    env.push_back("MIRVOK_DOCDB=" + database);
    const std::string log = dir_ + "/service" + std::to_string(i) + ".log";
    auto& s = services_.emplace_back();
    s.pid = fnd::test::startHelper(
        {binary, "--listen", "127.0.0.1:0", "--trusted-proxy", "127.0.0.1"}, log, -1, &env);
    if (s.pid < 0) throw std::runtime_error("balanced services: cannot start " + binary);
    const std::string serving = "serving http://127.0.0.1:";
    const auto until = Clock::now() + std::chrono::duration<double>(fnd::test::kWaitBound);
    for (;;) {
      const std::string text = read(log);
      if (const auto at = text.find(serving); at != std::string::npos) {
        s.port = std::stoi(text.substr(at + serving.size()));
        return;
      }
      if (exited(s.pid) || Clock::now() > until) {
        s.pid = -1;
        throw std::runtime_error("balanced services: service " + std::to_string(i) +
                                 " did not start:\n" + text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string configuration() const {
    std::ostringstream c;
    c << "global\n"
         "  maxconn 4000\n"
         "defaults\n"
         "  mode http\n"
         "  option forwardfor\n"
         // A connection refused by a service gone is tried again on another.
         "  retries 3\n"
         "  option redispatch\n"
         "  timeout connect 1s\n"
         "  timeout queue 5s\n"
         "  timeout check 1s\n"
         "  timeout client 60s\n"
         "  timeout http-keep-alive 30s\n"
         // A change stream sends a keep-alive every 15 s.
         "  timeout server 60s\n"
         "  timeout tunnel 1h\n"
         "frontend apps\n"
         "  bind 127.0.0.1:"
      << port_
      << "\n"
         "  default_backend services\n"
         "backend services\n"
         "  balance leastconn\n"
         // A route the service does not serve is answered by its own event threads, without
         // the database: it serves, however busy its pool.
         "  option httpchk GET /\n"
         "  http-check expect status 404\n"
         "  default-server check inter 500ms fall 2 rise 2 on-marked-down shutdown-sessions\n";
    for (size_t i = 0; i < services_.size(); ++i)
      c << "  server s" << i << " 127.0.0.1:" << services_[i].port << "\n";
    return c.str();
  }

  // Starts haproxy on a free port (another, where the one picked was taken meanwhile) and waits
  // until it answers.
  void startProxy() {
    const std::string config = dir_ + "/haproxy.cfg";
    const std::string log = dir_ + "/haproxy.log";
    const auto env = fnd::test::environmentForTools();
    for (int attempt = 1;; ++attempt) {
      const auto free = fnd::test::listenOnLoopback();
      port_ = free.port;
      close(free.fd);
      std::ofstream(config) << configuration();
      proxy_ = fnd::test::startHelper({"haproxy", "-db", "-f", config}, log, -1, &env);
      if (proxy_ < 0) throw std::runtime_error("balanced services: cannot start haproxy");
      const auto until = Clock::now() + std::chrono::duration<double>(fnd::test::kWaitBound);
      while (!answers() && !exited(proxy_) && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (answers()) return;
      const std::string text = read(log);
      if (!exited(proxy_)) ::kill(proxy_, SIGKILL), waitpid(proxy_, nullptr, 0);
      proxy_ = -1;
      if (attempt == 5 || text.find("cannot bind") == std::string::npos)
        throw std::runtime_error(
            "balanced services: haproxy did not start (scripts/install-deps installs it):\n" +
            text);
      std::filesystem::remove(log);
    }
  }

  // Whether haproxy's front answers a request (any answer: a service's, or its own).
  bool answers() const {
    return statusOf(rawExchange(port_,
                                "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
                                "127.0.0.1", 1)) != 0;
  }

  void stopAll() {
    if (proxy_ > 0) fnd::test::stopHelper(proxy_);
    proxy_ = -1;
    for (auto& s : services_)
      if (s.pid > 0) fnd::test::stopHelper(s.pid), s.pid = -1;
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  using Clock = std::chrono::steady_clock;
  std::string dir_;
  std::vector<Service> services_;
  int port_ = 0;
  pid_t proxy_ = -1;
};

}  // namespace svc::testing
