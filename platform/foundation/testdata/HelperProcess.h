#pragma once

// The programs tests start beside them (buses, X servers, window managers, notification daemons,
// database servers) end with the test process however it ends: each is started with a
// parent-death signal, keeps its output out of the test's (ctest reads the test's output until
// every holder has closed it), and lives in a temporary folder named after the test's pid, so a
// later start finds what a killed test left and removes it.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace fnd::test {

// Starts `argv` (found on PATH) with the environment `env` (none: this process's), its input
// from /dev/null, its output (or only its errors, where `stdoutFd` takes the output) appended to
// `logFile`. It is killed when the thread that called this ends, so call it from the test's main
// thread. Descriptors not marked close-on-exec are inherited. Returns the pid, or -1.
inline pid_t startHelper(const std::vector<std::string>& argv, const std::string& logFile,
                         int stdoutFd = -1, const std::vector<std::string>* env = nullptr) {
  // Everything the child needs is made before the fork: after it, only exec-safe calls.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  if (env) {
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  char* const* childEnv = env ? envp.data() : environ;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid < 0 ? -1 : pid;
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  const int in = open("/dev/null", O_RDONLY);
  const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || log < 0) _exit(127);
  dup2(in, 0);
  dup2(stdoutFd >= 0 ? stdoutFd : log, 1);
  dup2(log, 2);
  execvpe(args[0], args.data(), childEnv);
  _exit(127);
}

// This process's environment less the heap checks the suite may run under (they are for the
// app): for the desktop's programs a test starts (X servers, buses, notification daemons).
inline std::vector<std::string> environmentForTools() {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "LD_PRELOAD" && name != "MALLOC_PERTURB_" && name != "GLIBC_TUNABLES")
      out.push_back(entry);
  }
  return out;
}

// Sends SIGTERM and waits for the helper to end; SIGKILL after `graceSeconds`.
inline void stopHelper(pid_t pid, double graceSeconds = 5) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int waited = 0; waited < int(graceSeconds * 100); ++waited) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A folder /tmp/mirvok-<kind>-<this pid>-XXXXXX; throws when none can be made.
inline std::string makeOwnedFolder(const std::string& kind) {
  std::string pattern = "/tmp/mirvok-" + kind + "-" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("test " + kind + ": no temporary folder");
  return pattern;
}

// Whether process `pid` runs with `folder` on its command line (a pid reused by another program
// is left alone).
inline bool runsIn(pid_t pid, const std::string& folder) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return cmdline.find(folder) != std::string::npos;
}

// The folders of `kind` whose owning test process is gone: `stop` ends what still runs there,
// then the folder is removed.
inline void sweepLeftovers(const std::string& kind,
                           const std::function<void(const std::string& folder)>& stop) {
  const std::string prefix = "mirvok-" + kind + "-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !entry.is_directory(ec)) continue;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    pid_t owner = 0;
    try {
      owner = pid_t(std::stol(rest.substr(0, dash)));
    } catch (const std::exception&) {
      continue;
    }
    if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    stop(entry.path().string());
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// For a server that leaves its starter (a daemon): a small shell, in a session of its own, that
// runs `stop` and removes `folder` once this process has ended however it ended (its end of a
// pipe closes then) or once stopReaper is called. Returns the reaper's pid and the pipe's end
// this process holds (close-on-exec, so no other child keeps it open), or -1.
struct Reaper {
  pid_t pid = -1;
  int fd = -1;
};
inline Reaper startReaper(const std::vector<std::string>& stop, const std::string& folder) {
  std::vector<std::string> argv = {"sh", "-c", "read _; \"$@\"; rm -rf -- \"$0\"", folder};
  argv.insert(argv.end(), stop.begin(), stop.end());
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int out = open("/dev/null", O_WRONLY);
    if (out < 0) _exit(127);
    dup2(fds[0], 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return {};
  }
  return {pid, fds[1]};
}
// Lets the reaper stop and remove now, and waits for it.
inline void stopReaper(Reaper& reaper) {
  if (reaper.fd >= 0) close(reaper.fd);
  if (reaper.pid > 0) waitpid(reaper.pid, nullptr, 0);
  reaper = {};
}

// Kills the helper whose pid `folder`/`pidFile` names, if it still runs there.
inline void killRecordedHelper(const std::string& folder, const std::string& pidFile) {
  pid_t pid = 0;
  std::ifstream(folder + "/" + pidFile) >> pid;
  if (pid > 0 && runsIn(pid, folder)) kill(pid, SIGKILL);
}

}  // namespace fnd::test
