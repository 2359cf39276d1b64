#pragma once

// A private session bus for tests: dbus-daemon in a folder of its own, stopped with the object,
// and killed with the test process however that ends. A bus that cannot start throws, so the
// test that asked for it fails.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/foundation/testdata/HelperProcess.h"

namespace fnd::test {

class PrivateBus {
 public:
  PrivateBus() {
    // Buses a killed test left behind.
    sweepLeftovers("bus", [](const std::string& folder) { killRecordedHelper(folder, "pid"); });
    dir_ = makeOwnedFolder("bus");
    const auto config = dir_ / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (dir_ / "socket").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      remove();
      throw std::runtime_error("test bus: no pipe");
    }
    pid_ = startHelper(
        {"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address"},
        (dir_ / "bus.log").string(), out[1]);
    close(out[1]);
    if (pid_ > 0) std::ofstream(dir_ / "pid") << pid_;
    // The daemon prints its address once it listens; end of output means it failed.
    char c;
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(out[0]);
    if (address_.empty()) {
      const std::string log = readLog();
      stopHelper(pid_);
      remove();
      throw std::runtime_error(
          "test bus: dbus-daemon did not start (is the dbus-daemon package installed?) " + log);
    }
  }
  ~PrivateBus() {
    stopHelper(pid_);
    remove();
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }

 private:
  std::string readLog() const {
    std::ifstream in(dir_ / "bus.log");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void remove() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
  pid_t pid_ = 0;
  std::string address_;
};

}  // namespace fnd::test
