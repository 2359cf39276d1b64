// The app's window from the moment the desktop maps it to its first picture, on a first start
// (an empty data folder: the catalog seeds) and on a warm one, on an X server and window manager
// of the benchmark's own (Xvfb, openbox). The window's contents are read back from the server
// as fast as it answers, from the map on; a read that is all zero (black: the server's root is
// black, so a window nothing was drawn into reads as zero) before the first picture counts as a
// black frame shown. The manual time is map → first picture.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = std::chrono::seconds(240);  // for any one wait, generous under load

double secondsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A child process started with its own environment; ended (TERM, then waited for) on
// destruction.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& output) {
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  // Ends the process and waits for it, so the next start finds its data folder free; killed
  // when it has not ended by the deadline.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto end = Clock::now() + kDeadline;
    while (running() && Clock::now() < end) usleep(10000);  // waits for the exit, bounded
    if (running()) {
      kill(pid_, SIGKILL);
      wait();
    }
  }
  // Waits for the process to end by itself; its exit status.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

std::vector<std::string> baseEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "DBUS_SESSION_BUS_ADDRESS" ||
        name == "MIRVOK_HOME" || name == "HOME" || name == "MIRVOK_SCALE" || name == "GDK_SCALE")
      continue;
    env.push_back(entry);
  }
  return env;
}

int gXErrors = 0;
int countXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

// The benchmark's desktop: an Xvfb with a black root, and openbox managing it.
class Desktop {
 public:
  Desktop()
      : root_(fs::temp_directory_path() / ("mirvok-first-picture-" + std::to_string(getpid()))) {
    fs::create_directories(root_);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    const std::string displayFd = std::to_string(fds[1]);
    xvfb_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", displayFd, "-screen", "0",
                                           "1280x1024x24", "-br", "-nolisten", "tcp", "-noreset"},
                  baseEnvironment(), (root_ / "xvfb.log").string());
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
    x_ = XOpenDisplay(display_.c_str());
    if (!x_) throw std::runtime_error("cannot open " + display_);
    XSetErrorHandler(countXError);
    auto env = baseEnvironment();
    env.push_back("DISPLAY=" + display_);
    openbox_.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, env,
                     (root_ / "openbox.log").string());
    const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
    const auto end = Clock::now() + kDeadline;
    while (!property(DefaultRootWindow(x_), check, XA_WINDOW)) {
      if (Clock::now() > end || !openbox_->running())
        throw std::runtime_error("openbox did not manage the screen");
      usleep(20000);  // polls the root's property; openbox sends no event the benchmark hears
    }
  }
  ~Desktop() {
    if (x_) XCloseDisplay(x_);
    openbox_.reset();
    xvfb_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  Display* x() const { return x_; }
  const std::string& display() const { return display_; }
  const fs::path& root() const { return root_; }

  // The first long of a window's property of the given type, if it has one.
  std::optional<unsigned long> property(Window w, Atom name, Atom type) const {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, w, name, 0, 1, False, type, &actual, &format, &count, &after,
                           &data) != Success)
      return std::nullopt;
    std::optional<unsigned long> value;
    if (data && count == 1 && format == 32) value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
  }

 private:
  fs::path root_;
  std::string display_;
  Display* x_ = nullptr;
  std::optional<Child> xvfb_, openbox_;
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

struct Start {
  double launchToMap = 0;   // seconds from the process's start to its window's map
  double mapToPicture = 0;  // seconds from the map to the first read that is not black
  int blackFrames = 0;      // reads after the map that were all black
  int reads = 0;            // reads from the map to the first picture, that one included
};

bool allZero(const XImage& image) {
  for (int y = 0; y < image.height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image.data) + y * image.bytes_per_line;
    for (int x = 0; x < image.width * image.bits_per_pixel / 8; ++x)
      if (row[x] != 0) return false;
  }
  return true;
}

