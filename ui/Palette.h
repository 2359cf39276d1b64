#pragma once

#include <optional>

#include "platform/uikit/Color.h"

namespace mirvok {

// The app's fixed colours, each made once per process on first use (from any thread). Named
// assets are looked up with ui::Color::named at each use.
class Palette {
 public:
  // The colours the look catalogue gives its families of film looks.
  static const ui::Color& lookNOE();
  static const ui::Color& lookBR();
  static const ui::Color& lookCH();
  static const ui::Color& lookMW();
  static const ui::Color& lookWG();
  static const ui::Color& lookVI();
  static const ui::Color& lookFLM();
  static const ui::Color& lookCFLM();
  static const ui::Color& lookBW();
  // The translucent dark ground of white texts and icons over a photo or the camera's picture:
  // white on it reads 5.7:1 even where the picture is white.
  static const ui::Color& onPicturePlate();
  // The asset "ColorAccent", looked up once and kept; nullopt when the bundle lacks it.
  static const std::optional<ui::Color>& colorAccent();
};

}  // namespace mirvok
