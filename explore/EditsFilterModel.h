#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/CatalogEditParams.h"
#include "catalog/CatalogRecords.h"
#include "explore/EditCardSort.h"
#include "platform/combine/ObservableObject.h"
#include "platform/combine/Published.h"

namespace mirvok {

class EditsCatalogStore;

// Effects of a filter are the same effect when their ids are.
struct EffectByID {
  bool operator()(const EditEffect& a, const EditEffect& b) const { return a.id < b.id; }
};

// The explore filter: tone keys, style keys and effects. Empty: every edit matches.
struct EditsFilter {
  std::set<std::string> tones;
  std::set<std::string> styles;
  std::set<EditEffect, EffectByID> effects;

  bool isActive() const { return !tones.empty() || !styles.empty() || !effects.empty(); }
  // Within a group any selected value suffices; every non-empty group must be met. Strings
  // compare exactly.
  bool matches(const CatalogEdit& edit) const;
  bool operator==(const EditsFilter& o) const {
    return tones == o.tones && styles == o.styles && effectIDs() == o.effectIDs();
  }
  std::set<std::string> effectIDs() const;
};

// One chip of the filter sheet: an option key (an effect's id) with its label.
struct FilterChipOption {
  std::string key;
  std::string label;
  bool operator==(const FilterChipOption&) const = default;
};

// The filter and sort of the explore screen, owned by the EDITS tab so both outlive the
// screen. The option lists are computed from the catalog's active edits of one media.
class EditsFilterModel : public sui::ObservableObject {
 public:
  static std::shared_ptr<EditsFilterModel> make() { return std::make_shared<EditsFilterModel>(); }

  sui::Published<EditsFilter> filter{this, EditsFilter{}};
  sui::Published<EditCardSort> sort{this, EditCardSort::featured};

  // The active edits that match, in the store's order.
  std::vector<CatalogEdit> matchingEdits(EditsCatalogStore& catalog, EditMedia media) const;
  // Options of the facet (`facetKey` "style" reads the edits' styles, "tone" their tones) that
  // some active edit carries: featured ones in facet order, then the rest by count, ties in
  // facet order.
  std::vector<EditTagFacet::Option> tagOptions(EditsCatalogStore& catalog, EditMedia media,
                                               const std::string& facetKey) const;
  // Effects some active edit uses: the preferred order first, then the rest by count, ties
  // in list order.
  std::vector<EditEffect> effectOptions(EditsCatalogStore& catalog, EditMedia media) const;

  bool isSelected(const std::string& facetKey, const std::string& key) const;
  bool isEffectSelected(const std::string& effectID) const;
  void toggle(const std::string& facetKey, const std::string& key);
  // An effect no longer offered can still be turned off, never on.
  void toggleEffect(EditsCatalogStore& catalog, EditMedia media, const std::string& effectID);
  void reset() { filter.set(EditsFilter{}); }
};

// The chips a section shows: the offered options, then any selected value no longer offered
// (labelled from the facet when it knows it), so a choice can always be turned off.
std::vector<FilterChipOption> tagChips(const std::vector<EditTagFacet::Option>& offered,
                                       const std::set<std::string>& selected,
                                       const std::vector<EditTagFacet>& facets,
                                       const std::string& facetKey);
std::vector<FilterChipOption> effectChips(const std::vector<EditEffect>& offered,
                                          const std::set<EditEffect, EffectByID>& selected);

// "NO EDITS MATCH", "SHOW ALL 3 EDITS", "SHOW 1 EDIT".
std::string filterResultsLabel(size_t matching, bool filterIsEmpty);

}  // namespace mirvok
