/*
 * Looks the accent colour up anew on each call.
 */
#include "editor/cropper/QCropperConfig.h"

#include "platform/foundation/Logger.h"

namespace mirvok::QCropper {

ui::Color highlightColor() {
  if (auto named = ui::Color::named("ColorNEON")) return *named;
  // The static's initialiser runs once, so repeated calls log a single error.
  static const bool logged = [] {
    fnd::Logger("com.mirvok", "cropper").error("colour \"ColorNEON\" is missing; using yellow");
    return true;
  }();
  (void)logged;
  return ui::Color(0.851, 1.0, 0.0);
}

}  // namespace mirvok::QCropper
