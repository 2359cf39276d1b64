#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogImageStore.h"
#include "catalog/CatalogRecords.h"
#include "explore/EditCardSort.h"
#include "platform/swiftui/AnyView.h"
#include "platform/swiftui/Binding.h"

namespace mirvok {

class EditsHost;
class EditsThumbnailCache;

// A page of catalog edits as a two-column grid of cards under a title header, or under a
// cover with the title, counts and creators. A card's picture hands its edit to `onSelect`;
// its SAVE button opens the save sheet. The sort lives in `savedSort` when given, else per
// route in the explore session.
struct EditCardPage {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  std::string title;
  std::optional<std::string> subtitle;
  std::vector<CatalogEdit> edits;
  std::optional<CatalogImageStore::Request> resultCover;
  bool showsSort = false;
  bool isAlphabetical = false;
  std::function<void(const CatalogEdit&)> onSelect;
  std::function<void()> onFilter;
  std::optional<sui::Binding<EditCardSort>> savedSort;
  // The shared store unless given.
  std::shared_ptr<CatalogImageStore> covers;

  static constexpr cg::Size kCardThumbnailSize{175, 222};

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
