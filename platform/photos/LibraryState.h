#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ChangeRequests.h"
#include "platform/photos/Index.h"
#include "platform/photos/PhotoLibrary.h"

namespace ph {

struct PendingResource {
  AssetResourceType type = AssetResourceType::photo;
  std::optional<std::filesystem::path> file;
  std::optional<fnd::Data> data;
  AssetResourceCreationOptions options;
};

struct PendingAsset {
  std::string localIdentifier;
  std::vector<PendingResource> resources;
  std::optional<fnd::Date> creationDate;
};

// What one change block asked for, applied when the block returns.
struct Transaction {
  std::vector<std::shared_ptr<PendingAsset>> assets;
  std::vector<AlbumRecord> albums;
  std::vector<std::pair<std::string, std::string>> members;  // album, asset
};

// The change block running on this thread, or null outside one.
Transaction* currentTransaction();
void setCurrentTransaction(Transaction* transaction);
Transaction& requireTransaction(const char* operation);

std::string makeAssetIdentifier();
std::string makeAlbumIdentifier();

// A simulated download of a cloud-only original, timed on fnd::Clock.
class Download {
 public:
  void cancel();

 private:
  friend class LibraryState;
  std::mutex mutex;
  bool finished = false;
  std::function<void(double)> progress;
  std::function<void(ErrorRef)> done;
  std::shared_ptr<fnd::DispatchQueue> queue;
  bool finish(ErrorRef error);
};

// The library's folders, index, queues and test hooks behind PhotoLibrary.
class LibraryState {
 public:
  LibraryState();

  const std::filesystem::path& folder() const { return folder_; }
  const std::optional<std::filesystem::path>& importFolder() const { return importFolder_; }
  Index& index() { return *index_; }
  const std::shared_ptr<fnd::DispatchQueue>& queue() const { return queue_; }
  // Serial queue on which request results and progress are delivered.
  const std::shared_ptr<fnd::DispatchQueue>& requestQueue() const { return requestQueue_; }

  // The file of an asset; nothing when its stored path is not a safe relative path.
  std::optional<std::filesystem::path> fileOf(const AssetRecord& record) const;
  // Every asset, whatever the authorisation (the picker's view).
  std::vector<AssetRecord> allAssets() const { return index_->allAssets(); }
  // The assets an app with the current read-write access may see.
  std::vector<AssetRecord> visibleAssets() const;
  bool isVisible(const AssetRecord& record) const;

  void scan();
  ErrorRef commit(Transaction& transaction);

  void injectFailure(PhotoLibrary::Failure failure) { injected_ = int(failure); }

  // Makes an asset's original ready: at once when it is on disk, after a download when it is
  // only in the cloud and `network` allows one. `ready` gets the record, or the error, once on
  // the request queue. Returns the download, to cancel, or null when there is none.
  std::shared_ptr<Download> requestOriginal(
      const AssetRecord& record, bool network, std::function<void(double)> progress,
      std::function<void(const AssetRecord&, ErrorRef)> ready);

  // Starts the download of a cloud-only asset: `progress` gets fractions up to 1 and `done`
  // its outcome, once, both on the request queue.
  std::shared_ptr<Download> startDownload(const AssetRecord& record,
                                          std::function<void(double)> progress,
                                          std::function<void(ErrorRef)> done);

 private:
  std::optional<PhotoLibrary::Failure> takeInjectedFailure();
  void copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to,
                          bool failWithFullDisk);
  bool isInsideContainer(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  std::optional<std::filesystem::path> importFolder_;
  std::shared_ptr<Index> index_;
  std::shared_ptr<fnd::DispatchQueue> queue_, requestQueue_;
  std::atomic<int> injected_{-1};
};

}  // namespace ph
