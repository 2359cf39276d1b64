#pragma once

#include <functional>
#include <memory>

#include "catalog/CatalogRecords.h"
#include "platform/swiftui/AnyView.h"

namespace mirvok {

class EditsHost;
class EditsThumbnailCache;

// How large an edit cell is drawn: the tab's cells or the explore strips' medium ones.
enum class EditCellStyle { standard, medium };

// The tappable cell of one catalog edit: the host's preset for it with the thumbnail the cache
// publishes under its stable key. On screen it marks the key visible and asks for the thumbnail
// urgently; leaving, it unmarks it and demotes the request; after 0.4 s on screen it asks the
// comparison store to prepare the edit's before and after pictures.
struct ExploreEditCell {
  std::shared_ptr<EditsHost> host;
  std::shared_ptr<EditsThumbnailCache> thumbnails;
  CatalogEdit edit;
  EditCellStyle style = EditCellStyle::medium;
  std::function<void()> onTap;

  static constexpr double kComparisonDwell = 0.4;
  // The pictures the cache may keep before leaving cells trim it to what is on screen.
  static constexpr double kThumbnailBudgetBytes = 64.0 * 1024 * 1024;
  static size_t thumbnailBudget(const EditsThumbnailCache& cache);
  static cg::Size size(EditCellStyle style);

  sui::AnyView body(sui::Context& ctx) const;
};

}  // namespace mirvok
