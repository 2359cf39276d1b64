#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/uikit/EdgeInsets.h"

namespace ui {

// UIScreen: a phone screen in points, its scale and the safe-area insets of its housing.
struct Screen {
  cg::Rect bounds{0, 0, 390, 844};
  double scale = 3;
  EdgeInsets safeAreaInsets{47, 0, 34, 0};
  // The screen windows are made for; the host may change it before the app starts.
  static Screen& main();
};

}  // namespace ui
