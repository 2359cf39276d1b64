/*
 * Builds the text picker's list of styles and looks styles up by id. makeTextStyles settles on one
 * date, has dateStyleText turn it into the three date texts, and copies a table of rows into
 * TextStyle values. The texts are fixed when the list is built, so a list made without a capture
 * date does not follow the clock afterwards.
 */
#include "editor/photo/TextStyle.h"

#include <algorithm>

#include "platform/foundation/DateFormatter.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {

// For 5 March 2024 at 15:07 the results are "'24  3 5", "05.03.2024", and "Mar 5 2024" with
// "3:07PM" on a second line.
std::optional<std::string> dateStyleText(std::string_view styleId, fnd::Date date) {
  if (styleId == "analog") return "'" + fnd::DateFormatter("yy  M d").string(date);
  if (styleId == "date") return fnd::DateFormatter("dd.MM.yyyy").string(date);
  if (styleId == "digital")
    return fnd::DateFormatter("MMM d yyyy").string(date) + "\n" +
           fnd::DateFormatter("h:mma").string(date);
  return std::nullopt;
}

std::vector<TextStyle> makeTextStyles(std::optional<fnd::Date> captureDate) {
  const fnd::Date date = captureDate.value_or(fnd::Date::now());
  // These optionals are dereferenced unchecked because dateStyleText answers for exactly these
  // three ids; an id renamed there must be renamed here too.
  const std::string analog = *dateStyleText("analog", date);
  const std::string dated = *dateStyleText("date", date);
  const std::string digital = *dateStyleText("digital", date);

  const std::string sentence = "Add your text here";
  const std::string lower = "add your text here";
  const std::string capitals = uppercased(lower);
  const ui::Color neon = ui::Color::named("ColorNEON").value_or(ui::Color::whiteColor());
  const ui::Color red = ui::Color::named("systemRed").value_or(ui::Color::whiteColor());

  struct Row {
    const char* id;
    const char* name;
    const char* thumbnail;
    // Refers to one of the local strings above, so a row must not outlive this function; the
    // TextStyle gets its own copy.
    const std::string& text;
  };
  const Row rows[] = {
      {"minimal", "Minimal", "Text-Minimal", sentence},
      {"editorial", "Editorial", "Text-Editorial", sentence},
      {"serif", "Serif", "Text-Serif", sentence},
      {"sans", "Sans", "Text-Sans", sentence},
      {"analog", "Analog", "Text-analog", analog},
      {"date", "MONO", "Text-1992", dated},
      {"digital", "LCD", "Text-LCD", digital},
      {"foundry", "Foundry", "Text-Foundry", capitals},
      {"grid", "Grid", "Text-Grid", sentence},
      {"shift", "Shift", "Text-Shift", capitals},
      {"trace", "Trace", "Text-Trace", capitals},
      {"stamp", "Type", "Text-Stamp", capitals},
      {"draft", "Draft", "Text-Draft", sentence},
      {"letter", "Letter", "Text-Letter", lower},
      {"kid", "Kid", "Text-Kid", lower},
      {"saint", "Saint", "Text-Saint", sentence},
      {"rush", "Rush", "Text-Rush", capitals},
      {"melt", "Melt", "Text-Melt", capitals},
      {"block", "Block", "Text-Block", capitals},
      {"bold", "Bold", "Text-Bold", capitals},
  };
  std::vector<TextStyle> styles;
  styles.reserve(std::size(rows));
  // The id is compared through a string_view because == on two const char pointers would compare
  // addresses, not text.
  for (const auto& row : rows)
    styles.push_back({row.id, row.name, ui::Image::named(row.thumbnail), row.text,
                      std::string_view(row.id) == "date" ? red : neon});
  return styles;
}

// The result points into the given vector and dangles once that vector is destroyed or
// reallocated, so callers must keep the list alive.
const TextStyle* findTextStyle(const std::vector<TextStyle>& styles, std::string_view id) {
  auto it = std::ranges::find_if(styles, [&](const TextStyle& s) { return s.id == id; });
  return it == styles.end() ? nullptr : &*it;
}

}  // namespace mirvok
