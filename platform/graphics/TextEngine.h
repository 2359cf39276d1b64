#pragma once

// Pango and fontconfig state shared by fonts and attributed strings; every use holds `mutex`.

#include <pango/pangocairo.h>

#include <compare>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace cg {

class Font;

struct TextEngine {
  static TextEngine& shared();
  std::mutex mutex;
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;  // 72 dpi, unhinted metrics: sizes are in points
  // Call with `mutex` held after fonts were added.
  void fontsChanged();

  // Fonts looked up so far (a missing named one as null), until fonts change: a lookup goes
  // through fontconfig's whole list.
  struct FontKey {
    std::string name;  // empty for the system font
    double size;
    int weight;
    auto operator<=>(const FontKey&) const = default;
  };
  std::map<FontKey, std::shared_ptr<const Font>> fonts;

 private:
  TextEngine();
};

}  // namespace cg
