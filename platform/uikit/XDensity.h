#pragma once

#include <string>

namespace ui {

// What the X server says of the screen's density, in dots per inch; 0 where it says nothing.
struct XDensity {
  double xftDpi = 0;   // Xft.dpi of the X resources (what desktops set for their scale)
  double coreDpi = 0;  // the core server's: the screen's pixels over its millimetres
};

// Asks the X server of $DISPLAY; all 0 without one.
XDensity readXDensity();
// The Xft.dpi of an X resource string ("Xft.dpi:\t192\n…"); 0 when absent or not a number.
double xftDpiOfResources(const std::string& resources);

}  // namespace ui
