#include <string>

#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "tools/demo/DemoViewController.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/StopSignals.h"
#include "ui/UIKitHelpers.h"

// The demonstration's entry: lays out the container, then shows the demonstration screen until
// SIGINT or SIGTERM.
int main(int argc, char** argv) {
  ui::StopSignals stopSignals;  // before any thread starts
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  fnd::setConsoleVerbose(true);  // a demonstration shows its lines

  try {
    fnd::Container::layOut();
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

  const int status = stopSignals.run(window, hostOptions);
  return status;
}
