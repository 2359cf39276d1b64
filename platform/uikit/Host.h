#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/uikit/EdgeInsets.h"
#include "platform/uikit/Window.h"

namespace ui {

// The window host: shows the key window in an SDL2 window the size of the screen in points
// (mouse as touch, wheel as scroll, keys as text), drawn at the desktop's pixels per point,
// centred on its display and inside its work area, with the bundle's app icon; redraws it when
// the tree changes and when the desktop shows it again (exposed, resized, restored), or runs it
// with no window. Runs the main loop until stop().
class Host {
 public:
  struct Options {
    bool headless = false;
    // Write a PNG of the window once the loop is idle, then return.
    std::string screenshotPath;
    // Seconds without main-loop work or animation that count as idle.
    double idleSeconds = 0.5;
    // Pixels per point, set by MIRVOK_SCALE; none: the display's (headless: the screen's).
    std::optional<double> scale;
  };
  // Reads --headless and --screenshot FILE, and MIRVOK_SCALE from the environment; other
  // arguments are left to the app.
  static Options parseArguments(int argc, const char* const* argv);
  // A MIRVOK_SCALE value: a number from 1 to 3 (1, 1.5, 2); none, with a log line, otherwise.
  static std::optional<double> parseScale(const std::string& text);
  // What the desktop says of its scale, strongest first.
  struct ScaleHints {
    std::optional<double> setting;  // MIRVOK_SCALE
    std::string gdkScale;           // GDK_SCALE
    std::string qtScaleFactor;      // QT_SCALE_FACTOR
    double xftDpi = 0;              // Xft.dpi of the X resources
    double displayDpi = 0;          // the display's (SDL's, else the core X server's)
    // Pixels the desktop already draws per window unit; over 1 it is the scale.
    double desktopFactor = 1;
  };
  // The hints the desktop gives: MIRVOK_SCALE (when `setting` holds it), GDK_SCALE and
  // QT_SCALE_FACTOR from the environment; the densities are the caller's.
  static ScaleHints environmentHints(std::optional<double> setting);
  // Pixels per point: the first hint given (the setting, GDK_SCALE, QT_SCALE_FACTOR, Xft.dpi
  // over 96, the display's DPI over 96), to the nearest half, from 1 to 3.
  static double preferredScale(const ScaleHints& hints);
  // The smallest scale drawn at, where the screen is too small for the window at 1.
  static constexpr double kSmallestScale = 0.75;
  // The largest scale not over `scale` at which `points` (in window units at 1) with a frame
  // of `frame` (window units) round them fit in `workArea`: a half from 1 up, else the largest
  // hundredth under 1 that fits, never under kSmallestScale.
  static double fittingScale(double scale, cg::Size points, cg::Size workArea,
                             cg::Size frame = {});
  // Test seam: the work area and the window manager's frame of a display a test fakes (SDL's
  // dummy display has neither); none: the desktop's own.
  struct Desktop {
    cg::Rect workArea;
    EdgeInsets frame;
    bool frameToldBeforeMapping = true;  // else known once the window shows
  };
  static void fakeDesktop(std::optional<Desktop> desktop);
  // The window (opened, or running) with its frame, in desktop units; none without a window.
  static std::optional<cg::Rect> windowWithFrame();
  // Where the screen's picture lies inside the window, in window units: all of it, unless the
  // window grew past it (the window manager's fullscreen), where it is centred at the largest
  // scale that fits. None without a window.
  static std::optional<cg::Rect> contentFrame();
  // Opens the window (unless headless, or there is no display) and sets the main screen's
  // scale: the option's when given, else the display's. Call before makeWindow and the app's
  // launch, as the app sizes its pictures by the screen's scale; run() opens it otherwise.
  static void openDisplay(const Options& options);
  // A window of the main screen's size, with its safe-area insets.
  static std::shared_ptr<Window> makeWindow();
  // Registers the fonts of the bundle's "fonts" folder (TTF and OTF files) and loads its colour
  // catalogue "colors.json" ({"Name": {"light": "#RRGGBBAA", "dark": "#RRGGBBAA"}}).
  static void loadBundleResources();
  // Shows the opened window (not yet shown) with `picture` drawn in it, for a start that works
  // a while before its own first picture (the first start fills its catalog). No window: nothing.
  static void showStartPicture(const std::shared_ptr<Window>& picture);
  // 0 on a clean stop or a written screenshot, 1 when the screenshot cannot be written. Falls
  // back to headless when no display can be opened.
  static int run(const std::shared_ptr<Window>& window, const Options& options);
  // Callable from any thread (the signal waiter). Asked for before run() turns its loop (a
  // signal during start-up), it ends that run at once.
  static void stop();
  // The window's close, Ctrl+Q or the desktop's quit (`canAsk`), or the session's end: the app
  // is asked (Application::requestTermination) and the loop stops once it agrees. Main thread.
  static void requestQuit(bool canAsk);
  // Brings the window to the front (a notification was clicked); callable from any thread.
  static void raiseWindow();
  // The window was minimised or restored: the app enters the background or becomes active
  // again, as a phone app does when it leaves the screen and comes back.
  static void windowMinimized(bool minimized);
};

}  // namespace ui
