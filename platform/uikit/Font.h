#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// UIFont: a PostScript name (empty for the system font), a size in points and a weight.
struct Font {
  enum class Weight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

  std::string name;
  double pointSize = 17;
  Weight weight = Weight::regular;

  static Font systemFont(double size, Weight weight = Weight::regular) {
    return {"", size, weight};
  }
  static Font boldSystemFont(double size) { return {"", size, Weight::bold}; }
  // A font installed (or registered from the bundle) under that PostScript name; nullopt
  // when there is none, as UIFont(name:size:) gives nil.
  static std::optional<Font> named(std::string_view postScriptName, double size);
  Font withSize(double size) const { return {name, size, weight}; }

  // Typical line metrics for layout before text is shaped: ascender + descender + leading.
  double lineHeight() const { return pointSize * 1.2; }

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace ui
