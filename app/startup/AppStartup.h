#pragma once

#include <memory>

#include "platform/uikit/MemoryPressureMonitor.h"
#include "platform/uikit/Application.h"

namespace ui {
class Window;
}

namespace mirvok {

// Installs what the app runs on before its window opens, in the order they need: the files that
// unfinished writes of an earlier run left removed, the kit's presentation hook, the bundle's
// fonts and colours, every storyboard scene, the camera's synthetic source (used without
// MIRVOK_CAMERA), every subsystem's services, and the desktop's notification service (reached
// through the session bus, when there is one), and the answers to requests to quit.
void installAppParts();

// On a start with the embedded document database still empty (the first), seeds it with the
// curated catalog and makes the catalog's covers and hero clips, so that the app opens on its
// catalog however it was started. A shared server is left to its owner's seeding; a failure
// is logged and the app starts without the catalog.
void seedCatalogOnFirstStart();

// Launches the app on `window` with its delegates, one scene connected with `options`, and
// starts watching the machine's memory, whose running short reaches the app as the memory
// warning.
void launchApp(const std::shared_ptr<ui::Window>& window,
               const ui::SceneConnectionOptions& options = {});

// Where the apps launched from now on read their memory figures (tests); none: the machine.
void setMemoryReadingForTesting(ui::MemoryPressureMonitor::Source source);

// Waits for the work the app's screens started on workers: the gallery's background work, the
// edits' thumbnails, the export renders and the edits' saves.
void waitForAppWorkInFlight();

// Ends the running app: an import still running is noted for the next start, it stops watching
// the memory and enters the background (the scenes save the stores), then the work it leaves is
// ended: the delegate's termination, the look thumbnails' warming, the gallery's background work
// and the desktop notification link.
void finishAppWork();

}  // namespace mirvok
