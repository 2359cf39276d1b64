#pragma once

namespace mirvok {

// Installs what the app runs on before its window opens, in the order they need: the files that
// unfinished writes of an earlier run left removed, the kit's presentation hook, the bundle's
// fonts and colours, every storyboard scene, the camera's synthetic source (used without
// MIRVOK_CAMERA), every subsystem's services, and the desktop's notification service (reached
// through the session bus, when there is one).
void installAppParts();

// Ends the work the running app leaves in the background: the delegate's termination, the look
// thumbnails' warming, the gallery's background work and the desktop notification link.
void finishAppWork();

}  // namespace mirvok
