/*
 * Streams an asset's file to a callback in chunks, after obtaining the original through a Download
 * where needed. A request is registered under an id, its callbacks run as the download and the
 * reading proceed, and one closure ends it by removing the entry and reporting the outcome.
 * Cancelling sets a flag the reading loop polls and also cancels the download.
 */
#include "platform/photos/AssetResourceManager.h"

#include <fstream>

#include "platform/photos/LibraryState.h"

namespace ph {

// Shared by the manager's table and the reading closure, so it outlives its table entry while
// either still uses it. The mutex guards both fields below.
struct AssetResourceManager::Request {
  std::mutex mutex;
  bool cancelled = false;
  std::shared_ptr<Download> download;
};

std::shared_ptr<AssetResourceManager> AssetResourceManager::defaultManager() {
  static auto manager = std::make_shared<AssetResourceManager>();
  return manager;
}

RequestID AssetResourceManager::requestData(const AssetResource& resource,
                                            const AssetResourceRequestOptions& options,
                                            std::function<void(const fnd::Data&)> dataReceived,
                                            std::function<void(ErrorRef)> completion) {
  auto request = std::make_shared<Request>();
  RequestID id;
  {
    // Registered before any work starts, so an early end finds the entry to remove.
    std::lock_guard lock(mutex_);
    id = next_++;
    requests_[id] = request;
  }
  LibraryState& state = PhotoLibrary::shared()->state();
  auto self = std::weak_ptr<AssetResourceManager>(defaultManager());
  auto end = [self, id, completion](ErrorRef error) {
    // The entry goes before the completion runs. A cancel made from inside the completion then
    // finds nothing and returns without locking the request's mutex, which the cancelled branch of
    // the reader still holds.
    if (auto manager = self.lock()) manager->finish(id);
    if (completion) completion(std::move(error));
  };
  // Reads the local file in chunks, checking for a cancel between them.
  auto read = [&state, request, dataReceived, end](const AssetRecord& record) {
    auto file = state.fileOf(record);
    std::ifstream in;
    if (file) in.open(*file, std::ios::binary);
    if (!in)
      return end(photosError(PhotosErrorCode::missingResource, "the resource's file is gone"));
    fnd::Data chunk(1 << 18);
    while (in) {
      {
        std::lock_guard lock(request->mutex);
        if (request->cancelled)
          return end(photosError(PhotosErrorCode::userCancelled, "the request was cancelled"));
      }
      // The last read comes up short and ends the loop after its bytes are delivered: 600000 bytes
      // arrive as 262144, 262144 and 75712.
      in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(chunk.size()));
      const auto n = size_t(in.gcount());
      // A file that is an exact multiple of the chunk size needs one more read, which returns
      // nothing.
      if (n == 0) break;
      if (dataReceived) dataReceived(fnd::Data(chunk.begin(), chunk.begin() + std::ptrdiff_t(n)));
    }
    end(nullptr);
  };
  // The download starts here, so its time runs from the request.
  const std::string assetID = resource.assetLocalIdentifier;
  auto record = state.index().asset(assetID);
  if (!record || !state.isVisible(*record)) {
    auto error = photosError(PhotosErrorCode::identifierNotFound, "no asset " + assetID);
    // Reported through the queue instead of directly, so the failure takes the same callback route
    // as other outcomes.
    state.requestQueue()->async([end, error] { end(error); });
    return id;
  }
  auto download =
      state.requestOriginal(*record, options.networkAccessAllowed, options.progressHandler,
                            [read, end](const AssetRecord& ready, ErrorRef error) {
                              if (error)
                                end(std::move(error));
                              else
                                read(ready);
                            });
  // A cancel on another thread may read this field at the same time. If it came first, it found no
  // download, but its flag still stops the reader.
  std::lock_guard lock(request->mutex);
  request->download = std::move(download);
  return id;
}

void AssetResourceManager::cancelDataRequest(RequestID id) {
  std::shared_ptr<Request> request;
  {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(id);
    // An unknown or already finished id is ignored.
    if (it == requests_.end()) return;
    request = it->second;
  }
  std::shared_ptr<Download> download;
  {
    std::lock_guard lock(request->mutex);
    request->cancelled = true;
    download = request->download;
  }
  // Called with neither mutex held, so callbacks it sets off can take them.
  if (download) download->cancel();
}

void AssetResourceManager::finish(RequestID id) {
  std::lock_guard lock(mutex_);
  requests_.erase(id);
}

}  // namespace ph
