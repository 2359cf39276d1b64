#pragma once

namespace ui {

// The desktop keys the window routes besides typed text.
enum class Key {
  escape,
  tab,
  enter,
  backspace,
  deleteForward,
  left,
  right,
  up,
  down,
  home,
  end,
  a,
  c,
  x,
  v
};

// Modifier bits held with a key or the wheel.
namespace keyModifier {
constexpr unsigned none = 0, shift = 1, control = 2;
}

}  // namespace ui
