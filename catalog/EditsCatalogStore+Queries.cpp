// The catalog's queries and their caches.
#include <algorithm>
#include <cctype>

#include "catalog/CatalogConfiguration.h"
#include "catalog/CatalogEditParams.h"
#include "catalog/EditsCatalogStore.h"

namespace mirvok {
namespace {

// The media is part of the key because the same id asked for with the other media gives another
// answer, and both are cached.
std::string key(EditMedia media, const std::string& id) {
  return std::string(toString(media)) + "|" + id;
}

// Case-insensitive order of names; ties keep no defined order.
bool nameBefore(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // tolower needs a value in the range of unsigned char; passing a negative char would be
    // undefined behaviour.
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool isHidden(const std::string& id) {
  return id == catalog_config::kHiddenPhotoCurationID ||
         id == catalog_config::kHiddenVideoCurationID;
}

// "  Bold\t" has its first kept character at 2 and its last at 5, so 5 - 2 + 1 = 4 characters
// remain; text of blanks alone gives an empty string. Line breaks are kept.
std::string trimmedSpacesAndTabs(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

// The pointer leads into curations_ and holds only until that map is replaced. Unknown, inactive
// and other-media curations all give null, so callers treat them alike.
const CatalogCuration* EditsCatalogStore::usableCuration(const std::string& id,
                                                         EditMedia media) const {
  const auto it = curations_.find(id);
  if (it == curations_.end() || !it->second.isActive || it->second.media != media) return nullptr;
  return &it->second;
}

// Filled on the first call per media and served from lookups_ until a setter of the store clears
// it. An empty result is cached as well.
std::vector<CatalogEdit> EditsCatalogStore::activeEdits(EditMedia media) {
  if (auto it = lookups_.activeEdits.find(media); it != lookups_.activeEdits.end())
    return it->second;
  std::vector<CatalogEdit> out;
  for (const auto& [id, e] : edits_)
    if (e.isActive && e.media == media) out.push_back(e);
  std::stable_sort(out.begin(), out.end(), [](const CatalogEdit& a, const CatalogEdit& b) {
    return nameBefore(a.name, b.name);
  });
  lookups_.activeEdits[media] = out;
  return out;
}

std::vector<CatalogCuration> EditsCatalogStore::activeCurations(EditMedia media) {
  auto it = lookups_.activeCurations.find(media);
  if (it == lookups_.activeCurations.end()) {
    std::vector<CatalogCuration> all;
    for (const auto& [id, c] : curations_)
      if (c.isActive && c.media == media) all.push_back(c);
    std::stable_sort(all.begin(), all.end(),
                     [](const CatalogCuration& a, const CatalogCuration& b) {
                       // Equal sortOrder falls back to the title, compared with case, unlike the
                       // edits' names: "Zoo" comes before "apple".
                       if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
                       return a.title < b.title;
                     });
    it = lookups_.activeCurations.emplace(media, std::move(all)).first;
  }
  std::vector<CatalogCuration> out;
  // The cache keeps the hidden curations and each call leaves them out; editsForCuration() still
  // answers for their ids.
  for (const auto& c : it->second)
    if (!isHidden(c.id)) out.push_back(c);
  return out;
}

std::vector<CatalogCuration> EditsCatalogStore::tabCurations(EditMedia media) {
  std::vector<CatalogCuration> out;
  for (const auto& c : activeCurations(media))
    if (c.type == "tab" && !editsForCuration(c.id, media).empty()) out.push_back(c);
  return out;
}

std::vector<CatalogCuration> EditsCatalogStore::exploreCurations(EditMedia media) {
  std::vector<CatalogCuration> out;
  for (const auto& c : activeCurations(media)) {
    if (c.type == "collection" || c.type == "tab") continue;
    // A "tags" curation counts by its tags, each of which has at least one edit; the others count
    // by their own edits.
    if (c.type == "tags") {
      if (!cachedEditsForCuration(c.id, media).empty()) out.push_back(c);
    } else if (!editsForCuration(c.id, media).empty()) {
      out.push_back(c);
    }
  }
  return out;
}

std::vector<std::vector<CatalogEdit>> EditsCatalogStore::rowCurations(EditMedia media) {
  std::vector<std::vector<CatalogEdit>> out;
  for (const auto& c : exploreCurations(media)) {
    if (c.type == "tags" || c.type == "feature") continue;
    // Never empty, since exploreCurations() kept just the curations with edits, and it comes from
    // the cache that check filled.
    out.push_back(editsForCuration(c.id, media));
  }
  return out;
}

std::vector<CatalogEdit> EditsCatalogStore::editsForCuration(const std::string& curationID,
                                                             EditMedia media) {
  const std::string k = key(media, curationID);
  if (auto it = lookups_.curationEdits.find(k); it != lookups_.curationEdits.end())
    return it->second;
  std::vector<CatalogEdit> result;
  if (const auto* c = usableCuration(curationID, media)) {
    const CatalogCuration curation = *c;
    const auto tag = curation.sourceTag ? EditTag::fromText(*curation.sourceTag) : std::nullopt;
    // A source tag that parses replaces the curation's own id list.
    std::vector<CatalogEdit> candidates =
        tag ? editsForTag(media, *tag) : editsWithIDs(curation.allEditIDs(), media);
    std::optional<std::string> sort = curation.editSort;
    if (!sort) sort = curation.sourceTag ? "newest" : "custom";
    result = sortedEdits(std::move(candidates), sort);
  }
  // An unusable id stores an empty list too, which stays until the next change of edits, curations
  // or facets.
  lookups_.curationEdits[k] = result;
  return result;
}

// The result is tags, not edits: each text of tagKeys is split into facet and key, looked up in
// the media's facets for its label, and kept if some active edit carries it. Texts that do not
// parse or name an unknown facet or option are skipped, and the order of tagKeys stays.
std::vector<EditTag> EditsCatalogStore::computeEditsForCuration(const std::string& curationID,
                                                                EditMedia media) {
  std::vector<EditTag> out;
  const auto* c = usableCuration(curationID, media);
  if (!c || !c->tagKeys) return out;
  const auto tagKeys = *c->tagKeys;
  const auto facets = tagFacets(media);
  for (const auto& text : tagKeys) {
    const auto parts = EditTag::fromText(text);
    if (!parts) continue;
    const auto facet = std::find_if(facets.begin(), facets.end(),
                                    [&](const EditTagFacet& f) { return f.key == parts->facet; });
    if (facet == facets.end()) continue;
    const auto option =
        std::find_if(facet->options.begin(), facet->options.end(),
                     [&](const EditTagFacet::Option& o) { return o.key == parts->key; });
    if (option == facet->options.end()) continue;
    EditTag tag{facet->key, option->key, option->label};
    if (!editsForTag(media, tag).empty()) out.push_back(std::move(tag));
  }
  return out;
}

// The tags depend on the facets as well as on the edits, which is why setTagFacets() clears
// lookups_ too.
std::vector<EditTag> EditsCatalogStore::cachedEditsForCuration(const std::string& curationID,
                                                               EditMedia media) {
  const std::string k = key(media, curationID);
  if (auto it = lookups_.curationTags.find(k); it != lookups_.curationTags.end()) return it->second;
  auto tags = computeEditsForCuration(curationID, media);
  lookups_.curationTags[k] = tags;
  return tags;
}

// The label plays no part in the match or the cache key. Only the facets "style" and "tone" can
// match; another one gives an empty list. The edits come in the name order of activeEdits().
std::vector<CatalogEdit> EditsCatalogStore::editsForTag(EditMedia media, const EditTag& tag) {
  const std::string k = key(media, tag.facet + ":" + tag.key);
  if (auto it = lookups_.tagEdits.find(k); it != lookups_.tagEdits.end()) return it->second;
  std::vector<CatalogEdit> out;
  if (tag.facet == "style" || tag.facet == "tone") {
    for (const auto& e : activeEdits(media)) {
      const auto& list = tag.facet == "style" ? e.style : e.tones;
      if (std::find(list.begin(), list.end(), tag.key) != list.end()) out.push_back(e);
    }
  }
  lookups_.tagEdits[k] = out;
  return out;
}

std::vector<EditTagFacet> EditsCatalogStore::tagFacets(EditMedia media) const {
  const auto it = tagFacets_.find(media);
  return it == tagFacets_.end() ? std::vector<EditTagFacet>{} : it->second;
}

std::vector<CatalogTabSection> EditsCatalogStore::tabSections(const std::string& curationID,
                                                              EditMedia media) {
  std::vector<CatalogTabSection> out;
  const auto* c = usableCuration(curationID, media);
  if (!c) return out;
  std::vector<CatalogCurationSection> sections;
  // Without sections, the curation's ids form one untitled section.
  if (c->sections && !c->sections->empty())
    sections = *c->sections;
  else
    sections.push_back({std::nullopt, c->editIds});
  for (size_t i = 0; i < sections.size(); ++i) {
    auto edits = editsWithIDs(sections[i].editIds, media);
    // An empty section is skipped but its index is used up: with section 0 empty the first id ends
    // in "-1", so the ids of the others do not shift.
    if (edits.empty()) continue;
    std::optional<std::string> title;
    if (sections[i].title) {
      const auto t = trimmedSpacesAndTabs(*sections[i].title);
      if (!t.empty()) title = t;
    }
    out.push_back({curationID + "-" + std::to_string(i), title, std::move(edits)});
  }
  return out;
}

// The order of ids is kept, and an id given twice yields its edit twice. Unknown, inactive and
// other-media edits are left out.
std::vector<CatalogEdit> EditsCatalogStore::editsWithIDs(const std::vector<std::string>& ids,
                                                         EditMedia media) const {
  std::vector<CatalogEdit> out;
  for (const auto& id : ids) {
    const auto it = edits_.find(id);
    if (it != edits_.end() && it->second.isActive && it->second.media == media)
      out.push_back(it->second);
  }
  return out;
}

}  // namespace mirvok
