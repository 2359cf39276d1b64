/*
 * Turns calls made inside a performChanges block into records on the current Transaction; the code
 * here only reads the library's index and writes no files. A new asset or album gets its
 * identifier at once, so it can be referred to later in the same block. A request and the
 * transaction share one PendingAsset, so a date or resource added after creation still reaches the
 * transaction. Albums are tied to assets by pairs of identifiers.
 */
#include "platform/photos/ChangeRequests.h"

#include "platform/foundation/Error.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

// requireTransaction comes first, so outside a block it throws before an identifier is made or
// anything is recorded.
std::shared_ptr<PendingAsset> newPendingAsset(const char* operation) {
  Transaction& t = requireTransaction(operation);
  auto pending = std::make_shared<PendingAsset>();
  pending->localIdentifier = makeAssetIdentifier();
  t.assets.push_back(pending);
  return pending;
}

}  // namespace

AssetChangeRequest::AssetChangeRequest(std::shared_ptr<PendingAsset> pending)
    : pending_(std::move(pending)) {}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromImage(
    const std::filesystem::path& fileURL) {
  auto pending = newPendingAsset("creationRequestForAssetFromImage");
  pending->resources.push_back({AssetResourceType::photo, fileURL, std::nullopt, {}});
  // The constructor is protected, so make_shared could not call it.
  return std::shared_ptr<AssetChangeRequest>(new AssetChangeRequest(pending));
}

std::shared_ptr<AssetChangeRequest> AssetChangeRequest::creationRequestForAssetFromVideo(
    const std::filesystem::path& fileURL) {
  auto pending = newPendingAsset("creationRequestForAssetFromVideo");
  pending->resources.push_back({AssetResourceType::video, fileURL, std::nullopt, {}});
  return std::shared_ptr<AssetChangeRequest>(new AssetChangeRequest(pending));
}

void AssetChangeRequest::setCreationDate(std::optional<fnd::Date> date) {
  pending_->creationDate = date;
}

std::shared_ptr<const ObjectPlaceholder> AssetChangeRequest::placeholderForCreatedAsset() const {
  return ObjectPlaceholder::make(pending_->localIdentifier);
}

std::shared_ptr<AssetCreationRequest> AssetCreationRequest::forAsset() {
  return std::shared_ptr<AssetCreationRequest>(
      new AssetCreationRequest(newPendingAsset("AssetCreationRequest::forAsset")));
}

void AssetCreationRequest::addResource(AssetResourceType type, const std::filesystem::path& fileURL,
                                       const AssetResourceCreationOptions& options) {
  pending_->resources.push_back({type, fileURL, std::nullopt, options});
}

void AssetCreationRequest::addResource(AssetResourceType type, fnd::Data data,
                                       const AssetResourceCreationOptions& options) {
  // options is const and belongs to the caller, so the flag is cleared on a copy: bytes have no
  // source file to move.
  AssetResourceCreationOptions kept = options;
  kept.shouldMoveFile = false;
  pending_->resources.push_back({type, std::nullopt, std::move(data), kept});
}

std::shared_ptr<AssetCollectionChangeRequest>
AssetCollectionChangeRequest::creationRequestForAssetCollection(const std::string& title) {
  Transaction& t = requireTransaction("creationRequestForAssetCollection");
  AlbumRecord album{makeAlbumIdentifier(), title};
  // The transaction keeps the record with the title; the request keeps just the identifier.
  t.albums.push_back(album);
  return std::shared_ptr<AssetCollectionChangeRequest>(
      new AssetCollectionChangeRequest(album.localIdentifier));
}

std::shared_ptr<AssetCollectionChangeRequest> AssetCollectionChangeRequest::changeRequest(
    const AssetCollection& collection) {
  Transaction& t = requireTransaction("AssetCollectionChangeRequest::changeRequest");
  const std::string& id = collection.localIdentifier();
  bool found = false;
  // The transaction is searched as well as the index, so an album created earlier in this block is
  // found too. The match is by identifier, not by title.
  for (const AlbumRecord& a : t.albums) found = found || a.localIdentifier == id;
  for (const AlbumRecord& a : PhotoLibrary::shared()->state().index().albums())
    found = found || a.localIdentifier == id;
  if (!found) return nullptr;
  return std::shared_ptr<AssetCollectionChangeRequest>(new AssetCollectionChangeRequest(id));
}

void AssetCollectionChangeRequest::addAssets(
    const std::vector<std::shared_ptr<const Object>>& assets) {
  Transaction& t = requireTransaction("AssetCollectionChangeRequest::addAssets");
  // Null entries are skipped, such as firstObject() of an empty fetch. Whether an asset exists is
  // not checked here, which lets placeholders of pending assets be added.
  for (const auto& asset : assets)
    if (asset) t.members.emplace_back(albumIdentifier_, asset->localIdentifier());
}

}  // namespace ph
