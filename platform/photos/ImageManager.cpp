/*
 * Hands out an asset's video, as a playable av asset or as an export session, and slows a
 * slow-motion clip on the way. Both kinds of request go through start, which registers a Request,
 * has the library fetch the original, opens its movie and passes the outcome to the Ready
 * callback. Completion and cancellation may cross: both take the request out of the map and call
 * end, where the first one wins. The manager's mutex and a request's mutex are never held
 * together.
 */
#include "platform/photos/ImageManager.h"

#include <algorithm>

#include "platform/av/MutableComposition.h"
#include "platform/photos/LibraryState.h"

namespace ph {
namespace {

// A slowed clip plays at this rate; its first and last tenths keep their own speed.
constexpr double kPlaybackRate = 30;
constexpr double kNormalSpeedShare = 0.1;

// The asset a video request hands over: its movie, or the slowed composition of it.
av::AssetRef assetFor(const AssetRecord& record, const av::AssetRef& movie) {
  // An ordinary clip is handed over as it is, without a composition around it.
  if (!record.slowMotion) return movie;
  const double duration = movie->duration().seconds();
  const SlowMotionEdit edit = slowMotionEdit(duration, record.frameRate);
  auto composition = av::MutableComposition::make();
  composition->insertTimeRange({av::Time::zero(), movie->duration()}, *movie, av::Time::zero());
  // The whole movie goes in first, as there must be content to stretch. With a factor of 8, the
  // middle 8 s of a 10 s clip becomes 64 s; the last second then starts at 65 s and the whole
  // lasts 66 s.
  composition->scaleTimeRange(
      edit.slowedRange, av::Time::withSeconds(edit.slowedRange.duration.seconds() * edit.factor,
                                              av::kCompositionTimescale));
  return composition;
}

}  // namespace

// For 10 s at 240 frames a second the range runs from 1 s to 9 s and, if kSlowMotionFrameRate is
// no higher than 240, the factor is 240 / 30 = 8.
SlowMotionEdit slowMotionEdit(double duration, double frameRate) {
  const double start = duration * kNormalSpeedShare;
  const double end = duration * (1 - kNormalSpeedShare);
  SlowMotionEdit edit;
  edit.slowedRange =
      av::TimeRange::fromStartToEnd(av::Time::withSeconds(start, av::kCompositionTimescale),
                                    av::Time::withSeconds(end, av::kCompositionTimescale));
  // A lower or zero frameRate counts as kSlowMotionFrameRate, so the factor never falls below
  // kSlowMotionFrameRate / kPlaybackRate.
  edit.factor = std::max(frameRate, kSlowMotionFrameRate) / kPlaybackRate;
  return edit;
}

struct ImageManager::Request {
  std::mutex mutex;
  bool ended = false;
  std::shared_ptr<Download> download;
  Ready ready;

