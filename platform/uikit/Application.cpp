/*
 * Runs the life of the one application object: launching, connecting scenes, moving between active
 * and background, opening URLs, background tasks and the question whether to end. Scene delegates
 * hear of a change first, then observers of the matching notification, except that the foreground
 * notification precedes the scenes' callbacks. Its state has no lock; the thread that waits for a
 * desktop opener touches none of it and passes the result to the main queue. Requests to end are
 * numbered, so that only the newest one's answer counts.
 */
#include "platform/uikit/Application.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/ApplicationNotifications.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace ui {
namespace {

// Starts `argv` with the app's environment; a thread of its own waits for it (so no exited
// child is left behind) and hands its exit status (-1 when it did not exit) to `done` on the
// main queue. False, with `done` never called, when it could not be started.
bool spawnAndReport(const std::vector<std::string>& argv, std::function<void(int)> done) {
  // The pointers borrow the strings of `argv`, which must hold at least the program's name. The
  // null pointer added last marks the end of the list for posix_spawnp.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // The thread outlives this call, so it owns copies of all it needs.
  std::thread([pid, done = std::move(done)]() mutable {
    int status = 0;
    pid_t got;
    // A signal can interrupt the wait; giving up then would leave the exited child behind and
    // report a failure that did not happen.
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; an end by a signal or a failed wait gives -1.
    const int code = got == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fnd::DispatchQueue::main()->async([done = std::move(done), code] { done(code); });
  }).detach();
  return true;
}

// Whether `command` names a program this process could start: a path to an executable file, or
// a name found as one on the PATH.
bool programExists(const std::string& command) {
  if (command.empty()) return false;
  // A name with a slash skips the PATH, just as posix_spawnp treats it, so this check and the
  // later start look at the same file.
  if (command.find('/') != std::string::npos) return access(command.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    // An empty entry means the current directory: "/a::/b" searches /a, then ., then /b.
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + command;
    struct stat st;
    // Directories can carry the execute permission too, so the regular file test is needed beside
    // access.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    dirs.remove_prefix(colon + 1);
  }
}

bool isDesktopScheme(const std::optional<std::string>& scheme) {
  return scheme && (*scheme == "http" || *scheme == "https" || *scheme == "mailto");
}

}  // namespace

// Built on first use; the private constructor keeps other code from making a second one.
Application& Application::shared() {
  static Application app;
  return app;
}

void Application::reset() {
  delegate.reset();
  scenes_.clear();
  opened_.clear();
  tasks_.clear();
  state_ = State::inactive;
  applicationIconBadgeNumber = 0;
  isIdleTimerDisabled = false;
  registeredForRemote_ = false;
  desktopOpener = "xdg-open";
  terminationPending_ = false;
  // Counted up rather than set back to 0, so a reply still held from before the reset matches no
  // later request. nextTask_ also runs on, which keeps old task ids from naming new tasks.
  ++terminationRequest_;
}

void Application::requestTermination(bool canAsk, std::function<void()> terminate) {
  if (terminationPending_ && canAsk) return;
  // Makes every earlier answer stale. If request 1 is waiting and request 2 may not ask, a late
  // reply(true) to 1 finds 1 != 2 and does nothing.
  const uint64_t request = ++terminationRequest_;
  if (!delegate) {
    terminationPending_ = false;
    if (terminate) terminate();
    return;
  }
  // Set before the delegate is asked, because it may reply inside the call; set afterwards, it
  // would stay true with no question open.
  terminationPending_ = true;
  // Holds the delegate until shouldTerminate returns, even if `delegate` is replaced meanwhile.
  auto keep = delegate;
  keep->shouldTerminate(
      *this, canAsk,
      [this, request, terminate, answered = std::make_shared<bool>(false)](bool agreed) {
        // The flag is shared because copies of a std::function copy the lambda's captures; with a
        // plain bool, each copy could answer once.
        if (std::exchange(*answered, true) || request != terminationRequest_) return;
        terminationPending_ = false;
        if (agreed && terminate) terminate();
      });
}

void Application::launch(std::shared_ptr<ApplicationDelegate> d,
                         std::shared_ptr<SceneDelegate> sceneDelegate,
                         std::shared_ptr<Window> window, const SceneConnectionOptions& options) {
  delegate = std::move(d);
  if (delegate) delegate->didFinishLaunching(*this);
  auto scene = std::make_shared<Scene>();
  scene->window = std::move(window);
  scene->delegate = std::move(sceneDelegate);
  scene->activationState = Scene::ActivationState::foregroundInactive;
  // Listed before willConnect, so the scene delegate already finds its scene in connectedScenes().
  scenes_.push_back(scene);
  if (scene->delegate) scene->delegate->willConnect(*scene, options);
  // willConnect may have made the window key already; it is not shown a second time.
  if (scene->window && !scene->window->isKeyWindow()) scene->window->makeKeyAndVisible();
  becomeActive();
}

std::vector<std::shared_ptr<Window>> Scene::windows() const {
  std::vector<std::shared_ptr<Window>> all;
  if (window) all.push_back(window);
  for (const auto& w : otherWindows)
    if (w) all.push_back(w);
  return all;
}

void Application::connect(std::shared_ptr<Scene> scene, const SceneConnectionOptions& options) {
  if (!scene) return;
  scene->activationState = Scene::ActivationState::foregroundInactive;
  scenes_.push_back(scene);
  if (scene->delegate) scene->delegate->willConnect(*scene, options);
  // In a inactive or background app the scene stays foregroundInactive until the next becomeActive
  // picks it up.
  if (state_ != State::active) return;
  scene->activationState = Scene::ActivationState::foregroundActive;
  if (scene->delegate) scene->delegate->sceneDidBecomeActive(*scene);
}

