#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "render/photo/LFilter.h"
#include "render/video/VideoCrop.h"
#include "render/video/VideoEffect.h"

namespace mirvok {

// Everything one frame renders from; a published value never changes.
struct FrameSettings {
  std::shared_ptr<const VideoFilterApplying> current;  // the film look; null: none
  float intensity = 1;                                  // the look over the unlooked frame
  bool showOriginal = false;                            // before/after: scale and crop only
  std::vector<std::shared_ptr<VideoEffect>> effects;    // applied in order
  VideoEffectValues values;
  std::optional<std::uint64_t> pinnedFrameSeed;  // the preview's seed while paused
  std::optional<int> targetFPS;                  // none or below 1: no reduction
  int cacheGeneration = 0;                       // bumped when cached frames become stale
  std::optional<cg::Size> previewRenderSize;     // none: export at full resolution
  std::optional<VideoCrop> crop;
  std::optional<cg::Size> cropSourcePixelSize;   // the crop applies only with this and `crop`
};

// The render state an owner shares with every composition built from it. Owners write on the
// main thread; each frame takes one snapshot at its start and reads nothing else.
class FilterHolder {
 public:
  static std::shared_ptr<FilterHolder> make(FrameSettings initial = {});
  FilterHolder(const FilterHolder&) = delete;
  FilterHolder& operator=(const FilterHolder&) = delete;

  std::shared_ptr<const FrameSettings> snapshot() const;
  // Copies the current settings, lets `change` edit the copy and publishes it as a whole.
  void update(const std::function<void(FrameSettings&)>& change);

 private:
  explicit FilterHolder(FrameSettings initial);

  mutable std::mutex mutex_;    // guards `settings_` (the pointer, not the value)
  std::mutex writers_;          // one update at a time
  std::shared_ptr<const FrameSettings> settings_;
};

}  // namespace mirvok
