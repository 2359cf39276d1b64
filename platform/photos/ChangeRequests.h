#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/photos/Asset.h"
#include "platform/photos/Object.h"

namespace ph {

class AssetCollection;
struct PendingAsset;
struct PendingAlbumChange;

// PHAssetResourceCreationOptions. Moving the file applies only to files inside the app's
// container; others (an imported folder's among them) are copied.
struct AssetResourceCreationOptions {
  std::optional<std::string> originalFilename;
  std::optional<std::string> uniformTypeIdentifier;
  bool shouldMoveFile = false;
};

// PHAssetChangeRequest: made inside a performChanges block (elsewhere it throws fnd::Error).
class AssetChangeRequest {
 public:
  virtual ~AssetChangeRequest() = default;

  static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromImage(
      const std::filesystem::path& fileURL);
  static std::shared_ptr<AssetChangeRequest> creationRequestForAssetFromVideo(
      const std::filesystem::path& fileURL);

  // Unset: the picture's own original date, else the time of the change.
  void setCreationDate(std::optional<fnd::Date> date);
  std::shared_ptr<const ObjectPlaceholder> placeholderForCreatedAsset() const;

 protected:
  explicit AssetChangeRequest(std::shared_ptr<PendingAsset> pending);
  std::shared_ptr<PendingAsset> pending_;
};

// PHAssetCreationRequest: an asset built from resources.
class AssetCreationRequest final : public AssetChangeRequest {
 public:
  static std::shared_ptr<AssetCreationRequest> forAsset();
  void addResource(AssetResourceType type, const std::filesystem::path& fileURL,
                   const AssetResourceCreationOptions& options = {});
  void addResource(AssetResourceType type, fnd::Data data,
                   const AssetResourceCreationOptions& options = {});

 private:
  using AssetChangeRequest::AssetChangeRequest;
};

// PHAssetCollectionChangeRequest: a new album, or additions to one.
class AssetCollectionChangeRequest {
 public:
  static std::shared_ptr<AssetCollectionChangeRequest> creationRequestForAssetCollection(
      const std::string& title);
  // Changes to an existing album (or one this block created); nullptr for an unknown one.
  static std::shared_ptr<AssetCollectionChangeRequest> changeRequest(
      const AssetCollection& collection);

  // Assets or placeholders of assets.
  void addAssets(const std::vector<std::shared_ptr<const Object>>& assets);

 private:
  explicit AssetCollectionChangeRequest(std::string albumIdentifier)
      : albumIdentifier_(std::move(albumIdentifier)) {}
  std::string albumIdentifier_;
};

}  // namespace ph
