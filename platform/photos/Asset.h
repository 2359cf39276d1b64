#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/photos/AssetRecord.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/Object.h"

namespace ph {

class AssetCollection;

// PHAsset: an immutable snapshot of one photo or video of the library. Fetches need read-write
// access (authorised: every asset; limited: the assets the app made) and see nothing otherwise.
class Asset final : public Object {
 public:
  static std::shared_ptr<const Asset> make(AssetRecord record);

  MediaType mediaType() const { return record_.mediaType; }
  std::optional<fnd::Date> creationDate() const { return record_.creationDate; }
  std::optional<Location> location() const { return record_.location; }
  // Seconds; 0 for photos.
  double duration() const { return record_.duration; }
  int64_t pixelWidth() const { return record_.pixelWidth; }
  int64_t pixelHeight() const { return record_.pixelHeight; }
  const AssetRecord& record() const { return record_; }

  // The assets with these identifiers, in the order given; unknown ones are left out.
  static FetchResult<Asset> fetchAssets(const std::vector<std::string>& localIdentifiers,
                                        const std::optional<FetchOptions>& options = std::nullopt);
  // The members of an album, in the order they were added.
  static FetchResult<Asset> fetchAssets(const AssetCollection& collection,
                                        const std::optional<FetchOptions>& options = std::nullopt);

 private:
  explicit Asset(AssetRecord record);
  AssetRecord record_;
};

enum class AssetResourceType { photo = 1, video = 2, audio = 3 };

// PHAssetResource: the file behind an asset.
struct AssetResource {
  AssetResourceType type = AssetResourceType::photo;
  std::string assetLocalIdentifier;
  std::string originalFilename;
  std::string uniformTypeIdentifier;

  static std::vector<AssetResource> assetResources(const Asset& asset);
};

}  // namespace ph
