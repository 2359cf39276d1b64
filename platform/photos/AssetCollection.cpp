/*
 * Fetches albums from the library index, optionally by exact title. Albums pending in the current
 * change block are appended to the indexed ones before filtering, so code inside the block can
 * find what it has just created.
 */
#include "platform/photos/AssetCollection.h"

#include "platform/foundation/Error.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

// The one predicate albums are fetched by.
std::optional<std::string> titlePredicate(const std::optional<FetchOptions>& options) {
  if (!options || options->predicateFormat.empty()) return std::nullopt;
  // The format must match character for character and carry exactly one argument; other predicates
  // throw.
  if (options->predicateFormat != "title = %@" || options->predicateArguments.size() != 1)
    throw fnd::Error("album fetch: unsupported predicate \"" + options->predicateFormat + "\"");
  return options->predicateArguments.front();
}

bool readWriteGranted() {
  const auto s = PhotoLibrary::authorizationStatus(AccessLevel::readWrite);
  return s == AuthorizationStatus::authorized || s == AuthorizationStatus::limited;
}

}  // namespace

AssetCollection::AssetCollection(AlbumRecord record)
    : Object(record.localIdentifier), record_(std::move(record)) {}

std::shared_ptr<const AssetCollection> AssetCollection::make(AlbumRecord record) {
  return std::shared_ptr<const AssetCollection>(new AssetCollection(std::move(record)));
}

FetchResult<AssetCollection> AssetCollection::fetchAssetCollections(
    AssetCollectionType type, AssetCollectionSubtype, const std::optional<FetchOptions>& options) {
  // Parsed before the access check, so an unsupported predicate throws even where the result would
  // be empty.
  const auto title = titlePredicate(options);
  if (type != AssetCollectionType::album || !readWriteGranted()) return {};
  std::vector<AlbumRecord> albums = PhotoLibrary::shared()->state().index().albums();
  // Pending albums go last, which keeps the oldest-first order.
  if (Transaction* t = currentTransaction())
    albums.insert(albums.end(), t->albums.begin(), t->albums.end());
  std::vector<std::shared_ptr<const AssetCollection>> out;
  // The vector is a local copy, so moving records out of it leaves the index untouched.
  for (AlbumRecord& a : albums)
    if (!title || a.title == *title) out.push_back(make(std::move(a)));
  return FetchResult<AssetCollection>(std::move(out));
}

}  // namespace ph
