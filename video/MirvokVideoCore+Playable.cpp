// The file a player opens for a video document, and the once-rendered copy of a slow-motion
// library video.

#include <algorithm>

#include "Model/MirvokVideo.h"
#include "platform/av/AssetExportSession.h"
#include "platform/av/AssetWriter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/photos/Asset.h"
#include "platform/photos/ImageManager.h"
#include "video/MirvokVideoCore.h"

namespace mirvok {
namespace fs = std::filesystem;
namespace {

// Identifier of the metadata item that is filtered out of the rendered copy, in the "key
// space/key" form that MetadataItem::identifier() returns.
constexpr const char* kFullFrameRatePlaybackIntent =
    "mdta/com.apple.quicktime.full-frame-rate-playback-intent";

// Shared by the asset request and the export request, so both work from the same quality. Network
// access lets the library fetch a video that is not on the device.
ph::VideoRequestOptions requestOptions() {
  ph::VideoRequestOptions options;
  options.isNetworkAccessAllowed = true;
  options.deliveryMode = ph::VideoRequestOptionsDeliveryMode::highQualityFormat;
  return options;
}

// Removes one file and ignores errors, a missing file among them.
void removeQuietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

std::string describe(const ph::ErrorRef& error) {
  return error ? error->localizedDescription() : std::string("nil");
}

}  // namespace

// Answers directly for an imported file, a missing library item or a finished render; otherwise it
// asks the photo library and answers later. Callers must therefore cope with a completion that
// runs before this method returns.
void MirvokVideoCore::resolvePlayableURL(const std::shared_ptr<MirvokVideo>& video,
                                         URLCompletion completion) {
  if (video->sourceType() == 1) {
    const auto file = originalFileURL(*video);
    if (file && fnd::FileManager::fileExists(*file)) completion(fnd::URL::fileURL(*file));
    else completion(std::nullopt);
    return;
  }
  const auto identifier = video->photosAssetLocalIdentifier();
  if (!identifier) return completion(std::nullopt);
  // The library lookup comes before the check for a render, so a video that has left the library
  // gives no URL even if its rendered copy is still in the folder.
  const auto photosAsset = ph::Asset::fetchAssets({*identifier}).firstObject();
  if (!photosAsset) return completion(std::nullopt);
  // The file's existence is taken as proof of a complete render. This holds because the export
  // writes to another name and is moved here after it has completed.
  if (const auto render = sourceRenderURL(*video); render && fnd::FileManager::fileExists(*render))
    return completion(fnd::URL::fileURL(*render));

  // A weak reference, so an outstanding library request does not keep the store alive.
  std::weak_ptr<MirvokVideoCore> weak = weak_from_this();
  ph::ImageManager::defaultManager()->requestAVAsset(
      *photosAsset, requestOptions(),
      [weak, photosAsset, video, completion = std::move(completion)](
          av::AssetRef asset, const ph::ImageRequestInfo& info) mutable {
        // The rest runs on the main queue, where pendingRenders_ is used without a lock and where
        // callers expect their completion.
        fnd::DispatchQueue::main()->async([weak, photosAsset, video, asset, info,
                                           completion = std::move(completion)]() mutable {
          // An asset with a URL is an ordinary file and can be played as it is. One without a URL
          // is a composition, the form in which the library delivers slow motion, and has to be
          // rendered first.
          if (asset && asset->url()) return completion(asset->url());
          auto store = weak.lock();
          if (asset && store)
            return store->renderSlowMotionSource(photosAsset, asset, video, std::move(completion));
          if (info.error)
            fnd::print("MirvokVideo requestAVAsset failed: " + info.error->localizedDescription());
          completion(std::nullopt);
        });
      });
}

// Exports the slowed video into the document's folder, once per output path. Requests that arrive
// during the export wait in pendingRenders_ and are answered together by finishSlowMotionRender.
void MirvokVideoCore::renderSlowMotionSource(const std::shared_ptr<const ph::Asset>& photosAsset,
                                             const av::AssetRef& asset,
                                             const std::shared_ptr<MirvokVideo>& video,
                                             URLCompletion completion) {
  const auto folder = folderURL(*video);
  const auto render = sourceRenderURL(*video);
  if (!folder || !render) return completion(std::nullopt);
  const std::string path = render->string();
  // A render for this path is already running: join its waiting list. A second export would write
  // to the same temporary file.
  if (auto it = pendingRenders_.find(path); it != pendingRenders_.end()) {
    it->second.push_back(std::move(completion));
    return;
  }
  // The entry is made before the export is requested, so it marks the render as running from here
  // on. Each way out below must go through finishSlowMotionRender, or the entry would stay and
  // later requests would wait for good.
  pendingRenders_[path] = {std::move(completion)};

  const auto presets = av::AssetExportSession::exportPresetsCompatibleWithAsset(asset);
  // HEVC when the asset can be exported to it, else the general highest quality preset.
  const std::string preset =
      std::find(presets.begin(), presets.end(), av::kAssetExportPresetHEVCHighestQuality) !=
              presets.end()
          ? av::kAssetExportPresetHEVCHighestQuality
          : av::kAssetExportPresetHighestQuality;
  std::weak_ptr<MirvokVideoCore> weak = weak_from_this();
  const fs::path target = *render;
  // Differs from the final name, so a half-written export is not mistaken for a finished render.
  const fs::path temporary = *folder / "source-render.tmp.mov";
  const fs::path folderPath = *folder;
  ph::ImageManager::defaultManager()->requestExportSession(
      *photosAsset, requestOptions(), preset,
      [weak, video, path, target, temporary, folderPath](
          std::shared_ptr<av::AssetExportSession> session, const ph::ImageRequestInfo& info) {
        if (!session) {
          fnd::print("MirvokVideo slow motion export session failed: " + describe(info.error));
          return finishSlowMotionRender(std::nullopt, weak, video, path);
        }
        std::error_code ec;
        fs::create_directories(folderPath, ec);
        // An interrupted earlier render may have left this file, and an export session needs a
        // free output path.
        removeQuietly(temporary);
        session->setOutputURL(fnd::URL::fileURL(temporary));
        session->setOutputFileType(av::kFileTypeQuickTimeMovie);
        // Carries the source's metadata over except the full frame rate playback intent.
        std::vector<av::MetadataItem> items;
        for (const auto& format : session->asset()->availableMetadataFormats())
          for (auto& item : session->asset()->metadataForFormat(format))
            if (item.identifier() != kFullFrameRatePlaybackIntent) items.push_back(std::move(item));
        session->setMetadata(std::move(items));
        // The handler holds `session`, which keeps it alive until the export ends and lets the
        // status be read.
        session->exportAsynchronously([weak, video, path, target, temporary, session] {
          if (session->status() != av::AssetExportSession::Status::completed) {
            fnd::print("MirvokVideo slow motion render failed: " + describe(session->error()));
            removeQuietly(temporary);
            return finishSlowMotionRender(std::nullopt, weak, video, path);
          }
          // Frees the final name for the move. This waits until the export has succeeded, so a
          // failed one leaves the target alone.
          removeQuietly(target);
          try {
            fnd::FileManager::moveItem(temporary, target);
          } catch (const fnd::Error& e) {
            fnd::print("MirvokVideo slow motion move failed: " + e.localizedDescription());
            removeQuietly(temporary);
            return finishSlowMotionRender(std::nullopt, weak, video, path);
          }
          finishSlowMotionRender(fnd::URL::fileURL(target), weak, video, path);
        });
      });
}

// Ends a render, with no URL on failure. It is static and takes a weak store because the export
// handlers that call it may outlive the store; the work itself moves to the main queue.
void MirvokVideoCore::finishSlowMotionRender(const std::optional<fnd::URL>& url,
                                             const std::weak_ptr<MirvokVideoCore>& store,
                                             const std::shared_ptr<MirvokVideo>& video,
                                             const std::string& path) {
  fnd::DispatchQueue::main()->async([url, store, video, path] {
    auto self = store.lock();
    if (!self) return;
    // Refreshed before the completions run, so that callers already see the duration and trim of
    // the slowed video.
    if (url) self->refreshMediaInfo(video, *url);
    // The entry leaves the map before the completions are called: one of them may ask for the same
    // path again, which must not change the list being walked or join a render that is over.
    auto node = self->pendingRenders_.extract(path);
    if (node.empty()) return;
    for (auto& completion : node.mapped()) completion(url);
  });
}

}  // namespace mirvok