  // Hands the outcome over once; false when the request had already ended.
  bool end(av::AssetRef asset, av::AssetRef movie, ErrorRef error) {
    Ready callback;
    {
      std::lock_guard lock(mutex);
      if (ended) return false;
      ended = true;
      // The callback is moved out under the lock but called after its release, so a handler can
      // take its time or call the manager without holding this mutex.
      callback = std::move(ready);
    }
    callback(std::move(asset), std::move(movie), std::move(error));
    return true;
  }
};

std::shared_ptr<ImageManager> ImageManager::defaultManager() {
  static auto manager = std::make_shared<ImageManager>();
  return manager;
}

ImageRequestID ImageManager::start(const Asset& asset, const VideoRequestOptions& options,
                                   Ready ready) {
  auto request = std::make_shared<Request>();
  request->ready = std::move(ready);
  ImageRequestID id;
  {
    std::lock_guard lock(mutex_);
    id = next_++;
    // Registered before the original is requested, so finish and cancelImageRequest can find the
    // entry as soon as callbacks begin.
    requests_[id] = request;
  }
  std::weak_ptr<ImageManager> self = defaultManager();
  // After a cancellation the erase finds nothing and end returns false, so a late outcome is
  // dropped. self is weak, so a running request does not keep the manager alive.
  auto finish = [self, id, request](av::AssetRef result, av::AssetRef movie, ErrorRef error) {
    if (auto manager = self.lock()) {
      std::lock_guard lock(manager->mutex_);
      manager->requests_.erase(id);
    }
    request->end(std::move(result), std::move(movie), std::move(error));
  };
  LibraryState& state = PhotoLibrary::shared()->state();
  auto record = state.index().asset(asset.localIdentifier());
  // Unknown, hidden and non-video assets get the same error.
  if (!record || !state.isVisible(*record) || record->mediaType != MediaType::video) {
    auto error =
        photosError(PhotosErrorCode::identifierNotFound, "no video " + asset.localIdentifier());
    // Even this early failure goes through the request queue, so the handler is not called from
    // inside start.
    state.requestQueue()->async([finish, error] { finish(nullptr, nullptr, error); });
    return id;
  }
  auto progress = options.progressHandler;
  auto download = state.requestOriginal(
      *record, options.isNetworkAccessAllowed,
      [progress, self, id](double fraction) {
        if (!progress) return;
        bool stop = false;
        // A handler that sets stop ends the request the same way as a direct cancel, with
        // userCancelled as the outcome.
        progress(fraction, stop);
        if (auto manager = self.lock(); manager && stop) manager->cancelImageRequest(id);
      },
      [&state, finish](const AssetRecord& ready, ErrorRef error) {
        if (error) return finish(nullptr, nullptr, error);
        // The file is looked up from the record passed to this callback, as the one read above
        // predates the fetch.
        auto file = state.fileOf(ready);
        if (!file)
          return finish(nullptr, nullptr,
                        photosError(PhotosErrorCode::missingResource, "the video is gone"));
        av::AssetRef movie = av::Asset::make(fnd::URL::fileURL(*file));
        if (auto loadError = movie->loadError())
          return finish(
              nullptr, nullptr,
              photosError(PhotosErrorCode::invalidResource, "the video cannot be read", loadError));
        // An fnd::Error thrown while the slowed composition is built reaches the handler as
        // invalidResource, with the thrown error attached.
        try {
          finish(assetFor(ready, movie), movie, nullptr);
        } catch (const fnd::Error& e) {
          finish(nullptr, nullptr,
                 photosError(PhotosErrorCode::invalidResource, e.what(),
                             std::make_shared<fnd::Error>(e)));
        }
      });
  std::lock_guard lock(request->mutex);
  // Stored under the request's mutex, because cancelImageRequest reads it under the same one.
  request->download = std::move(download);
  return id;
}

ImageRequestID ImageManager::requestAVAsset(const Asset& asset, const VideoRequestOptions& options,
                                            AVAssetHandler resultHandler) {
  return start(asset, options, [resultHandler](av::AssetRef result, av::AssetRef, ErrorRef error) {
    ImageRequestInfo info;
    // Worked out before the next line moves error away.
    info.cancelled = error && error->code() == int64_t(PhotosErrorCode::userCancelled);
    info.error = std::move(error);
    resultHandler(std::move(result), info);
  });
}

ImageRequestID ImageManager::requestExportSession(const Asset& asset,
                                                  const VideoRequestOptions& options,
                                                  const std::string& exportPreset,
                                                  ExportSessionHandler resultHandler) {
  return start(
      asset, options,
      [resultHandler, exportPreset](av::AssetRef result, av::AssetRef movie, ErrorRef error) {
        ImageRequestInfo info;
        info.cancelled = error && error->code() == int64_t(PhotosErrorCode::userCancelled);
        std::shared_ptr<av::AssetExportSession> session;
        if (result) {
          session = av::AssetExportSession::make(result, exportPreset);
          // The request itself succeeded, so error is still null here; a preset that yields no
          // session has to set it.
          if (!session) {
            error = photosError(PhotosErrorCode::invalid,
                                "the video cannot be exported with \"" + exportPreset + "\"");
          } else {
            std::vector<av::MetadataItem> items;
            // The metadata is read from movie, since result may be the slowed composition and not
            // the file's own asset.
            for (const std::string& format : movie->availableMetadataFormats())
              for (av::MetadataItem& item : movie->metadataForFormat(format)) items.push_back(item);
            session->setMetadata(std::move(items));
          }
        }
        info.error = std::move(error);
        resultHandler(std::move(session), info);
      });
}

void ImageManager::cancelImageRequest(ImageRequestID id) {
  std::shared_ptr<Request> request;
  {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(id);
    // An id that is unknown, finished or already cancelled is ignored.
    if (it == requests_.end()) return;
    request = it->second;
    requests_.erase(it);
  }
  std::shared_ptr<Download> download;
  {
    std::lock_guard lock(request->mutex);
    download = request->download;
  }
  if (download) download->cancel();
  // The cancelled outcome is delivered on the request queue and not inside this call. If the real
  // outcome reached end first, this one is dropped.
  PhotoLibrary::shared()->state().requestQueue()->async([request] {
    request->end(nullptr, nullptr,
                 photosError(PhotosErrorCode::userCancelled, "the request was cancelled"));
  });
}

}  // namespace ph
