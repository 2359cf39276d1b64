#pragma once

#include <functional>
#include <memory>

#include "catalog/CatalogRecords.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsCatalogStore;
class EditsFilterModel;
class EditsHost;
class EditsThumbnailCache;

// The explore filter sheet (tones, styles, effects, the count of matching edits, RESET and the
// results button) or, with `showsResults`, the page of the matching edits.
struct VideoEditsFilteringView {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  std::shared_ptr<EditsFilterModel> filterModel;
  std::function<void(const CatalogEdit&)> onSelect;
  bool showsResults = false;
  std::function<void()> onShowResults;
  sui::AnyView header;
  std::function<void()> onEditFilter;
  std::function<void(double)> onContentHeight;
  std::shared_ptr<EditsCatalogStore> catalog;

  // More options than this hide behind "SHOW ALL".
  static constexpr size_t kCollapsedChips = 8;

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
