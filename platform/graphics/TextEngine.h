#pragma once

// Pango and fontconfig state shared by fonts and attributed strings; every use holds `mutex`.

#include <pango/pangocairo.h>

#include <mutex>

namespace cg {

struct TextEngine {
  static TextEngine& shared();
  std::mutex mutex;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;  // 72 dpi, unhinted metrics: sizes are in points
  // Call with `mutex` held after fonts were added.
  void fontsChanged();

 private:
  TextEngine();
};

}  // namespace cg
