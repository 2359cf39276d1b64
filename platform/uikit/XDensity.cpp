/*
 * Finds the screen's density from two sources over one short-lived X connection: the resource
 * string, parsed line by line, and the screen's height in pixels over its millimetres. A source
 * that yields nothing usable leaves its field at 0.
 */
#include "platform/uikit/XDensity.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace ui {

double xftDpiOfResources(const std::string& resources) {
  std::istringstream lines(resources);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != "Xft.dpi" && name != "*dpi") continue;
    const std::string value = line.substr(colon + 1);
    char* end = nullptr;
    const double dpi = std::strtod(value.c_str(), &end);
    // strtod skips the tab after the colon, so "Xft.dpi:\t192" gives 192; a value that is no
    // number, or not above 0, leaves the answer to a later line.
    if (end != value.c_str() && std::isfinite(dpi) && dpi > 0) return dpi;
  }
  return 0;
}

XDensity readXDensity() {
  XDensity density;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return density;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return density;
  // The resource string is the root window's RESOURCE_MANAGER as the display was opened.
  if (const char* resources = XResourceManagerString(display))
    density.xftDpi = xftDpiOfResources(resources);
  const int screen = DefaultScreen(display);
  // A height of 0 mm would divide by zero; 1080 pixels over 286 mm give about 95.9.
  if (const int mm = DisplayHeightMM(display, screen); mm > 0)
    density.coreDpi = DisplayHeight(display, screen) * 25.4 / mm;
  XCloseDisplay(display);
  return density;
}

}  // namespace ui
