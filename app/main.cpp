#include <memory>
#include <string>
#include <string_view>

#include "Model/StoreEnvironment.h"
#include "app/LaunchArguments.h"
#include "app/LaunchHandoff.h"
#include "app/startup/AppStartup.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Host.h"
#include "platform/uikit/StopSignals.h"

// Entry: lays out the app container, launches the application with its delegates, then runs the
// main loop until SIGINT or SIGTERM.
int main(int argc, char** argv) {
  ui::StopSignals stopSignals;  // before any thread starts
  const fnd::FinishWorkOnReturn finishWork;  // no worker still runs as the statics go
  static const fnd::Logger logger("com.mirvok.app", "launch");
  // --verbose (or MIRVOK_VERBOSE=1): the app's debugging lines reach the terminal too.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--verbose") fnd::setConsoleVerbose(true);

  try {
    fnd::Container::layOut();
  } catch (const fnd::Error& e) {
    logger.fault("cannot create the app container: " + e.localizedDescription());
    return 1;
  }

  const ui::Host::Options hostOptions = ui::Host::parseArguments(argc, argv);
  const auto sceneOptions = mirvok::sceneOptionsFromArguments(argc, argv);
  // One app per data folder: a later start hands its link (or its wish to be seen) to the
  // running one and ends. Headless runs and screenshots keep to themselves.
  std::unique_ptr<mirvok::LaunchHandoff> handoff;
  if (!hostOptions.headless && hostOptions.screenshotPath.empty()) {
    std::string link;
    if (!sceneOptions.urlContexts.empty()) link = sceneOptions.urlContexts.front();
    else if (!sceneOptions.userActivityURLs.empty()) link = sceneOptions.userActivityURLs.front();
    auto start = mirvok::LaunchHandoff::start(fnd::Container::root(), link, mirvok::routeHandedLink);
    if (start.exitStatus) return *start.exitStatus;
    handoff = std::move(start.running);
  }
  // The display's scale is known before the app's parts size anything by it.
  ui::Host::openDisplay(hostOptions);
  mirvok::installAppParts();
  mirvok::seedCatalogOnFirstStart();
  auto window = ui::Host::makeWindow();
  mirvok::launchApp(window, sceneOptions);

  const int status = stopSignals.run(window, hostOptions);
  handoff.reset();
  mirvok::finishAppWork();
  // The stores close with their last users: the screens, the delegate's container and the
  // shared environment.
  window.reset();
  ui::Application::shared().reset();
  mirvok::StoreEnvironment::install(nullptr);
  return status;
}
