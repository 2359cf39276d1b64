/*
 * Fetches catalog pictures, keeps their bytes on disk and publishes the decoded images by key.
 * prefetch serves what is shown: on a background queue it decodes the cached file or downloads it,
 * then passes the result to finishLoad on the main queue. load only fills the disk cache and does
 * not use constrained networks. The key sets decide which work starts and whether its result still
 * counts; they have no lock, so callers must stay on the main thread.
 */
#include "catalog/CatalogImageStore.h"

#include <cmath>

#include "catalog/CatalogURLPolicy.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/SHA256.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/services/URLSession.h"
#include "platform/uikit/Screen.h"

namespace mirvok {

std::optional<CatalogImageStore::Request> CatalogImageStore::Request::fromString(
    const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto url = fnd::URL::fromString(*text);
  if (!url || !url->scheme() || url->scheme()->rfind("http", 0) != 0) {
    // The embedded seed's media are files inside the bundle.
    if (!url || !url->isFileURL()) return std::nullopt;
  }
  // The key comes from the parsed URL. It names the cache file and the bookkeeping entries, so
  // requests with equal keys share one picture.
  return Request{url->absoluteString(), *url};
}

const std::shared_ptr<CatalogImageStore>& CatalogImageStore::shared() {
  static const auto store = [] {
    const auto caches = fnd::Container::caches();
    try {
      fnd::FileManager::removeItem(caches / "CatalogImages");
    } catch (const fnd::Error&) {
    }
    // Points times scale gives pixels: a 390 by 844 point screen at scale 3 decodes to a width of
    // 1170.
    const auto& screen = ui::Screen::main();
    return make(caches / "CatalogImages-v2",
                std::min(screen.bounds.width(), screen.bounds.height()) * screen.scale);
  }();
  return store;
}

std::shared_ptr<CatalogImageStore> CatalogImageStore::make(std::filesystem::path directory,
                                                           double targetWidth) {
  // A failure here is tolerated: writes to the folder then fail quietly too, and pictures are
  // decoded from the downloaded bytes.
  try {
    fnd::FileManager::createDirectory(directory);
  } catch (const fnd::Error&) {
  }
  return std::make_shared<CatalogImageStore>(std::move(directory), targetWidth);
}

// A shared_ptr must own the store, as make arranges. Otherwise weak_from_this yields an empty
// pointer in load and prefetch, and their background work would end without a result.
CatalogImageStore::CatalogImageStore(std::filesystem::path directory, double targetWidth)
    : directory_(std::move(directory)), targetWidth_(targetWidth) {}

std::filesystem::path CatalogImageStore::fileURL(const std::string& key) const {
  // Hashing turns a URL of any length, slashes included, into a fixed-length name that is valid as
  // a single file.
  return directory_ / (fnd::hexString(fnd::sha256(key)) + ".img");
}

int64_t CatalogImageStore::maxPixelSize(double targetWidth, int64_t pixelWidth, int64_t pixelHeight,
                                        int64_t orientation) {
  // Orientations 5 to 8 turn the picture by a quarter, so the stored height is the width on
  // display.
  if (orientation > 4) std::swap(pixelWidth, pixelHeight);
  // decode passes 0 when the width is unknown; returning early avoids dividing by it.
  if (pixelWidth <= 0) return static_cast<int64_t>(std::ceil(targetWidth));
  // The thumbnail limit applies to the longer side, so the wanted width is scaled up for
  // portraits: target 1170 with 3000 by 4000 gives 1170 * 4000 / 3000 = 1560, while 4000 by 3000
  // gives 1170.
  return static_cast<int64_t>(
      std::ceil(targetWidth * static_cast<double>(std::max(pixelWidth, pixelHeight)) /
                static_cast<double>(pixelWidth)));
}

CatalogImageStore::ImageRef CatalogImageStore::decode(const fnd::Data& bytes) const {
  const auto source = cg::ImageSource::createWithData(bytes);
  if (!source) return nullptr;
  int64_t width = 0, height = 0, orientation = 1;
  if (const auto props = source->copyProperties(0)) {
    auto read = [&](const char* key, int64_t& into) {
      if (auto it = props->find(key); it != props->end())
        if (auto n = it->second.number()) into = static_cast<int64_t>(*n);
    };
    read(cg::kImagePropertyPixelWidth, width);
    read(cg::kImagePropertyPixelHeight, height);
    read(cg::kImagePropertyOrientation, orientation);
  }
  // The transform option applies the orientation, which is why the size is computed for the turned
  // picture. Caching immediately does the decoding here, off the main thread, instead of at first
  // drawing.
  const cg::PropertyDictionary options{{cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                       {cg::kImageSourceCreateThumbnailWithTransform, true},
                                       {cg::kImageSourceShouldCacheImmediately, true},
                                       {cg::kImageSourceThumbnailMaxPixelSize,
                                        maxPixelSize(targetWidth_, width, height, orientation)}};
  if (const auto thumbnail = source->createThumbnail(0, options)) {
    if (auto image = ui::Image::make(*thumbnail)) return image;
  }
  if (const auto full = source->createImage(0)) return ui::Image::make(*full);
  return nullptr;
}

// Calls the continuation once on each path: at once for a refused URL, otherwise from the task's
// completion. It gets the bytes even when they could not be written to disk.
void CatalogImageStore::download(const Request& request, const std::filesystem::path& file,
                                 bool allowsConstrained,
                                 std::function<void(std::optional<fnd::Data>)> continuation) {
  if (!isFetchableCatalogURL(request.url)) {
    continuation(std::nullopt);
    return;
  }
  auto configuration = svc::URLSessionConfiguration::ephemeral();
  configuration.allowsConstrainedNetworkAccess = allowsConstrained;
  auto session = svc::URLSession::make(configuration);
  const fnd::URL url = request.url;
  // The handler captures the session to keep it alive until the transfer ends; each download has
  // its own session, invalidated on completion.
  auto task = session->dataTask(url, [session, url, file, continuation = std::move(continuation)](
                                         const std::optional<fnd::Data>& data,
                                         const std::optional<svc::URLResponse>& response,
                                         const std::optional<svc::URLError>& error) {
    session->finishTasksAndInvalidate();
    // File URLs carry no HTTP status; a read file counts as found.
    const int64_t status = response ? response->statusCode : -1;
    const bool ok = data && !data->empty() && !error && (status == 200 || url.isFileURL());
    if (ok) {
      try {
        fnd::writeAtomically(file, *data);
      } catch (const fnd::Error&) {
      }
      continuation(*data);
      return;
    }
    // A refusal on a constrained network is expected when load asks, so it is not logged.
    if (!(error && error->networkUnavailableReason() ==
                       svc::URLError::NetworkUnavailableReason::constrained))
      fnd::print("CatalogImageStore: " + url.lastPathComponent() + " failed, status " +
                 std::to_string(status) + ", " +
                 (error ? error->localizedDescription() : std::string("no data")));
    continuation(std::nullopt);
  });
  task->resume();
}

void CatalogImageStore::load(const std::vector<Request>& requests) {
  for (const auto& request : requests) {
    const std::string key = request.key;
    if (finished_().count(key) || inFlight_.count(key) || downloading_.count(key)) continue;
    // Marked before the work is queued, so a second call for the same key in the meantime is
    // skipped. The mark is cleared on failure too, which lets a later call try again.
    downloading_.insert(key);
    const auto file = fileURL(key);
    std::weak_ptr<CatalogImageStore> weak = weak_from_this();
    auto done = [weak, key](std::optional<fnd::Data>) {
      fnd::DispatchQueue::main()->async([weak, key] {
        if (auto self = weak.lock()) self->downloading_.erase(key);
      });
    };
    fnd::DispatchQueue::global(fnd::QoS::utility)->async([weak, request, file, done] {
      if (fnd::FileManager::fileExists(file)) return done(std::nullopt);
      if (auto self = weak.lock())
        self->download(request, file, false, done);
      else
        done(std::nullopt);
    });
  }
}

void CatalogImageStore::prefetch(const std::vector<Request>& requests) {
  for (const auto& request : requests) {
    const std::string key = request.key;
    // Must come before the in-flight check: a picture evicted while loading and then wanted again
    // lets the running load publish instead of being dropped.
    cancelled_.erase(key);
    if (finished_().count(key) || inFlight_.count(key)) continue;
    inFlight_.insert(key);
    const auto file = fileURL(key);
    std::weak_ptr<CatalogImageStore> weak = weak_from_this();
    auto finish = [weak, key](ImageRef image) {
      fnd::DispatchQueue::main()->async([weak, key, image] {
        if (auto self = weak.lock()) self->finishLoad(key, image);
      });
    };
    fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([weak, request, file, finish] {
      auto self = weak.lock();
      if (!self) return;
      try {
        // A cached file that cannot be decoded falls through to the download, which replaces it.
        if (auto image = self->decode(fnd::readData(file))) return finish(image);
      } catch (const fnd::Error&) {
        // Not cached yet.
      }
      self->download(request, file, true, [weak, finish](std::optional<fnd::Data> bytes) {
        auto store = weak.lock();
        finish(store && bytes ? store->decode(*bytes) : nullptr);
      });
    });
  }
}

void CatalogImageStore::finishLoad(const std::string& key, ImageRef image) {
  inFlight_.erase(key);
  // A cancelled load is not marked finished either, so a later prefetch starts afresh.
  if (cancelled_.erase(key)) return;
  if (image) {
    // Changes are made on a copy and assigned back once. The image goes in before the key is
    // marked finished, so whoever sees the mark finds the picture already there.
    auto images = images_();
    images[key] = std::move(image);
    images_ = std::move(images);
  }
  auto finished = finished_();
  // Also marked without an image, so a failed picture does not keep a screen waiting; it is not
  // tried again until reset or evict clears the mark.
  finished.insert(key);
  finished_ = std::move(finished);
}

bool CatalogImageStore::isLoaded(const std::vector<Request>& requests) const {
  const auto done = finished_();
  for (const auto& r : requests)
    if (!done.count(r.key)) return false;
  return true;
}

void CatalogImageStore::reset() {
  // Running loads stay in inFlight_ and are only marked, since finishLoad is what removes them.
  // Files on disk are kept, so pictures can come back without a transfer.
  cancelled_.insert(inFlight_.begin(), inFlight_.end());
  images_ = {};
  finished_ = {};
}

void CatalogImageStore::evict(const std::vector<Request>& requests) {
  for (const auto& r : requests) {
    if (inFlight_.count(r.key)) cancelled_.insert(r.key);
    auto images = images_();
    images.erase(r.key);
    images_ = std::move(images);
    auto finished = finished_();
    finished.erase(r.key);
    finished_ = std::move(finished);
  }
}

}  // namespace mirvok
