/*
 * Hands out one shared, mutable screen, built on the first call.
 */
#include "platform/uikit/Screen.h"

namespace ui {

Screen& Screen::main() {
  static Screen s;
  return s;
}

}  // namespace ui
