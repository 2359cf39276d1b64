#pragma once

#include <filesystem>
#include <memory>

#include "platform/foundation/Cache.h"
#include "platform/swiftui/AnyView.h"
#include "settings/StorageItem.h"

namespace sui {
class Context;
}
namespace ui {
class Image;
}

namespace mirvok {

using StorageThumbnailCache = fnd::Cache<std::string, std::shared_ptr<const ui::Image>>;
// The process's decoded thumbnails, at most 400, by path and modification time.
StorageThumbnailCache& storageThumbnailCache();

// The storage row's 56 × 70 portrait thumbnail, with a play badge on videos; it loads its
// picture off the main thread when it appears.
struct StorageThumbnail {
  static constexpr double kWidth = 56, kHeight = 70;
  static constexpr double kMaxPixelSize = 210;

  StorageItem item;

  sui::AnyView body(sui::Context& ctx) const;

  // Decodes (or takes from the cache) the picture of a source; none for none, or for a file
  // that is missing or no image (nothing is cached then).
  static std::shared_ptr<const ui::Image> loadThumbnail(const StorageItem::ThumbSource& source,
                                                        double maxPixelSize);
  static std::shared_ptr<const ui::Image> downsampledImage(const std::filesystem::path& file,
                                                           double maxPixelSize);
};

}  // namespace mirvok
