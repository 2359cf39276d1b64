#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Window.h"

namespace ui {

class Application;
class Scene;

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunching(Application&) { return true; }
  virtual void didRegisterForRemoteNotifications(Application&, const std::string& /*token*/) {}
  virtual void willTerminate(Application&) {}
  // The person or the session asks the app to end. With `canAsk` (the window's close, Ctrl+Q)
  // the app may put a question first; without it (the session ends) it keeps what it can and
  // agrees. reply(true) ends the app, reply(false) keeps it running; once, on the main thread,
  // now or later.
  virtual void shouldTerminate(Application&, bool /*canAsk*/, std::function<void(bool)> reply) {
    reply(true);
  }
};

struct SceneConnectionOptions {
  std::vector<std::string> urlContexts;       // URLs the scene is opened with
  std::vector<std::string> userActivityURLs;  // universal links
};

class SceneDelegate {
 public:
  virtual ~SceneDelegate() = default;
  virtual void willConnect(Scene&, const SceneConnectionOptions&) {}
  virtual void sceneDidBecomeActive(Scene&) {}
  virtual void sceneWillResignActive(Scene&) {}
  virtual void sceneWillEnterForeground(Scene&) {}
  virtual void sceneDidEnterBackground(Scene&) {}
  virtual void openURLContexts(Scene&, const std::vector<std::string>& /*urls*/) {}
  virtual void continueUserActivity(Scene&, const std::string& /*url*/) {}
};

// UIWindowScene: its windows and its delegate.
class Scene {
 public:
  enum class ActivationState { unattached, foregroundActive, foregroundInactive, background };
  std::shared_ptr<Window> window;  // the main one
  std::vector<std::shared_ptr<Window>> otherWindows;
  // The main window (when there is one), then the others.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<SceneDelegate> delegate;
  ActivationState activationState = ActivationState::unattached;
};

// UIApplication: the process's single application object.
class Application {
 public:
  enum class State { active, inactive, background };
  static Application& shared();

  std::shared_ptr<ApplicationDelegate> delegate;
  // Launches: the delegate's didFinishLaunching, then one scene on `window` that connects with
  // `options` and becomes active.
  void launch(std::shared_ptr<ApplicationDelegate> delegate,
              std::shared_ptr<SceneDelegate> sceneDelegate, std::shared_ptr<Window> window,
              const SceneConnectionOptions& options = {});
  // Connects a further scene: it connects with `options` and, while the app is active,
  // becomes active.
  void connect(std::shared_ptr<Scene> scene, const SceneConnectionOptions& options = {});
  State applicationState() const { return state_; }
  void enterBackground();
  void becomeActive();
  const std::vector<std::shared_ptr<Scene>>& connectedScenes() const { return scenes_; }
  std::shared_ptr<Window> keyWindow() const;

  // Opening a URL is recorded. Without the desktop's opener (headless) every URL with a scheme
  // counts as opened and the completion runs at once. With it, http(s) and mailto go to the
  // opener as one argument of its command line (no shell); the completion runs later on the main
  // queue: true once the opener exited with 0, or once it has run kOpenerHandOverSeconds without
  // failing (an opener that waits for the browser it started has handed the page over; a failure
  // after that is only logged). Other schemes (a phone's settings page), a missing opener and a
  // failed one complete false, and are logged.
  void open(const std::string& url, std::function<void(bool)> completion = {});
  static constexpr double kOpenerHandOverSeconds = 1.5;
  // Headless: any URL with a scheme. With the desktop's opener: what it opens, while it exists.
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  bool usesDesktopOpener = false;
  // The desktop's opener: a program name looked up on the PATH, or a path.
  std::string desktopOpener = "xdg-open";
  // Tests put a fake opener here: called on the main thread with the opener's argv, it returns
  // whether the page opened.
  std::function<bool(const std::vector<std::string>& argv)> desktopSpawner;

  int64_t applicationIconBadgeNumber = 0;
  bool isIdleTimerDisabled = false;

  // Background tasks: an id (never invalidBackgroundTask) until ended.
  static constexpr int64_t invalidBackgroundTask = 0;
  int64_t beginBackgroundTask(const std::string& name,
                              std::function<void()> expirationHandler = {});
  void endBackgroundTask(int64_t id);
  size_t runningBackgroundTasks() const { return tasks_.size(); }
  // The system's time limit has passed: expiration handlers run.
  void expireBackgroundTasks();

  // Asks the delegate whether to end (shouldTerminate); `terminate` runs once it agrees. A
  // request that may ask, made while an earlier one waits for its answer, is dropped (the question
  // is on screen); one that may not ask supersedes it, and the earlier answer no longer counts.
  void requestTermination(bool canAsk, std::function<void()> terminate);
  bool isTerminationPending() const { return terminationPending_; }

  void registerForRemoteNotifications();
  bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }

  // Back to a just-started state (tests).
  void reset();

 private:
  Application() = default;
  State state_ = State::inactive;
  std::vector<std::shared_ptr<Scene>> scenes_;
  std::vector<std::string> opened_;
  struct Task {
    std::string name;
    std::function<void()> expiration;
  };
  std::map<int64_t, Task> tasks_;
  int64_t nextTask_ = 1;
  bool registeredForRemote_ = false;
  bool terminationPending_ = false;
  uint64_t terminationRequest_ = 0;
};

}  // namespace ui
