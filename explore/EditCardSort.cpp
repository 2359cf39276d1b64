/*
 * Maps the card sorts to their stored names, menu titles and orderings, where the title depends on
 * the page but the stored name does not.
 */
#include "explore/EditCardSort.h"

#include "catalog/CatalogEditParams.h"

namespace mirvok {

std::string_view rawValue(EditCardSort sort) {
  switch (sort) {
    case EditCardSort::featured: return "featured";
    case EditCardSort::mostSaved: return "mostSaved";
    case EditCardSort::latest: return "latest";
  }
  return "featured";
}

std::optional<EditCardSort> editCardSortFromRaw(std::string_view raw) {
  // Searches the names that rawValue gives, so both directions agree by construction; an unknown
  // or differently cased name gives nothing.
  for (auto s : kEditCardSorts)
    if (rawValue(s) == raw) return s;
  return std::nullopt;
}

std::string menuTitle(EditCardSort sort, bool isAlphabetical) {
  switch (sort) {
    case EditCardSort::featured: return isAlphabetical ? "ALPHABETICAL" : "FEATURED";
    case EditCardSort::mostSaved: return "MOST POPULAR";
    case EditCardSort::latest: return "NEWEST";
  }
  return "FEATURED";
}

std::vector<CatalogEdit> sortedCards(const std::vector<CatalogEdit>& edits, EditCardSort sort) {
  switch (sort) {
    case EditCardSort::featured: return edits;
    case EditCardSort::mostSaved: return sortedEdits(edits, std::string("mostSaved"));
    // The ordering's key differs from the stored name: "latest" is what gets saved, "newest" is
    // what sortedEdits is given.
    case EditCardSort::latest: return sortedEdits(edits, std::string("newest"));
  }
  return edits;
}

}  // namespace mirvok
