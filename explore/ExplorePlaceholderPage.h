#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Model/LightweightPreset.h"
#include "catalog/CatalogRecords.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

// The pages explore pushes until the card and detail pages exist: a back button, the title
// and subtitle, and the edits by name. A card page's names open the edit; the detail page of
// one edit offers "USE EDIT"; filter results offer "FILTER" back to the sheet.
struct ExplorePlaceholderPage {
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<CatalogEdit> edits;
  std::function<void(const CatalogEdit&)> onSelect;
  std::function<void()> onFilter;
  // The detail page: the preset "USE EDIT" hands over, and whether it is being applied.
  std::optional<LightweightPreset> preset;
  std::function<void(const LightweightPreset&)> onUse;
  bool isApplying = false;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