void Application::becomeActive() {
  if (state_ == State::active) return;
  // Read before state_ is overwritten. It tells a return from the background from the first
  // activation, which sends no foreground callbacks.
  const bool fromBackground = state_ == State::background;
  state_ = State::active;
  if (fromBackground)
    fnd::NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification);
  for (auto& s : scenes_) {
    if (fromBackground && s->delegate) s->delegate->sceneWillEnterForeground(*s);
    s->activationState = Scene::ActivationState::foregroundActive;
    if (s->delegate) s->delegate->sceneDidBecomeActive(*s);
  }
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
  if (state_ == State::background) return;
  for (auto& s : scenes_) {
    // A scene that never became active has nothing to resign, but still goes to the background.
    if (s->activationState == Scene::ActivationState::foregroundActive && s->delegate)
      s->delegate->sceneWillResignActive(*s);
    s->activationState = Scene::ActivationState::background;
    if (s->delegate) s->delegate->sceneDidEnterBackground(*s);
  }
  // Changed only after the scenes' callbacks, so during those applicationState() still gives the
  // old state, while observers of the notification read background.
  state_ = State::background;
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
  // What the observers let go of goes back to the system.
  fnd::returnFreedMemory(kFreedMemoryDelay);
}

// Looks at each scene's main window in the order of connection; otherWindows are not searched.
std::shared_ptr<Window> Application::keyWindow() const {
  for (const auto& s : scenes_)
    if (s->window && s->window->isKeyWindow()) return s->window;
  return nullptr;
}

bool Application::canOpenURL(const std::string& url) const {
  const auto u = fnd::URL::fromString(url);
  if (!u || !u->scheme()) return false;
  if (!usesDesktopOpener) return true;
  // The PATH is searched only for a desktop scheme and only without a desktopSpawner, which needs
  // no program.
  return isDesktopScheme(u->scheme()) && (desktopSpawner || programExists(desktopOpener));
}

void Application::open(const std::string& url, std::function<void(bool)> completion) {
  static fnd::Logger logger("com.mirvok.uikit", "application");
  const bool ok = canOpenURL(url);
  // Recorded before the opener runs, so openedURLs() also holds links whose opener fails later.
  if (ok) opened_.push_back(url);
  if (!usesDesktopOpener) {
    if (completion) completion(ok);
    return;
  }
  // The outcome reaches the completion on the main queue, once the opener has finished.
  auto finish = [completion = std::move(completion)](bool opened) {
    if (completion) fnd::DispatchQueue::main()->async([completion, opened] { completion(opened); });
  };
  const auto u = fnd::URL::fromString(url);
  const std::string scheme = u && u->scheme() ? *u->scheme() : "";
  // For http, https or mailto, canOpenURL can only have refused for want of an opener, hence an
  // error; any other refusal is a notice.
  if (!ok) {
    // The app's own schemes (a phone's settings page) and a desktop with no opener: nothing opens.
    if (isDesktopScheme(u ? u->scheme() : std::nullopt))
      logger.error("no desktop opener (" + desktopOpener + ") for a " + scheme + " link");
    else
      logger.notice("nothing on the desktop opens " + url);
    finish(false);
    return;
  }
  // The URL is one argument of the opener: no shell sees it.
  const std::vector<std::string> argv = {desktopOpener, url};
  if (desktopSpawner) {
    const bool opened = desktopSpawner(argv);
    if (!opened) logger.error("the desktop opener failed for a " + scheme + " link");
    finish(opened);
    return;
  }
  // Both run on the main queue: whichever comes first answers.
  const auto answered = std::make_shared<bool>(false);
  // An exit with 3 after 0.2 s completes with false, and the timer then finds the question
  // answered. An opener still running at 1.5 s completes with true. The failure is logged before
  // `answered` is looked at, so a late one still shows up.
  const bool started = spawnAndReport(argv, [finish, scheme, answered](int code) {
    if (code != 0)
      logger.error("the desktop opener (" + Application::shared().desktopOpener + ") failed for a " +
                   scheme + " link" + (code > 0 ? ", exit status " + std::to_string(code) : ""));
    if (!*answered) *answered = true, finish(code == 0);
  });
  // No callback will come in this case, so the answer is given here. Returning also keeps the
  // hand-over timer from being set, which would report true.
  if (!started) {
    logger.error("the desktop opener (" + desktopOpener + ") could not start for a " + scheme +
                 " link");
    finish(false);
    return;
  }
  fnd::DispatchQueue::main()->asyncAfter(kOpenerHandOverSeconds, [finish, answered] {
    if (!*answered) *answered = true, finish(true);
  });
}

int64_t Application::beginBackgroundTask(const std::string& name,
                                         std::function<void()> expirationHandler) {
  // Counting starts at 1 and ids are not reused, so none equals invalidBackgroundTask.
  const int64_t id = nextTask_++;
  tasks_[id] = {name, std::move(expirationHandler)};
  return id;
}

// An id that is unknown or already ended changes nothing.
void Application::endBackgroundTask(int64_t id) { tasks_.erase(id); }

void Application::expireBackgroundTasks() {
  // Works on a copy because a handler may well call endBackgroundTask, which would erase the entry
  // being visited. Expiry itself ends no task: each one counts as running until its id is ended.
  const auto tasks = tasks_;
  for (const auto& [id, t] : tasks)
    if (t.expiration) t.expiration();
}

void Application::registerForRemoteNotifications() {
  // Set first, so the delegate already sees the app as registered when it is called.
  registeredForRemote_ = true;
  if (delegate) delegate->didRegisterForRemoteNotifications(*this, "00000000");
}

}  // namespace ui
