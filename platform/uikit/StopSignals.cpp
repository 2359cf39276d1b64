#include "platform/uikit/StopSignals.h"

#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace ui {

StopSignals::StopSignals() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
}

int StopSignals::run(const std::shared_ptr<Window>& window, const Host::Options& options) {
  std::atomic<bool> exiting{false};
  std::thread waiter([&] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals_, &signal) != 0) continue;
      if (exiting.load()) return;
      fnd::RunLoop::main().stop();
      Host::stop();
      return;
    }
  });
  const int status = Host::run(window, options);
  exiting = true;
  pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if the loop stopped itself
  waiter.join();
  return status;
}

}  // namespace ui
