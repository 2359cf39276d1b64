#pragma once

#include <optional>

#include "Model/PresetParams.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "render/video/VideoEffect.h"

namespace mirvok {

// One complete video edit over one still, with the effect objects of the frame pipeline in
// fresh instances, seed 0 and no frame time. Callable on any thread.
struct LitePresetResult {
  ci::Image image;
  bool lookFailed = false;  // the look gave no usable picture; the still has none
};

// The per-frame effect values of an edit.
VideoEffectValues videoEffectValues(const PresetParams& params);

// The look (rendered to a bitmap under one process-wide lock, blended by the intensity), then
// every effect, each cropped to the frame; then `crop` (in the image's coordinates), moved to
// the origin.
LitePresetResult applyLitePreset(const PresetParams& params, const ci::Image& image,
                                 const std::optional<cg::Rect>& crop = std::nullopt);

// Sets the calling thread's render scale for its lifetime, then puts the old one back.
class RenderScaleScope {
 public:
  explicit RenderScaleScope(float scale);
  ~RenderScaleScope();
  RenderScaleScope(const RenderScaleScope&) = delete;
  RenderScaleScope& operator=(const RenderScaleScope&) = delete;

 private:
  float previous_;
};

// The largest rect of `size`'s aspect ratio centred in `extent`.
cg::Rect aspectFillRect(const cg::Rect& extent, cg::Size size);

}  // namespace mirvok
