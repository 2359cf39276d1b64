#include <string>

#include "Model/StoreEnvironment.h"
#include "app/AppDelegate.h"
#include "app/LaunchArguments.h"
#include "app/SceneDelegate.h"
#include "app/startup/AppStartup.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/MemoryPressureMonitor.h"
#include "platform/uikit/StopSignals.h"

// Entry: lays out the app container, launches the application with its delegates, then runs the
// main loop until SIGINT or SIGTERM.
int main(int argc, char** argv) {
  ui::StopSignals stopSignals;  // before any thread starts

  try {
    fnd::Container::layOut();
  } catch (const fnd::Error& e) {
    fnd::print("mirvok: cannot create the app container: " + e.localizedDescription());
    return 1;
  }

  const ui::Host::Options hostOptions = ui::Host::parseArguments(argc, argv);
  // The display's scale is known before the app's parts size anything by it.
  ui::Host::openDisplay(hostOptions);
  mirvok::installAppParts();
  mirvok::seedCatalogOnFirstStart();
  auto window = ui::Host::makeWindow();
  ui::Application::shared().launch(mirvok::AppDelegate::make(),
                                   std::make_shared<mirvok::SceneDelegate>(), window,
                                   mirvok::sceneOptionsFromArguments(argc, argv));
  // The machine's memory running short reaches the app as the memory warning.
  const auto memoryPressure = ui::MemoryPressureMonitor::make();
  memoryPressure->start();

  const int status = stopSignals.run(window, hostOptions);
  memoryPressure->stop();
  mirvok::finishAppWork();
  // The stores close with their last users: the screens, the delegate's container and the
  // shared environment.
  window.reset();
  ui::Application::shared().reset();
  mirvok::StoreEnvironment::install(nullptr);
  return status;
}
