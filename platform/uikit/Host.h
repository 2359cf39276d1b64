#pragma once

#include <memory>
#include <string>

#include "platform/uikit/Window.h"

namespace ui {

// The window host: shows the key window in an SDL2 window the size of the screen in points
// (mouse as touch, wheel as scroll, keys as text) and redraws it when the tree changes, or runs
// it with no window. Runs the main loop until stop().
class Host {
 public:
  struct Options {
    bool headless = false;
    // Write a PNG of the window once the loop is idle, then return.
    std::string screenshotPath;
    // Seconds without main-loop work or animation that count as idle.
    double idleSeconds = 0.5;
  };
  // Reads --headless and --screenshot FILE; other arguments are left to the app.
  static Options parseArguments(int argc, const char* const* argv);
  // A window of the main screen's size, with its safe-area insets.
  static std::shared_ptr<Window> makeWindow();
  // Registers the fonts of the bundle's "fonts" folder (TTF and OTF files) and loads its colour
  // catalogue "colors.json" ({"Name": {"light": "#RRGGBBAA", "dark": "#RRGGBBAA"}}).
  static void loadBundleResources();
  // 0 on a clean stop or a written screenshot, 1 when the screenshot cannot be written. Falls
  // back to headless when no display can be opened.
  static int run(const std::shared_ptr<Window>& window, const Options& options);
  // Callable from any thread (the signal waiter).
  static void stop();
  // Brings the window to the front (a notification was clicked); callable from any thread.
  static void raiseWindow();
};

}  // namespace ui
