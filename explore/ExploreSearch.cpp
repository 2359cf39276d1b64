/*
 * Turns a typed query into matching edits and tags, and words the headings that count them.
 * searchResults runs two passes over the same candidates, one over edit names and one over tag and
 * effect labels, then merges them into one list without repeats. The passes normalise differently:
 * names keep punctuation and drop white space, tags keep letters, marks and digits. Callers pass
 * the query already trimmed, as nothing below trims it again. No state is kept between calls, and
 * matched edits are copied into the results.
 */
#include "explore/ExploreSearch.h"

#include <algorithm>
#include <set>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/StringFolding.h"

namespace mirvok {
namespace {

constexpr unsigned kFold = fnd::compareOptions::caseInsensitive |
                           fnd::compareOptions::diacriticInsensitive;

bool contains(const std::vector<std::string>& values, const std::string& v) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// Where `needle` begins in `text`, counted in characters; -1 when absent.
int64_t substringPosition(const std::string& text, const std::string& needle) {
  // find counts bytes, so the text before the match is split into characters: in "яa" the needle
  // "a" is at byte 2 but position 1.
  const size_t at = text.find(needle);
  if (at == std::string::npos) return -1;
  return int64_t(fnd::characters(std::string_view(text).substr(0, at)).size());
}

}  // namespace

std::string trimmedQuery(const std::string& query) {
  // Testing single bytes cannot split a character, because the bytes of a multi-byte UTF-8
  // character never equal a space or tab.
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  size_t b = 0, e = query.size();
  while (b < e && isBlank(query[b])) ++b;
  while (e > b && isBlank(query[e - 1])) --e;
  return query.substr(b, e - b);
}

std::string upperCased(const std::string& text) {
  std::string out;
  // The root locale keeps the mapping independent of the device language; Turkish rules would turn
  // "i" into a dotted capital. The result can be longer than the input, as "ß" becomes "SS".
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

std::vector<std::string> nameNormalized(const std::string& text) {
  std::string lowered;
  icu::UnicodeString::fromUTF8(fnd::folding(text, kFold)).toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  std::vector<std::string> out;
  for (auto& c : fnd::characters(lowered))
    if (!fnd::isWhitespaceCharacter(c)) out.push_back(std::move(c));
  return out;
}

std::string tagNormalized(const std::string& text) {
  return fnd::keepingAlphanumerics(fnd::folding(text, kFold));
}

std::vector<NameMatch> nameMatches(const std::string& trimmed,
                                   const std::vector<CatalogEdit>& candidates) {
  std::vector<NameMatch> out;
  if (trimmed.empty()) return out;
  const auto query = nameNormalized(trimmed);
  for (size_t rank = 0; rank < candidates.size(); ++rank) {
    const auto& edit = candidates[rank];
    // A direct match wins outright, so an edit yields at most one entry and the looser test below
    // is skipped.
    if (const auto at = fnd::characterOffset(edit.name, trimmed, kFold)) {
      out.push_back({0, int64_t(*at), int64_t(rank), edit});
      continue;
    }
    const auto name = nameNormalized(edit.name);
    // Without this check an empty query would skip the loop with found still true and match the
    // name.
    if (query.empty() || name.empty()) continue;
    size_t from = 0, first = 0;
    bool found = true;
    // Takes the leftmost occurrence of each query character after the previous one. "gldn" in
    // "Golden" hits 0, 2, 3 and 5, giving tier 1 at position 0.
    for (size_t q = 0; q < query.size(); ++q) {
      auto it = std::find(name.begin() + std::ptrdiff_t(from), name.end(), query[q]);
      if (it == name.end()) {
        found = false;
        break;
      }
      const size_t index = size_t(it - name.begin());
      if (q == 0) first = index;
      // Stepping past the hit makes a repeated letter need its own occurrence, so "oo" does not
      // match "Gold".
      from = index + 1;
    }
    if (found) out.push_back({1, int64_t(first), int64_t(rank), edit});
  }
  // Ranks are unique, so no two entries tie and a plain sort gives a fixed order.
  std::sort(out.begin(), out.end(), [](const NameMatch& a, const NameMatch& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.position != b.position) return a.position < b.position;
    return a.rank < b.rank;
  });
  return out;
}

std::vector<TagMatch> tagMatches(const std::string& trimmed,
                                 const std::vector<CatalogEdit>& candidates,
                                 const std::vector<EditTagFacet>& facets,
                                 const std::vector<EditEffect>& effects) {
  std::vector<TagMatch> out;
  const std::string q = tagNormalized(trimmed);
  // A query such as "!!" normalises to nothing, and an empty needle would be found at 0 in all
  // labels.
  if (q.empty()) return out;
  for (const auto& facet : facets) {
    for (const auto& option : facet.options) {
      const int64_t position = substringPosition(tagNormalized(option.label), q);
      if (position < 0) continue;
      std::vector<CatalogEdit> edits;
      // Facets with other keys collect no edits here and are dropped by the emptiness check.
      for (const auto& e : candidates)
        if ((facet.key == "style" && contains(e.style, option.key)) ||
            (facet.key == "tone" && contains(e.tones, option.key)))
          edits.push_back(e);
      if (!edits.empty())
        out.push_back({facet.key + ":" + option.key, option.label, std::move(edits), position});
    }
  }
  for (const auto& effect : effects) {
    const int64_t position = substringPosition(tagNormalized(effect.label), q);
    if (position < 0) continue;
    std::vector<CatalogEdit> edits;
    for (const auto& e : candidates) {
      const auto used = toolIDs(e);
      if (std::any_of(used.begin(), used.end(),
                      [&](const EditEffect& u) { return u.id == effect.id; }))
        edits.push_back(e);
    }
    if (!edits.empty())
      out.push_back({"effect:" + effect.id, effect.label, std::move(edits), position});
  }
  // Remaining ties keep the order of insertion, facet options before effects. Matches at positions
  // 0, 0 and 3 with 2, 5 and 9 edits come out as 5, 2, 9.
  std::stable_sort(out.begin(), out.end(), [](const TagMatch& a, const TagMatch& b) {
    if (a.position != b.position) return a.position < b.position;
    return a.edits.size() > b.edits.size();
  });
  return out;
}

SearchResults searchResults(const std::string& trimmed, const std::vector<CatalogEdit>& candidates,
                            const std::vector<EditTagFacet>& facets,
                            const std::vector<EditEffect>& effects) {
  SearchResults r;
  if (trimmed.empty()) return r;
  const auto names = nameMatches(trimmed, candidates);
  r.tags = tagMatches(trimmed, candidates, facets, effects);
  std::set<std::string> listed;
  const auto add = [&](const CatalogEdit& e) {
    if (listed.insert(e.id).second) r.edits.push_back(e);
  };
  // names is already sorted, so picking one tier at a time keeps the position order within it.
  for (const auto& m : names)
    if (m.tier == 0) add(m.edit);
  for (const auto& t : r.tags)
    for (const auto& e : t.edits) add(e);
  for (const auto& m : names)
    if (m.tier == 1) add(m.edit);
  return r;
}

std::string quotedQuery(const std::string& trimmed) {
  return "\xE2\x80\x9C" + upperCased(trimmed) + "\xE2\x80\x9D";
}

std::string editMatchesHeader(size_t count, const std::string& trimmed) {
  if (count == 0) return "NO EDITS MATCH " + quotedQuery(trimmed);
  return std::to_string(count) + (count == 1 ? " EDIT MATCHES " : " EDITS MATCH ") +
         quotedQuery(trimmed);
}

std::string tagMatchesCaption(size_t count, const std::string& trimmed) {
  // Zero has no wording of its own here, unlike in editMatchesHeader: it reads "0 TAGS MATCH".
  return std::to_string(count) + (count == 1 ? " TAG MATCHES " : " TAGS MATCH ") +
         quotedQuery(trimmed);
}

}  // namespace mirvok
