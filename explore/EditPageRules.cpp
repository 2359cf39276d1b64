/*
 * Works out the names, counts, aspect and divider position that the edit pages show, from catalog
 * edits and measured sizes alone.
 */
#include "explore/EditPageRules.h"

#include <algorithm>

#include "explore/ExploreSearch.h"
#include "platform/foundation/StringFolding.h"

namespace mirvok {
namespace {

// The text without the leading and trailing characters `drop` picks.
template <class Drop>
std::string trimmed(std::string_view text, Drop drop) {
  // Splitting into whole characters keeps a multi-byte one from being cut in the middle.
  const auto chars = fnd::characters(text);
  size_t a = 0, b = chars.size();
  while (a < b && drop(chars[a])) ++a;
  while (b > a && drop(chars[b - 1])) --b;
  std::string out;
  for (size_t i = a; i < b; ++i) out += chars[i];
  return out;
}

}  // namespace

std::string creatorName(const CatalogEdit& edit) {
  // Blanks go first so that the at sign in " @lena " is at the edge for the second pass, giving
  // "lena".
  std::string name = trimmed(edit.creator.value_or(""),
                             [](const std::string& c) { return fnd::isWhitespaceCharacter(c); });
  name = trimmed(name, [](const std::string& c) { return c == "@"; });
  return name.empty() ? "Mirvok" : name;
}

std::vector<PageCreator> pageCreators(const std::vector<CatalogEdit>& edits) {
  std::vector<PageCreator> out;
  std::vector<std::string> seen;
  for (const auto& edit : edits) {
    std::string name = creatorName(edit);
    // Compared folded but stored as first met: "@lena" followed by "LENA " gives the one entry
    // "lena", with the first edit's profile.
    std::string folded = fnd::folding(name, fnd::compareOptions::caseInsensitive);
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(std::move(folded));
    out.push_back({std::move(name), edit.creatorProfileURL()});
  }
  return out;
}

std::string editCountText(size_t count) {
  return std::to_string(count) + (count == 1 ? " EDIT" : " EDITS");
}

std::string creatorsText(const std::vector<PageCreator>& creators) {
  std::string text;
  for (size_t i = 0; i < creators.size(); ++i) {
    if (i > 0) text += i + 1 == creators.size() ? " & " : ", ";
    text += upperCased(creators[i].name);
  }
  return text;
}

double detailPreviewAspect(const std::optional<cg::Size>& sourceSize) {
  if (sourceSize && sourceSize->width > 0 && sourceSize->height > 0) {
    const double r = sourceSize->width / sourceSize->height;
    // 1920 × 1080 keeps its 1.78; 48 × 80 is 0.6 and falls through to 0.8.
    if (r > 0.8) return r;
  }
  return 0.8;
}

double splitFraction(double x, double width) {
  if (width <= 1) return x;
  // Across 300 points, 150 gives 0.5, and a drag ending at -20 gives 0.
  return std::clamp(x / width, 0.0, 1.0);
}

}  // namespace mirvok
