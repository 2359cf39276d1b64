#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/CatalogEditParams.h"
#include "catalog/CatalogRecords.h"

namespace mirvok {

// The query without spaces and tabs at either end (line breaks stay).
std::string trimmedQuery(const std::string& query);

// One edit found by its name: directly (tier 0) or by its letters in order (tier 1); the
// position is where the match begins, in characters; the rank is the edit's candidate index.
struct NameMatch {
  int64_t tier = 0;
  int64_t position = 0;
  int64_t rank = 0;
  CatalogEdit edit;
};

// One tag option or effect whose name holds the query, with the candidates carrying it.
struct TagMatch {
  std::string id;  // "<facet key>:<option key>" or "effect:<id>"
  std::string label;
  std::vector<CatalogEdit> edits;
  int64_t position = 0;
};

struct SearchResults {
  std::vector<TagMatch> tags;
  // Direct name matches, then the edits of each tag match, then in-order name matches; each
  // edit once, at its first place.
  std::vector<CatalogEdit> edits;
};

// Folded (case, diacritics), lower-cased, white space dropped: the characters compared by the
// in-order match.
std::vector<std::string> nameNormalized(const std::string& text);
// Folded, only letters, marks and digits kept.
std::string tagNormalized(const std::string& text);

// Name matches of the trimmed query over the candidates, sorted by tier, position and rank.
std::vector<NameMatch> nameMatches(const std::string& trimmed,
                                   const std::vector<CatalogEdit>& candidates);
// Tag options ("style" and "tone" facets) and effects whose normalised label holds the
// normalised query, with at least one candidate; sorted by position, then by more edits.
std::vector<TagMatch> tagMatches(const std::string& trimmed,
                                 const std::vector<CatalogEdit>& candidates,
                                 const std::vector<EditTagFacet>& facets,
                                 const std::vector<EditEffect>& effects);
SearchResults searchResults(const std::string& trimmed, const std::vector<CatalogEdit>& candidates,
                            const std::vector<EditTagFacet>& facets,
                            const std::vector<EditEffect>& effects);

// The query upper-cased between typographic double quotes.
std::string quotedQuery(const std::string& trimmed);
// "2 EDITS MATCH “X”", "1 EDIT MATCHES “X”", "NO EDITS MATCH “X”".
std::string editMatchesHeader(size_t count, const std::string& trimmed);
// "3 TAGS MATCH “X”", "1 TAG MATCHES “X”".
std::string tagMatchesCaption(size_t count, const std::string& trimmed);

// The text upper-cased (any script).
std::string upperCased(const std::string& text);

}  // namespace mirvok
