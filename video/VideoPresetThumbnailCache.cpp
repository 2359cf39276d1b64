/*
 * Renders preset stills from one video frame, either all at once for the caller or in the
 * background on a private queue. Both ways go through the same single-preset routine, which
 * retries a failed look. The background pass sends each finished still to the main queue, where
 * the published map is replaced, and it checks the cancel flag between presets.
 */
#include "video/VideoPresetThumbnailCache.h"

#include <chrono>
#include <thread>

#include "render/photo/RenderContext.h"
#include "video/VideoLitePresetRenderer.h"
#include "video/VideoTile.h"

namespace mirvok {
namespace {

// Turns away empty frames and also infinite ones, which have no bounds to crop a tile from.
bool hasArea(const ci::Image& frame) {
  const cg::Rect e = frame.extent();
  return e.size.width > 0 && e.size.height > 0 && !e.isInfinite();
}


}  // namespace

VideoPresetThumbnailCache::VideoPresetThumbnailCache(cg::Size outputSize)
    : outputSize_(outputSize),
      queue_(fnd::DispatchQueue::make("com.mirvok.video.presetthumbnailcache", fnd::QoS::userInitiated)) {}

// The constructor is private, so make_shared cannot reach it; render needs a shared owner for
// shared_from_this.
std::shared_ptr<VideoPresetThumbnailCache> VideoPresetThumbnailCache::make(cg::Size outputSize) {
  return std::shared_ptr<VideoPresetThumbnailCache>(new VideoPresetThumbnailCache(outputSize));
}

std::shared_ptr<const ui::Image> VideoPresetThumbnailCache::renderThumbnail(
    const LightweightPreset& preset, const ci::Image& frame, cg::Size size) {
  const cg::Rect crop = aspectFillRect(frame.extent(), size);
  LitePresetResult result = applyLitePreset(preset.params, frame, crop);
  // One try plus up to three more, with 0.02 s between them, so a look that keeps failing blocks
  // the calling thread for 0.06 s of pauses.
  for (int attempt = 1; result.lookFailed && attempt < kLookAttempts; ++attempt) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kRetryPause));
    result = applyLitePreset(preset.params, frame, crop);
  }
  if (result.lookFailed) return nullptr;
  return renderTile(result.image, frame.extent(), size);
}

VideoPresetThumbnailCache::Thumbnails VideoPresetThumbnailCache::renderAllThumbnails(
    const std::vector<PresetCollectionLight>& collections, const ci::Image& frame, float scale) {
  Thumbnails out;
  if (!hasArea(frame)) return out;
  RenderScaleScope scope(scale);
  for (const auto& collection : collections)
    for (const auto& preset : collection.items)
      if (auto image = renderThumbnail(preset, frame, kThumbnailSize)) out[preset.stableKey()] = image;
  return out;
}

void VideoPresetThumbnailCache::render(std::vector<PresetCollectionLight> collections,
                                       ci::Image frame, float scale) {
  if (!hasArea(frame)) return;
  std::weak_ptr<VideoPresetThumbnailCache> weak = shared_from_this();
  queue_->async([weak, collections = std::move(collections), frame, scale] {
    // A cache released before its pass starts costs no rendering; once locked, it stays alive
    // until the pass ends.
    auto self = weak.lock();
    if (!self) return;
    RenderScaleScope scope(scale);
    for (const auto& collection : collections) {
      if (self->cancelled.load()) return;
      for (const auto& preset : collection.items) {
        if (self->cancelled.load()) return;
        auto image = renderThumbnail(preset, frame, self->outputSize_);
        if (!image) continue;
        // Reading, changing and writing back the map all happen on the main queue, so stills
        // arriving in quick succession cannot overwrite one another.
        fnd::DispatchQueue::main()->async([self, key = preset.stableKey(), image] {
          Thumbnails next = self->thumbnails();
          next[key] = image;
          self->thumbnails = std::move(next);
        });
      }
    }
  });
}

}  // namespace mirvok
