#include "platform/swiftui/Drawing.h"

#include <map>
#include <string>
#include <tuple>

namespace sui::detail {

cg::Color toCG(const ui::Color& c, ui::UserInterfaceStyle style) {
  ui::TraitCollection traits;
  traits.userInterfaceStyle = style;
  const ui::RGBA v = c.resolved(traits);
  return {v.r, v.g, v.b, v.a, nullptr};
}

cg::FontRef toCG(const ui::Font& f) {
  // Font look-ups go through fontconfig; texts ask for the same few fonts over and over.
  // Hosted views draw on the main thread only.
  static std::map<std::tuple<std::string, double, int>, cg::FontRef> cache;
  auto key = std::make_tuple(f.name, f.pointSize, int(f.weight));
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  cg::FontRef font;
  if (!f.name.empty()) font = cg::Font::named(f.name, f.pointSize);
  if (!font) font = cg::Font::systemFont(f.pointSize, cg::Font::Weight(int(f.weight)));
  cache.emplace(std::move(key), font);
  return font;
}

}  // namespace sui::detail
