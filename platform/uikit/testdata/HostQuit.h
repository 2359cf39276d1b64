#pragma once

// The ways a person ends the app on the desktop, as events for the window host's loop, and a
// guard that stops a loop which did not end by them.

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/uikit/Host.h"

namespace ui::test {

enum class Quit { closeWindow, desktopQuit, controlQ };

inline const char* nameOf(Quit how) {
  switch (how) {
    case Quit::closeWindow: return "the window's close button";
    case Quit::desktopQuit: return "the desktop's quit";
    case Quit::controlQ: return "Ctrl+Q";
  }
  return "";
}

// Queues the event for the host's next poll; the display must be open (Host::openDisplay).
inline void queueQuit(Quit how) {
  SDL_Event e{};
  switch (how) {
    case Quit::closeWindow:
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      break;
    case Quit::desktopQuit:
      e.type = SDL_QUIT;
      break;
    case Quit::controlQ:
      e.type = SDL_KEYDOWN;
      e.key.keysym.sym = SDLK_q;
      e.key.keysym.mod = KMOD_LCTRL;
      break;
  }
  SDL_PushEvent(&e);
}

// While alive, stops the host's loop once a minute has passed, so that a quit the host missed
// fails its test instead of hanging it; `fired()` tells.
class HostWatchdog {
 public:
  HostWatchdog()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::minutes(1), [this] { return ended_; })) {
            fired_ = true;
            Host::stop();
          }
        }) {}
  ~HostWatchdog() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool ended_ = false, fired_ = false;
  std::thread thread_;
};

}  // namespace ui::test
