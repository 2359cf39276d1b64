#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/photos/AssetRecord.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/Object.h"

namespace ph {

enum class AssetCollectionType { album = 1, smartAlbum = 2 };
enum class AssetCollectionSubtype { any = 0x7fffffff };

// PHAssetCollection: an album of the library.
class AssetCollection final : public Object {
 public:
  static std::shared_ptr<const AssetCollection> make(AlbumRecord record);

  const std::string& localizedTitle() const { return record_.title; }

  // Albums, oldest first. Inside a change block the albums that block has created so far are
  // found too. Smart albums: none. Needs read-write access.
  static FetchResult<AssetCollection> fetchAssetCollections(
      AssetCollectionType type, AssetCollectionSubtype subtype,
      const std::optional<FetchOptions>& options = std::nullopt);

 private:
  explicit AssetCollection(AlbumRecord record);
  AlbumRecord record_;
};

}  // namespace ph
