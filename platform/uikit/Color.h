#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

enum class UserInterfaceStyle { unspecified, light, dark };

// UITraitCollection: the traits that resolve dynamic colours and images.
struct TraitCollection {
  UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::light;
  double displayScale = 3;
  friend bool operator==(const TraitCollection&, const TraitCollection&) = default;
};

// sRGB components in 0…1, not premultiplied.
struct RGBA {
  double r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};

// UIColor. A colour may be dynamic: a light and a dark value picked by the trait collection.
class Color {
 public:
  constexpr Color() = default;
  constexpr Color(double r, double g, double b, double a = 1)
      : light_{r, g, b, a}, dark_{r, g, b, a} {}
  constexpr Color(RGBA light, RGBA dark) : light_(light), dark_(dark) {}

  static constexpr Color white(double w, double a = 1) { return Color(w, w, w, a); }
  static constexpr Color clear() { return Color(0, 0, 0, 0); }
  static constexpr Color black() { return Color(0, 0, 0, 1); }
  static constexpr Color whiteColor() { return Color(1, 1, 1, 1); }
  // Parses "#RRGGBB" or "#RRGGBBAA"; nullopt on anything else.
  static std::optional<Color> fromHex(std::string_view hex);

  // A colour asset of the bundle's catalogue, or a system colour ("systemBlue", "label" …);
  // nullopt for an unknown name, as UIColor(named:) gives nil.
  static std::optional<Color> named(std::string_view name);

  bool isDynamic() const { return !(light_ == dark_); }
  RGBA resolved(const TraitCollection& traits) const {
    return traits.userInterfaceStyle == UserInterfaceStyle::dark ? dark_ : light_;
  }
  // The light value: what a colour reads as outside any trait environment.
  RGBA rgba() const { return light_; }
  double alpha() const { return light_.a; }
  Color withAlphaComponent(double a) const;

  friend bool operator==(const Color&, const Color&) = default;

 private:
  RGBA light_, dark_;
};

// The named colours: the bundle's catalogue ("colors.json" in the bundle) and the system palette.
class ColorCatalog {
 public:
  // Registers or replaces a named colour.
  static void add(std::string name, Color color);
  // Loads the bundle's colour catalogue: {"Name": {"light": "#RRGGBBAA", "dark": "#RRGGBBAA"}}.
  // A missing file registers nothing; a malformed one throws fnd::Error.
  static void loadFile(const std::string& path);
  static std::optional<Color> lookup(std::string_view name);
};

}  // namespace ui
