/*
 * The constructor writes a bus configuration into a fresh folder, spawns dbus-daemon on it with a
 * pipe as its standard output, and blocks until the address arrives there. The destructor ends and
 * reaps that process before it deletes the folder that holds the socket. Clients connect to
 * address(), which stays the same for the life of the object.
 */
#pragma once

// A private session bus for tests: dbus-daemon in a temporary folder, stopped with the object.
// A bus that cannot start throws, so the test that asked for it fails.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace ui::testing {

class PrivateBus {
 public:
  PrivateBus() {
    char pattern[] = "/tmp/mirvok-bus-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("test bus: no temporary folder");
    dir_ = pattern;
    const auto config = dir_ / "bus.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the daemon reads it.
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:path="
                          << (dir_ / "socket").string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("test bus: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string configArg = "--config-file=" + config.string();
    // --nofork keeps the daemon as the direct child, so pid_ is the process that the destructor
    // signals and waits for.
    std::vector<char*> argv = {const_cast<char*>("dbus-daemon"),
                               const_cast<char*>(configArg.c_str()), const_cast<char*>("--nofork"),
                               const_cast<char*>("--print-address"), nullptr};
    const int spawned = posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end: while it is open, the read loop below would
    // never see end of output from a daemon that exits early.
    close(out[1]);
    if (spawned != 0) {
      close(out[0]);
      pid_ = 0;
      throw std::runtime_error(
          "test bus: cannot start dbus-daemon (is the dbus-daemon package "
          "installed?)");
    }
    // The daemon prints its address once it listens; end of output means it failed.
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    close(out[0]);
    if (address_.empty()) throw std::runtime_error("test bus: dbus-daemon did not start");
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = 0;
  std::string address_;
};

}  // namespace ui::testing
