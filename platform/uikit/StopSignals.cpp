/*
 * Runs the host loop on the calling thread while a second thread waits for the stop signals. The
 * two share an atomic flag that tells a wake-up after the loop's end from a real request. The
 * waiter is joined before run returns, so the locals it refers to outlive it.
 */
#include "platform/uikit/StopSignals.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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
    const auto stop = [] {
      fnd::RunLoop::main().stop();
      Host::stop();
    };
    int signal = 0;
    while (sigwait(&signals_, &signal) != 0) {
    }
    if (exiting.load()) return;
    // The app keeps what it can without asking; a second signal, or no answer in time, stops it.
    fnd::RunLoop::main().perform([] { Host::requestQuit(false); });
    const auto deadline = std::chrono::steady_clock::now() + kSavingBound;
    while (!exiting.load()) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return stop();
      // Waits last at most 200 ms, so the flag and the deadline are looked at again even when no
      // signal comes.
      const auto wait = std::min<std::chrono::nanoseconds>(left, std::chrono::milliseconds(200));
      const timespec step{time_t(wait.count() / 1'000'000'000), long(wait.count() % 1'000'000'000)};
      if (sigtimedwait(&signals_, nullptr, &step) > 0 && !exiting.load()) return stop();
    }
  });
  const int status = Host::run(window, options);
  // The flag must be set before the signal is sent, or the waiter could take it for a request to
  // quit.
  exiting = true;
  pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if the loop stopped itself
  waiter.join();
  return status;
}

}  // namespace ui
