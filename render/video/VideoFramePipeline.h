#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/Time.h"
#include "platform/av/VideoComposition.h"
#include "platform/coreimage/Context.h"
#include "platform/coreimage/Image.h"
#include "render/video/FilterHolder.h"

namespace mirvok {

// What the frame-rate reduction keeps between the frames of one composition.
struct FrameRateState {
  struct Entry {
    double time = 0;
    ci::Image image;
  };
  long lastBucket = -1;
  std::optional<ci::Image> cachedOutput;
  std::vector<Entry> motionBlurBuffer;  // oldest first
  double lastBufferTime = -1;           // negative: none yet
  int lastSeenGeneration = 0;
};

// What a composition's frames share, fixed when it is built.
struct FrameContext {
  std::shared_ptr<FilterHolder> holder;
  std::shared_ptr<ci::Context> context;
  std::optional<cg::Size> clampedPreviewSize;  // none for export
  std::shared_ptr<FrameRateState> state;       // touched only by the composition's thread
  std::optional<double> sourceFrameDuration;   // seconds
};

// The preview size held to the oriented source size, dimension by dimension; none for export
// or without a source larger than 1 × 1.
std::optional<cg::Size> clampedPreviewSize(const std::optional<cg::Size>& preview,
                                           const std::optional<cg::Size>& orientedSource);

// The factor a frame of `extent` is scaled by: 1 for export and for empty, infinite or
// 1-pixel-wide frames; otherwise preview width / frame width, held to 0.1…1.
float previewScale(const std::optional<cg::Size>& clampedPreview, const cg::Rect& extent);

// The composition's render size for `settings`; `own` is the size the composition had.
cg::Size compositionRenderSize(const FrameSettings& settings,
                               const std::optional<cg::Size>& clampedPreview,
                               const std::optional<cg::Size>& orientedSource, cg::Size own);

// The look over `image`, alpha-blended by `intensity` (≥ 0.999: the pure look; below 0 or NaN:
// none); the image itself when the look gives an empty or infinite result.
ci::Image applyVideoLook(const VideoFilterApplying& look, const ci::Image& image, float intensity);

// The average of the frames, each weighing 1/n, cut to the first frame's extent.
ci::Image blendFrames(const std::vector<ci::Image>& images);

// The edited frame of `source` at `time`, from one snapshot of the holder.
ci::Image renderFrame(const ci::Image& source, av::Time time, const FrameContext& frame);

// Makes ahead what the holder's effects share between full-size frames of `size`, such as the
// grain picture, which the first frame would otherwise wait for.
void prepareFrames(const FilterHolder& holder, cg::Size size);

// The composition that passes every frame of `asset` through the holder's settings, read on each
// frame; without `context` the shared render context renders.
std::shared_ptr<av::VideoComposition> makeVideoComposition(const av::AssetRef& asset,
                                                           std::shared_ptr<FilterHolder> holder,
                                                           std::shared_ptr<ci::Context> context);

// A new look for a look code; none for "NO FILTER" and unknown codes.
std::shared_ptr<const VideoFilterApplying> videoFilter(const std::string& code);

}  // namespace mirvok
