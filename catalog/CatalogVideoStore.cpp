/*
 * Keeps remote catalog clips as local files and shares one download among callers asking for the
 * same address. A fetch answers from disk if it can, else joins the waiters for that address, and
 * only the first waiter starts a download. The download's handler moves the file into place and
 * then hops to the main queue, where finish answers the waiters. The waiter map has no lock, so it
 * must be touched on the main queue only.
 */
#include "catalog/CatalogVideoStore.h"

#include <cassert>

#include "catalog/CatalogURLPolicy.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/SHA256.h"
#include "platform/services/URLSession.h"

namespace mirvok {

const std::shared_ptr<CatalogVideoStore>& CatalogVideoStore::shared() {
  static const auto store = make(fnd::Container::caches() / "CatalogVideos");
  return store;
}

// Stores must be owned by a shared_ptr, as here, because downloads reach back through
// weak_from_this.
std::shared_ptr<CatalogVideoStore> CatalogVideoStore::make(std::filesystem::path directory) {
  try {
    fnd::FileManager::createDirectory(directory);
  } catch (const fnd::Error&) {
    // Moves into it fail later and report no file.
  }
  return std::make_shared<CatalogVideoStore>(std::move(directory));
}

CatalogVideoStore::CatalogVideoStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

// Hashing the full address gives a fixed-length name without slashes or query characters.
// Addresses differing only in their query get separate files, and the name ends in .mp4 whatever
// the remote extension.
fnd::URL CatalogVideoStore::localURL(const fnd::URL& remote) const {
  return fnd::URL::fileURL(directory_ /
                           (fnd::hexString(fnd::sha256(remote.absoluteString())) + ".mp4"));
}

std::optional<fnd::URL> CatalogVideoStore::cachedURL(const fnd::URL& remote) const {
  const auto local = localURL(remote);
  if (fnd::FileManager::fileExists(local.path())) return local;
  return std::nullopt;
}

// With a cached file the completion runs before fetch returns; otherwise it runs later on the main
// queue, with nothing on failure. Callers must cope with both timings.
void CatalogVideoStore::fetch(const fnd::URL& remote, Completion completion) {
  if (!fnd::DispatchQueue::main()->isCurrent()) {
    fnd::print("CatalogVideoStore: fetch called off the main queue");
    std::abort();
  }
  // Disk is checked before the waiters, so a call made after the file is moved but before finish
  // runs is answered at once, ahead of earlier waiters.
  if (const auto cached = cachedURL(remote)) {
    if (completion) completion(cached);
    return;
  }
  const std::string key = remote.absoluteString();
  if (auto it = waiters_.find(key); it != waiters_.end()) {
    it->second.push_back(std::move(completion));
    return;
  }
  // The entry is made before the download starts, since its presence marks the address as in
  // progress. A prefetch stores an empty completion for the same reason.
  waiters_[key].push_back(std::move(completion));
  startDownload(remote);
}

void CatalogVideoStore::prefetch(const fnd::URL& remote) { fetch(remote, nullptr); }

void CatalogVideoStore::startDownload(const fnd::URL& remote) {
  const std::string key = remote.absoluteString();
  std::weak_ptr<CatalogVideoStore> weak = weak_from_this();
  if (!isFetchableCatalogURL(remote)) {
    // Finishing asynchronously keeps a refused address from calling back inside fetch, as a failed
    // download would not either.
    fnd::DispatchQueue::main()->async([weak, key] {
      if (auto self = weak.lock()) self->finish(key, std::nullopt);
    });
    return;
  }
  auto configuration = svc::URLSessionConfiguration::ephemeral();
  // Clips are not downloaded over a constrained network; the handler leaves that refusal out of
  // its failure message.
  configuration.allowsConstrainedNetworkAccess = false;
  auto session = svc::URLSession::make(configuration);
  const auto destination = localURL(remote);
  auto task =
      session->downloadTask(remote, [session, remote, destination, weak, key](
                                        const std::optional<std::filesystem::path>& location,
                                        const std::optional<svc::URLResponse>& response,
                                        const std::optional<svc::URLError>& error) {
        session->finishTasksAndInvalidate();
        std::optional<fnd::URL> result;
        const int64_t status = response ? response->statusCode : -1;
        // A bundle file has no HTTP status; read, it counts as found.
        if (location && !error && (status == 200 || remote.isFileURL())) {
          try {
            // An existing file is removed first so it cannot block the move. If the move fails,
            // result stays empty and the waiters get nothing.
            if (fnd::FileManager::fileExists(destination.path()))
              fnd::FileManager::removeItem(destination.path());
          } catch (const fnd::Error&) {
          }
          try {
            fnd::FileManager::moveItem(*location, destination.path());
            result = destination;
          } catch (const fnd::Error&) {
          }
        } else if (!(error && error->networkUnavailableReason() ==
                                  svc::URLError::NetworkUnavailableReason::constrained)) {
          fnd::print("CatalogVideoStore: " + remote.lastPathComponent() + " failed, status " +
                     std::to_string(status) + ", " +
                     (error ? error->localizedDescription() : std::string("no data")));
        }
        fnd::DispatchQueue::main()->async([weak, key, result] {
          if (auto self = weak.lock()) self->finish(key, result);
        });
      });
  task->resume();
}

void CatalogVideoStore::finish(const std::string& remote, const std::optional<fnd::URL>& result) {
  std::vector<Completion> waiting;
  if (auto it = waiters_.find(remote); it != waiters_.end()) {
    waiting = std::move(it->second);
    // The entry is removed before any completion runs, so a completion may call fetch again
    // without disturbing this loop. After a failure, that call starts a new download.
    waiters_.erase(it);
  }
  for (auto& c : waiting)
    if (c) c(result);
}

}  // namespace mirvok
