/*
 * Hands out references to colours held in function-local statics, so each call after the first
 * returns the same object. Components run from 0 to 1, and some are written as n / 255.
 */
#include "ui/Palette.h"

namespace mirvok {

// Function-local statics: made once, even when several threads ask at once.
const ui::Color& Palette::lookNOE() {
  static const ui::Color c(0.784, 0.892, 0.808);
  return c;
}
const ui::Color& Palette::lookBR() {
  static const ui::Color c(166.0 / 255, 229.0 / 255, 233.0 / 255);
  return c;
}
const ui::Color& Palette::lookCH() {
  static const ui::Color c(0.898, 0.813, 0.714);
  return c;
}
const ui::Color& Palette::lookMW() {
  static const ui::Color c(0.526, 0.566, 0.779);
  return c;
}
const ui::Color& Palette::lookWG() {
  static const ui::Color c(1.0, 0.891, 0.679);
  return c;
}
const ui::Color& Palette::lookVI() {
  static const ui::Color c(0.901, 0.743, 0.975);
  return c;
}
const ui::Color& Palette::lookFLM() {
  static const ui::Color c(1.0, 0.584, 0.612);
  return c;
}
const ui::Color& Palette::lookCFLM() {
  static const ui::Color c(1.0, 166.0 / 255, 32.0 / 255);
  return c;
}
const ui::Color& Palette::lookBW() {
  static const ui::Color c(217.0 / 255, 217.0 / 255, 217.0 / 255);
  return c;
}
const ui::Color& Palette::onPicturePlate() {
  // Over white, 0.6 black leaves a grey of 0.4 with a luminance near 0.133, so white on it reads
  // 1.05 / 0.183.
  static const ui::Color c(0, 0, 0, 0.6);
  return c;
}
const std::optional<ui::Color>& Palette::colorAccent() {
  // The optional itself is kept, so an empty first lookup stays empty.
  static const std::optional<ui::Color> c = ui::Color::named("ColorAccent");
  return c;
}

}  // namespace mirvok
