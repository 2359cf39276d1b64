#pragma once

namespace ui {

// CATransaction: brackets layer changes. With actions disabled, changes made before the
// matching commit take effect without animating, even inside an animation block.
class Transaction {
 public:
  static void begin();
  static void commit();
  // Applies to the innermost open transaction; without one it does nothing.
  static void setDisableActions(bool disable);
  // True when any open transaction disables actions.
  static bool disableActions();
};

}  // namespace ui
