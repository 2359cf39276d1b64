/*
 * Keeps one process-wide table of named colours and turns hex text into colour values. The table
 * is filled with the system palette on first use, and entries added later, singly or from a
 * catalogue file, join it or replace entries of the same name. Adding and looking up take the same
 * mutex, and Color::named goes through that lookup too. Hex text given directly yields a colour
 * that is the same in light and dark, while a catalogue entry may carry one value for each.
 */
#include "platform/uikit/Color.h"

#include <fstream>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"

namespace ui {
namespace {

// Channels come in as 0 to 255 and are scaled to 0 to 1, so 122 becomes about 0.478. Alpha is
// already a fraction and passes through.
constexpr RGBA rgb8(int r, int g, int b, double a = 1) {
  return {r / 255.0, g / 255.0, b / 255.0, a};
}

struct Registry {
  std::mutex mutex;
  // The transparent comparator lets lookup() search with a string_view without building a
  // std::string.
  std::map<std::string, Color, std::less<>> colors;

  Registry() {
    const auto sys = [&](const char* name, RGBA light, RGBA dark) {
      colors.emplace(name, Color(light, dark));
    };
    sys("systemBlue", rgb8(0, 122, 255), rgb8(10, 132, 255));
    sys("systemRed", rgb8(255, 59, 48), rgb8(255, 69, 58));
    // Destructive titles: in light a darker red than systemRed, which reads only 3.2:1 on an
    // alert's light card; this one reads 5.5:1 there (6.1:1 on white).
    sys("destructiveTitle", rgb8(192, 28, 40), rgb8(255, 69, 58));
    // Links and the desktop sheets' buttons: a darker blue than systemBlue in light and a
    // lighter one in dark, so they read 4.5:1 on the grouped grounds (systemBlue: 3.6:1 on the
    // light grey, 3.8:1 on the dark card).
    sys("link", rgb8(0, 100, 220), rgb8(64, 156, 255));
    sys("systemGreen", rgb8(52, 199, 89), rgb8(48, 209, 88));
    sys("systemOrange", rgb8(255, 149, 0), rgb8(255, 159, 10));
    sys("systemYellow", rgb8(255, 204, 0), rgb8(255, 214, 10));
    sys("systemPink", rgb8(255, 45, 85), rgb8(255, 55, 95));
    sys("systemPurple", rgb8(175, 82, 222), rgb8(191, 90, 242));
    sys("systemTeal", rgb8(48, 176, 199), rgb8(64, 200, 224));
    sys("systemIndigo", rgb8(88, 86, 214), rgb8(94, 92, 230));
    sys("systemGray", rgb8(142, 142, 147), rgb8(142, 142, 147));
    sys("systemGray2", rgb8(174, 174, 178), rgb8(99, 99, 102));
    sys("systemGray3", rgb8(199, 199, 204), rgb8(72, 72, 74));
    sys("systemGray4", rgb8(209, 209, 214), rgb8(58, 58, 60));
    sys("systemGray5", rgb8(229, 229, 234), rgb8(44, 44, 46));
    sys("systemGray6", rgb8(242, 242, 247), rgb8(28, 28, 30));
    sys("label", rgb8(0, 0, 0), rgb8(255, 255, 255));
    // Strong enough in light to read 4.5:1 on the grouped grey (0.6 read 3.3:1).
    sys("secondaryLabel", rgb8(60, 60, 67, 0.75), rgb8(235, 235, 245, 0.6));
    sys("tertiaryLabel", rgb8(60, 60, 67, 0.3), rgb8(235, 235, 245, 0.3));
    sys("systemBackground", rgb8(255, 255, 255), rgb8(0, 0, 0));
    sys("secondarySystemBackground", rgb8(242, 242, 247), rgb8(28, 28, 30));
    sys("tertiarySystemBackground", rgb8(255, 255, 255), rgb8(44, 44, 46));
    sys("separator", rgb8(60, 60, 67, 0.29), rgb8(84, 84, 88, 0.6));
  }
};

Registry& registry() {
  // The language makes concurrent first callers wait until this is built, so the constructor can
  // fill the map without the mutex.
  static Registry r;
  return r;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The leading # is optional. The length check leaves only even lengths, so s[i + 1] is always in
// range. Alpha stays 255 when just six digits are given: "FF8000" reads as 1, 0.502, 0 and alpha
// 1.
std::optional<RGBA> parseHex(std::string_view s) {
  if (!s.empty() && s.front() == '#') s.remove_prefix(1);
  if (s.size() != 6 && s.size() != 8) return std::nullopt;
  int v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i / 2] = hi * 16 + lo;
  }
  return RGBA{v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view hex) {
  const auto c = parseHex(hex);
  if (!c) return std::nullopt;
  return Color(*c, *c);
}

std::optional<Color> Color::named(std::string_view name) { return ColorCatalog::lookup(name); }

Color Color::withAlphaComponent(double a) const {
  RGBA l = light_, d = dark_;
  l.a = a, d.a = a;
  return Color(l, d);
}

void ColorCatalog::add(std::string name, Color color) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Overwrites an existing entry, so a catalogue can redefine a system name.
  r.colors.insert_or_assign(std::move(name), color);
}

std::optional<Color> ColorCatalog::lookup(std::string_view name) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.colors.find(name);
  if (it == r.colors.end()) return std::nullopt;
  // Returned as a copy, so the caller's colour does not depend on the map once the lock is
  // released.
  return it->second;
}

void ColorCatalog::loadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    throw fnd::Error("colour catalogue " + path + ": " + e.what());
  }
  if (!doc.is_object()) throw fnd::Error("colour catalogue " + path + ": not an object");
  for (const auto& item : doc.items()) {
    const std::string& name = item.key();
    const nlohmann::json& value = item.value();  // a structured binding clang 14 cannot capture
    const auto read = [&](const char* key) -> std::optional<RGBA> {
      if (!value.is_object() || !value.contains(key) || !value[key].is_string())
        return std::nullopt;
      return parseHex(value[key].get<std::string>());
    };
    // The light value is required. A dark value that is absent or unreadable falls back to the
    // light one, which makes the colour static.
    const auto light = read("light");
    if (!light) throw fnd::Error("colour catalogue " + path + ": bad colour \"" + name + "\"");
    const auto dark = read("dark");
    // Each entry is stored as soon as it is read, so when a later one throws, those before it stay
    // registered.
    add(name, Color(*light, dark.value_or(*light)));
  }
}

}  // namespace ui
