#pragma once

namespace ui {

// Posted on the default notification centre when the system asks the app to free memory.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
// Posted on the default notification centre as the app goes to and comes back from the
// background.
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
// Posted on the default notification centre each time the app becomes active.
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
// Seconds after the memory warning or going to the background at which the memory their
// observers freed is given back to the system (fnd::returnFreedMemory).
inline constexpr double kFreedMemoryDelay = 1;

}  // namespace ui
