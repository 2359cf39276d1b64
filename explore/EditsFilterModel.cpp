/*
 * Decides which catalogue edits pass the explore filter, which options the filter sheet offers,
 * and how its chips and button read. Options are counted afresh from the active edits of one
 * medium on each call, so nothing here has to be kept in step with the catalogue. Toggles copy the
 * published filter, change the copy and publish it whole. The chip builders then join the offered
 * options with selected values that have dropped out of the offer.
 */
#include "explore/EditsFilterModel.h"

#include <algorithm>

#include "catalog/EditsCatalogStore.h"

namespace mirvok {
namespace {

bool anyIn(const std::vector<std::string>& values, const std::set<std::string>& wanted) {
  return std::any_of(values.begin(), values.end(),
                     [&](const std::string& v) { return wanted.count(v) > 0; });
}

// Returns a reference, so the empty list for an unknown facet is static and outlives the call.
const std::vector<std::string>& fieldOf(const CatalogEdit& edit, const std::string& facetKey) {
  static const std::vector<std::string> none;
  if (facetKey == "style") return edit.style;
  if (facetKey == "tone") return edit.tones;
  return none;
}

}  // namespace

std::set<std::string> EditsFilter::effectIDs() const {
  std::set<std::string> out;
  for (const auto& e : effects) out.insert(e.id);
  return out;
}

// With tones {warm} and styles {film, mono}, a warm film edit passes, while a warm edit styled
// only "print" fails at the second test. An empty group is skipped.
bool EditsFilter::matches(const CatalogEdit& edit) const {
  if (!tones.empty() && !anyIn(edit.tones, tones)) return false;
  if (!styles.empty() && !anyIn(edit.style, styles)) return false;
  if (!effects.empty()) {
    // The lookup in `effects` compares ids alone, so labels play no part in the match.
    const auto used = toolIDs(edit);
    const bool any = std::any_of(used.begin(), used.end(), [&](const EditEffect& e) {
      return effects.count(e) > 0;
    });
    if (!any) return false;
  }
  return true;
}

std::vector<CatalogEdit> EditsFilterModel::matchingEdits(EditsCatalogStore& catalog,
                                                         EditMedia media) const {
  // Read once before the loop, so every edit is tested against the same filter.
  const EditsFilter f = filter();
  std::vector<CatalogEdit> out;
  // Matches are moved out of the container, which therefore has to be the caller's own copy and
  // not the store's list.
  for (auto& e : catalog.activeEdits(media))
    if (f.matches(e)) out.push_back(std::move(e));
  return out;
}

std::vector<EditTagFacet::Option> EditsFilterModel::tagOptions(EditsCatalogStore& catalog,
                                                               EditMedia media,
                                                               const std::string& facetKey) const {
  std::map<std::string, size_t> counts;
  for (const auto& e : catalog.activeEdits(media)) {
    const auto& values = fieldOf(e, facetKey);
    // The set makes an edit that lists a value twice count once, so the numbers are edits and not
    // mentions.
    for (const auto& v : std::set<std::string>(values.begin(), values.end())) ++counts[v];
  }
  // Kept in a local because `facet` points into it until the function ends.
  const auto facets = catalog.tagFacets(media);
  const auto facet = std::find_if(facets.begin(), facets.end(),
                                  [&](const EditTagFacet& f) { return f.key == facetKey; });
  if (facet == facets.end()) return {};
  std::vector<EditTagFacet::Option> featured, rest;
  for (const auto& o : facet->options) {
    // Looking up an unseen key adds it with 0, which is harmless here: the option is skipped
    // either way.
    if (counts[o.key] == 0) continue;
    (o.featured.value_or(false) ? featured : rest).push_back(o);
  }
  // With counts A 2, B 5, C 2 the result is B, A, C: the stable sort leaves ties in facet order.
  std::stable_sort(rest.begin(), rest.end(), [&](const auto& a, const auto& b) {
    return counts[a.key] > counts[b.key];
  });
  featured.insert(featured.end(), rest.begin(), rest.end());
  return featured;
}

std::vector<EditEffect> EditsFilterModel::effectOptions(EditsCatalogStore& catalog,
                                                        EditMedia media) const {
  std::map<std::string, size_t> counts;
  for (const auto& e : catalog.activeEdits(media))
    for (const auto& effect : toolIDs(e)) ++counts[effect.id];
  std::vector<EditEffect> kept;
  // Starts from the list for this medium, so an effect that edits use but the list lacks is not
  // offered.
  for (const auto& effect : EditEffect::list(media))
    if (counts[effect.id] > 0) kept.push_back(effect);
  std::vector<EditEffect> out;
  const auto& preferred = EditEffect::all(media == EditMedia::video);
  // The outer loop runs over the preferred ids, which is what puts the matches in that order.
  // Preferred effects that no edit uses are missing from `kept` and leave no gap.
  for (const auto& id : preferred)
    for (const auto& effect : kept)
      if (effect.id == id) out.push_back(effect);
  std::vector<EditEffect> rest;
  for (const auto& effect : kept)
    if (std::find(preferred.begin(), preferred.end(), effect.id) == preferred.end())
      rest.push_back(effect);
  std::stable_sort(rest.begin(), rest.end(), [&](const EditEffect& a, const EditEffect& b) {
    return counts[a.id] > counts[b.id];
  });
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

bool EditsFilterModel::isSelected(const std::string& facetKey, const std::string& key) const {
  const EditsFilter f = filter();
  if (facetKey == "style") return f.styles.count(key) > 0;
  if (facetKey == "tone") return f.tones.count(key) > 0;
  return false;
}

bool EditsFilterModel::isEffectSelected(const std::string& effectID) const {
  return filter().effectIDs().count(effectID) > 0;
}

// An unknown facet returns before anything is published, so observers are not woken for nothing.
void EditsFilterModel::toggle(const std::string& facetKey, const std::string& key) {
  EditsFilter f = filter();
  auto* set = facetKey == "style" ? &f.styles : facetKey == "tone" ? &f.tones : nullptr;
  if (!set) return;
  // erase() returns how many keys it removed; 0 means the key was not selected, so it is added.
  if (!set->erase(key)) set->insert(key);
  filter.set(std::move(f));
}

void EditsFilterModel::toggleEffect(EditsCatalogStore& catalog, EditMedia media,
                                    const std::string& effectID) {
  EditsFilter f = filter();
  // The id is enough to find the effect, since the set orders its entries by id.
  EditEffect probe;
  probe.id = effectID;
  // Removal comes before the offer is computed, so it works even when no active edit uses the
  // effect any more.
  if (f.effects.erase(probe)) {
    filter.set(std::move(f));
    return;
  }
  const auto offered = effectOptions(catalog, media);
  const auto it = std::find_if(offered.begin(), offered.end(),
                               [&](const EditEffect& e) { return e.id == effectID; });
  if (it == offered.end()) return;
  // Stores the offered effect and not the bare probe, so its label is still there for effectChips
  // once the offer has dropped it.
  f.effects.insert(*it);
  filter.set(std::move(f));
}

std::vector<FilterChipOption> tagChips(const std::vector<EditTagFacet::Option>& offered,
                                       const std::set<std::string>& selected,
                                       const std::vector<EditTagFacet>& facets,
                                       const std::string& facetKey) {
  std::vector<FilterChipOption> out;
  std::set<std::string> shown;
  for (const auto& o : offered) {
    out.push_back({o.key, o.label});
    shown.insert(o.key);
  }
  const auto facet = std::find_if(facets.begin(), facets.end(),
                                  [&](const EditTagFacet& f) { return f.key == facetKey; });
  // Leftover choices follow the offered ones in key order, the order of the set.
  for (const auto& key : selected) {
    if (shown.count(key)) continue;
    // The key stands in as label when neither the facet nor an option for it is found.
    std::string label = key;
    if (facet != facets.end())
      for (const auto& o : facet->options)
        if (o.key == key) label = o.label;
    out.push_back({key, label});
  }
  return out;
}

std::vector<FilterChipOption> effectChips(const std::vector<EditEffect>& offered,
                                          const std::set<EditEffect, EffectByID>& selected) {
  std::vector<FilterChipOption> out;
  for (const auto& e : offered) out.push_back({e.id, e.label});
  // An effect with an empty label shows its id, so the chip is not blank.
  for (const auto& e : selected)
    if (std::none_of(offered.begin(), offered.end(),
                     [&](const EditEffect& o) { return o.id == e.id; }))
      out.push_back({e.id, e.label.empty() ? e.id : e.label});
  return out;
}

std::string filterResultsLabel(size_t matching, bool filterIsEmpty) {
  // Zero is handled first, so it gives the same text whether or not a filter is set.
  if (matching == 0) return "NO EDITS MATCH";
  const std::string count = std::to_string(matching) + (matching == 1 ? " EDIT" : " EDITS");
  return (filterIsEmpty ? "SHOW ALL " : "SHOW ") + count;
}

}  // namespace mirvok
