#include "platform/swiftui/Drawing.h"

namespace sui::detail {

cg::Color toCG(const ui::Color& c, ui::UserInterfaceStyle style) {
  ui::TraitCollection traits;
  traits.userInterfaceStyle = style;
  const ui::RGBA v = c.resolved(traits);
  return {v.r, v.g, v.b, v.a, nullptr};
}

cg::FontRef toCG(const ui::Font& f) {
  if (!f.name.empty())
    if (auto named = cg::Font::named(f.name, f.pointSize)) return named;
  return cg::Font::systemFont(f.pointSize, cg::Font::Weight(int(f.weight)));
}

}  // namespace sui::detail
