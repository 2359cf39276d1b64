#include "platform/uikit/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/ApplicationNotifications.h"

extern char** environ;

namespace ui {
namespace {

// Starts `argv` with the app's environment; a thread of its own waits for it, so no exited child
// is left behind. False when it could not be started.
bool spawnReaped(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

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
  scenes_.push_back(scene);
  if (scene->delegate) scene->delegate->willConnect(*scene, options);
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
  if (state_ != State::active) return;
  scene->activationState = Scene::ActivationState::foregroundActive;
  if (scene->delegate) scene->delegate->sceneDidBecomeActive(*scene);
}

void Application::becomeActive() {
  if (state_ == State::active) return;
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
    if (s->activationState == Scene::ActivationState::foregroundActive && s->delegate)
      s->delegate->sceneWillResignActive(*s);
    s->activationState = Scene::ActivationState::background;
    if (s->delegate) s->delegate->sceneDidEnterBackground(*s);
  }
  state_ = State::background;
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
}

std::shared_ptr<Window> Application::keyWindow() const {
  for (const auto& s : scenes_)
    if (s->window && s->window->isKeyWindow()) return s->window;
  return nullptr;
}

bool Application::canOpenURL(const std::string& url) const {
  const auto u = fnd::URL::fromString(url);
  return u && u->scheme().has_value();
}

void Application::open(const std::string& url, std::function<void(bool)> completion) {
  static fnd::Logger logger("com.mirvok.uikit", "application");
  const bool ok = canOpenURL(url);
  if (ok) opened_.push_back(url);
  const auto u = fnd::URL::fromString(url);
  const bool desktop = u && u->scheme() &&
                       (*u->scheme() == "http" || *u->scheme() == "https" || *u->scheme() == "mailto");
  bool handed = ok;
  if (ok && usesDesktopOpener) {
    if (desktop) {
      // The URL is one argument of xdg-open: no shell sees it.
      const std::vector<std::string> argv = {"xdg-open", url};
      handed = desktopSpawner ? desktopSpawner(argv) : spawnReaped(argv);
      if (!handed) logger.error("no desktop opener for " + u->scheme().value_or("") + " URL");
    } else {
      // The desktop has no page for the app's own schemes (its settings, say): nothing opened.
      handed = false;
      logger.notice("nothing on the desktop opens " + url);
    }
  }
  if (completion) completion(handed);
}

int64_t Application::beginBackgroundTask(const std::string& name,
                                         std::function<void()> expirationHandler) {
  const int64_t id = nextTask_++;
  tasks_[id] = {name, std::move(expirationHandler)};
  return id;
}

void Application::endBackgroundTask(int64_t id) { tasks_.erase(id); }

void Application::expireBackgroundTasks() {
  const auto tasks = tasks_;
  for (const auto& [id, t] : tasks)
    if (t.expiration) t.expiration();
}

void Application::registerForRemoteNotifications() {
  registeredForRemote_ = true;
  if (delegate) delegate->didRegisterForRemoteNotifications(*this, "00000000");
}

}  // namespace ui
