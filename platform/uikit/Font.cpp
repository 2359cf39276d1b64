/*
 * Looks a font up by PostScript name through the graphics layer, refusing the empty name, which
 * means the system font.
 */
#include "platform/uikit/Font.h"

#include "platform/graphics/Font.h"

namespace ui {

std::optional<Font> Font::named(std::string_view postScriptName, double size) {
  if (postScriptName.empty()) return std::nullopt;
  const std::string name(postScriptName);
  if (!cg::Font::named(name, size)) return std::nullopt;
  return Font{name, size, Weight::regular};
}

}  // namespace ui
