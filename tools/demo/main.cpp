#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "tools/demo/DemoViewController.h"
#include "platform/uikit/Host.h"
#include "ui/UIKitHelpers.h"

// The demonstration's entry: lays out the container, then shows the demonstration screen until
// SIGINT or SIGTERM.
int main(int argc, char** argv) {
  // Block the two signals before any thread starts, so every thread inherits the mask and only
  // the waiter below receives them, through sigwait, outside any signal handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    fnd::Container::documents();
    fnd::Container::applicationSupport();
    fnd::Container::caches();
    fnd::Container::preferences();
    fnd::Container::tmp();
  } catch (const fnd::Error& e) {
    fnd::print("mirvok: cannot create the app container: " + e.localizedDescription());
    return 1;
  }

  // The window host: a phone-size window (or none with --headless) showing the demonstration.
  // Every presentation from here on passes through the kit's sheet adjustment.
  mirvok::installPresentationFix();
  const ui::Host::Options hostOptions = ui::Host::parseArguments(argc, argv);
  ui::Host::loadBundleResources();
  const auto window = ui::Host::makeWindow();
  window->setRootViewController(demo::DemoViewController::make());
  window->makeKeyAndVisible();

  std::atomic<bool> exiting{false};
  std::thread waiter([&] {
    for (;;) {
      int signal = 0;
      if (sigwait(&stopSignals, &signal) != 0) continue;
      if (exiting.load()) return;
      fnd::RunLoop::main().stop();
      ui::Host::stop();
      return;
    }
  });

  const int status = ui::Host::run(window, hostOptions);
  exiting = true;
  pthread_kill(waiter.native_handle(), SIGTERM);  // wakes the waiter if the loop stopped itself
  waiter.join();
  return status;
}