// Starts the app on the data folder `home`, finds its window as the desktop maps it, and reads
// the window back until it shows a picture.
Start startApp(const fs::path& home, const std::string& name) {
  Desktop& d = desktop();
  Display* x = d.x();
  const Window root = DefaultRootWindow(x);
  XSelectInput(x, root, SubstructureNotifyMask);
  XSync(x, True);  // events from earlier starts are dropped
  const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);

  auto env = baseEnvironment();
  env.push_back("DISPLAY=" + d.display());
  env.push_back("MIRVOK_HOME=" + home.string());
  env.push_back("HOME=" + home.string());
  env.push_back("MIRVOK_SCALE=1");
  const auto launched = Clock::now();
  Child app({MIRVOK_APP}, env, (d.root() / (name + ".log")).string());

  // Every new top-level window is watched for its map; the app's is the one with its process id.
  Window window = None;
  Clock::time_point mapped;
  const auto end = launched + kDeadline;
  while (window == None) {
    if (Clock::now() > end || !app.running())
      throw std::runtime_error("the app's window was not mapped (see " + name + ".log)");
    if (!XPending(x)) {
      usleep(1000);  // nothing from the server yet
      continue;
    }
    XEvent e;
    XNextEvent(x, &e);
    if (e.type == CreateNotify && e.xcreatewindow.parent == root)
      XSelectInput(x, e.xcreatewindow.window, StructureNotifyMask);
    if (e.type == MapNotify) {
      const auto pid = d.property(e.xmap.window, pidAtom, XA_CARDINAL);
      if (pid && pid_t(*pid) == app.pid()) {
        window = e.xmap.window;
        mapped = Clock::now();
      }
    }
  }

  Start s;
  s.launchToMap = secondsBetween(launched, mapped);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, window, &attributes))
    throw std::runtime_error("the app's window went away");
  while (true) {
    if (Clock::now() > mapped + kDeadline) throw std::runtime_error("no picture was shown");
    gXErrors = 0;
    XImage* image = XGetImage(x, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    XSync(x, False);
    if (!image || gXErrors) {
      // Mapped but not viewable yet: the window manager's frame is still to be mapped.
      if (image) XDestroyImage(image);
      continue;
    }
    ++s.reads;
    const bool black = allZero(*image);
    XDestroyImage(image);
    if (!black) break;
    ++s.blackFrames;
  }
  s.mapToPicture = secondsBetween(mapped, Clock::now());
  return s;
}

void report(benchmark::State& state, const std::vector<Start>& starts) {
  double toMap = 0, toPicture = 0, reads = 0;
  int black = 0;
  for (const auto& s : starts) {
    toMap += s.launchToMap, toPicture += s.mapToPicture, reads += s.reads;
    black += s.blackFrames;
  }
  const double n = std::max<size_t>(1, starts.size());
  state.counters["launch_to_map_ms"] = 1000 * toMap / n;
  state.counters["map_to_picture_ms"] = 1000 * toPicture / n;
  state.counters["reads_to_picture"] = reads / n;
  state.counters["black_frames"] = black;
  state.SetLabel(black ? "black frames shown between map and first picture" : "no black frame");
}

// A first start: each iteration on an empty data folder, so the window opens while the catalog
// seeds.
void BM_FirstStart_MapToFirstPicture(benchmark::State& state) {
  std::vector<Start> starts;
  int i = 0;
  try {
    for (auto _ : state) {
      const fs::path home = desktop().root() / ("first-" + std::to_string(i));
      fs::create_directories(home);
      starts.push_back(startApp(home, "first-" + std::to_string(i++)));
      state.SetIterationTime(starts.back().mapToPicture);
      std::error_code ignored;
      fs::remove_all(home, ignored);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  report(state, starts);
}

// A warm start: the data folder a finished first start left (seeded by a headless run).
void BM_WarmStart_MapToFirstPicture(benchmark::State& state) {
  std::vector<Start> starts;
  int i = 0;
  try {
    const fs::path home = desktop().root() / "warm";
    fs::create_directories(home);
    auto env = baseEnvironment();
    env.push_back("MIRVOK_HOME=" + home.string());
    env.push_back("HOME=" + home.string());
    if (Child({MIRVOK_APP, "--headless", "--screenshot", (home / "seeded.png").string()}, env,
              (desktop().root() / "warm-seed.log").string())
            .wait() != 0)
      throw std::runtime_error("the headless start that seeds the catalog failed");
    for (auto _ : state) {
      starts.push_back(startApp(home, "warm-" + std::to_string(i++)));
      state.SetIterationTime(starts.back().mapToPicture);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  report(state, starts);
}

}  // namespace

BENCHMARK(BM_FirstStart_MapToFirstPicture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WarmStart_MapToFirstPicture)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
