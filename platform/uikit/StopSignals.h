#pragma once

#include <chrono>
#include <memory>

#include <signal.h>

#include "platform/uikit/Host.h"

namespace ui {

// Ends a program's main loop on SIGINT or SIGTERM. Made first in main(), before any thread
// starts, it blocks the two signals so every thread inherits the mask; run() then waits for
// them on a thread of its own, through sigwait, outside any signal handler. The first signal asks
// the app to end without a question (Host::requestQuit(false)); the loop stops when it agrees, at
// a second signal, or after kSavingBound.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static constexpr std::chrono::seconds kSavingBound{10};

  // Host::run until the loop stops by itself or one of the signals arrives.
  int run(const std::shared_ptr<Window>& window, const Host::Options& options);

 private:
  sigset_t signals_;
};

}  // namespace ui
