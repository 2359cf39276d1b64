#pragma once

#include <memory>
#include <string>

namespace cg {

class Font;
using FontRef = std::shared_ptr<const Font>;

// A font face at a point size (UIFont), found through fontconfig by PostScript name.
// Immutable; metrics are in points.
class Font {
 public:
  enum class Weight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

  // The face with this PostScript (or full) name, or nullptr when no such font is available.
  static FontRef named(const std::string& name, double size);
  // The system font ("sans-serif" through fontconfig) at a weight.
  static FontRef systemFont(double size, Weight weight = Weight::Regular);
  static FontRef boldSystemFont(double size) { return systemFont(size, Weight::Bold); }
  // named(), falling back to the system font of the same size.
  static FontRef namedOrSystem(const std::string& name, double size);

  // Makes the fonts in a file (TTF, OTF, TTC) available by name for this process, as the
  // bundle's fonts are at start. False when the file holds no font.
  static bool registerFont(const std::string& path);
  // Adds the rules of a fontconfig file (the bundle's, which names each of its font files) to
  // this process's configuration; they apply to fonts registered afterwards. False when the
  // file cannot be read or parsed.
  static bool loadConfiguration(const std::string& path);

  const std::string& fontName() const { return postScriptName_; }
  const std::string& familyName() const { return family_; }
  double pointSize() const { return size_; }
  double ascender() const { return ascender_; }
  double descender() const { return descender_; }  // negative, below the baseline
  double leading() const { return leading_; }
  double lineHeight() const { return ascender_ - descender_ + leading_; }
  bool isSystemFont() const { return system_; }

  FontRef withSize(double size) const;

  // Pango font description string of the face (family, style, weight, absolute size).
  const std::string& descriptionString() const { return description_; }

  Font() = default;  // made by the factories

 private:
  friend struct FontFactory;
  std::string postScriptName_, family_, description_;
  double size_ = 0, ascender_ = 0, descender_ = 0, leading_ = 0;
  bool system_ = false;
};

}  // namespace cg
