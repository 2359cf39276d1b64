/*
 * Fetches assets by identifier or by album, and describes the file behind an asset. Both fetches
 * refuse predicates first, then hand a list of identifiers to one shared lookup, which applies the
 * visibility rule and keeps the list's order.
 */
#include "platform/photos/Asset.h"

#include <unordered_map>

#include "platform/foundation/Error.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

// Throws instead of ignoring a predicate, which would return more assets than the caller asked
// for.
void checkOptions(const std::optional<FetchOptions>& options) {
  if (options && !options->predicateFormat.empty())
    throw fnd::Error("asset fetch: unsupported predicate \"" + options->predicateFormat + "\"");
}

FetchResult<Asset> fetchInOrder(const std::vector<std::string>& ids) {
  LibraryState& state = PhotoLibrary::shared()->state();
  std::vector<std::shared_ptr<const Asset>> out;
  for (const std::string& id : ids) {
    auto record = state.index().asset(id);
    // Unknown and invisible assets are dropped silently, so the result can be shorter than the
    // list; an identifier given twice yields two entries.
    if (record && state.isVisible(*record)) out.push_back(Asset::make(std::move(*record)));
  }
  return FetchResult<Asset>(std::move(out));
}

}  // namespace

// The base is initialised before the member, so the identifier is read before the record is moved
// from.
Asset::Asset(AssetRecord record) : Object(record.localIdentifier), record_(std::move(record)) {}

std::shared_ptr<const Asset> Asset::make(AssetRecord record) {
  // The constructor is private, which std::make_shared could not reach.
  return std::shared_ptr<const Asset>(new Asset(std::move(record)));
}

FetchResult<Asset> Asset::fetchAssets(const std::vector<std::string>& localIdentifiers,
                                      const std::optional<FetchOptions>& options) {
  checkOptions(options);
  return fetchInOrder(localIdentifiers);
}

FetchResult<Asset> Asset::fetchAssets(const AssetCollection& collection,
                                      const std::optional<FetchOptions>& options) {
  checkOptions(options);
  LibraryState& state = PhotoLibrary::shared()->state();
  std::vector<std::string> ids = state.index().members(collection.localIdentifier());
  // Inside a change block, members it has added so far follow those already in the index.
  if (Transaction* t = currentTransaction())
    for (const auto& [album, asset] : t->members)
      if (album == collection.localIdentifier()) ids.push_back(asset);
  return fetchInOrder(ids);
}

std::vector<AssetResource> AssetResource::assetResources(const Asset& asset) {
  const AssetRecord& r = asset.record();
  AssetResource resource;
  // Anything but a video is reported as a photo resource.
  resource.type =
      r.mediaType == MediaType::video ? AssetResourceType::video : AssetResourceType::photo;
  resource.assetLocalIdentifier = r.localIdentifier;
  resource.originalFilename = r.originalFilename;
  resource.uniformTypeIdentifier = r.uniformTypeIdentifier;
  return {resource};
}

}  // namespace ph
