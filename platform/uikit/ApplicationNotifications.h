#pragma once

namespace ui {

// Posted on the default notification centre when the system asks the app to free memory.
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

}  // namespace ui
