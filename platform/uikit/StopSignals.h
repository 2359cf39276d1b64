#pragma once

#include <memory>

#include <signal.h>

#include "platform/uikit/Host.h"

namespace ui {

// Ends a program's main loop on SIGINT or SIGTERM. Made first in main(), before any thread
// starts, it blocks the two signals so every thread inherits the mask; run() then waits for
// them on a thread of its own, through sigwait, outside any signal handler.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Host::run until the loop stops by itself or one of the signals arrives.
  int run(const std::shared_ptr<Window>& window, const Host::Options& options);

 private:
  sigset_t signals_;
};

}  // namespace ui
