/*
 * Offers a picked asset's file under its own type and delivers it as a temporary copy. A load
 * checks the requested type, has the library state fetch the original, then copies the file and
 * calls the handler. A single Progress object follows the load and carries cancellation back to
 * the download.
 */
#include "platform/photos/ItemProvider.h"

#include <mutex>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/UTType.h"
#include "platform/photos/LibraryState.h"

namespace fs = std::filesystem;

namespace ph {
namespace {

// Downloading fills at most 99 units and the finished copy sets the last: a fraction of 0.5 gives
// 50, while 1.0 gives 99.
constexpr int64_t kUnits = 100;

// Hands a temporary copy of the asset's file to the handler and removes it afterwards.
void deliverCopy(LibraryState& state, const AssetRecord& record, fnd::Progress& progress,
                 const ItemProvider::FileHandler& handler) {
  auto source = state.fileOf(record);
  if (!source || !fnd::FileManager::fileExists(*source))
    return handler(std::nullopt,
                   photosError(PhotosErrorCode::missingResource, "the picked item's file is gone"));
  // A fresh folder for each load lets the copy keep its original name without clashing with
  // another load of the same name.
  const fs::path folder = fnd::Container::tmp() / ("ItemProvider-" + fnd::UUID().uuidString());
  fs::path copy;
  try {
    fnd::FileManager::createDirectory(folder);
    // When safeJoin refuses the original filename, the last component of the library's relative
    // path names the copy instead.
    try {
      copy = fnd::safeJoin(folder, record.originalFilename);
    } catch (const fnd::UnsafePathError&) {
      copy = folder / fs::path(record.relativePath).filename();
    }
    fnd::FileManager::copyItem(*source, copy);
  } catch (const fnd::Error& e) {
    // The error_code overload does not throw, so a failed cleanup cannot hide the copy error.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return handler(std::nullopt, std::make_shared<fnd::Error>(e));
  }
  // Set before the handler runs, so the handler already sees finished progress.
  progress.setCompletedUnitCount(kUnits);
  handler(copy, nullptr);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

std::shared_ptr<ItemProvider> ItemProvider::make(AssetRecord record) {
  return std::shared_ptr<ItemProvider>(new ItemProvider(std::move(record)));
}

std::vector<std::string> ItemProvider::registeredTypeIdentifiers() const {
  return {record_.uniformTypeIdentifier};
}

// An identifier that UTType cannot resolve, on either side, gives false.
bool ItemProvider::hasItemConformingToTypeIdentifier(const std::string& typeIdentifier) const {
  auto own = cg::UTType::withIdentifier(record_.uniformTypeIdentifier);
  auto wanted = cg::UTType::withIdentifier(typeIdentifier);
  return own && wanted && own->conforms(*wanted);
}

// Uses the asset's current index row, since it may have changed after the pick, and falls back to
// the stored record if the row is gone. The callbacks refer to the library state, which must
// outlive the load.
std::shared_ptr<fnd::Progress> ItemProvider::loadFileRepresentation(
    const std::string& typeIdentifier, FileHandler completionHandler) {
  auto progress = fnd::Progress::make(kUnits);
  LibraryState& state = PhotoLibrary::shared()->state();
  if (!hasItemConformingToTypeIdentifier(typeIdentifier)) {
    // Even this immediate refusal is queued, so the handler gets its error on the library's queue
    // and not from inside the call.
    state.requestQueue()->async([handler = std::move(completionHandler), typeIdentifier] {
      handler(std::nullopt, std::make_shared<fnd::Error>(
                                kItemProviderErrorDomain, -1000,
                                "the item cannot be loaded as \"" + typeIdentifier + "\""));
    });
    return progress;
  }
  // One end per load, whichever of delivery and cancel comes first.
  auto once = std::make_shared<std::once_flag>();
  // Copies of this lambda share one flag through the pointer, so they still count as a single
  // delivery.
  auto handler = [once, completionHandler](const std::optional<fs::path>& file, ErrorRef error) {
    std::call_once(*once, [&] { completionHandler(file, std::move(error)); });
  };
  // The download starts here, so its time runs from the request; the load goes on whether or
  // not the caller keeps the progress.
  const AssetRecord current = state.index().asset(record_.localIdentifier).value_or(record_);
  auto download = state.requestOriginal(
      current, true,
      [progress](double f) {
        // The last unit waits for the file itself.
        progress->setCompletedUnitCount(std::min(kUnits - 1, int64_t(f * kUnits)));
      },
      [&state, progress, handler](const AssetRecord& ready, ErrorRef error) {
        // Catches a cancel that came too late to stop the download. Once copying has begun,
        // cancellation is no longer checked.
        if (!error && progress->isCancelled())
          error = photosError(PhotosErrorCode::userCancelled, "the load was cancelled");
        if (error) return handler(std::nullopt, error);
        deliverCopy(state, ready, *progress, handler);
      });
  if (download) progress->setCancellationHandler([download] { download->cancel(); });
  return progress;
}

}  // namespace ph
