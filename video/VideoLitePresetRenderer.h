#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Model/PresetParams.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Image.h"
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

// The effects of a still, fresh objects each time: the main list over the whole frame, the
// finishing list (frames, grain) after the crop. Effects that only move with footage (DV
// dropout, interlace, VHS signal, rainbow, dust, the archive and distortion overlays) are not
// among them.
struct LiteEffects {
  std::vector<std::shared_ptr<VideoEffect>> main, finishing;
};
LiteEffects makeVideoEffects();

// The look (rendered to a bitmap under one process-wide lock, blended by the intensity), then
// the main effects, each cropped to the frame; then `crop` (in the image's coordinates), moved
// to the origin; then the finishing effects, each cropped to the cut.
LitePresetResult applyLitePreset(const PresetParams& params, const ci::Image& image,
                                 const std::optional<cg::Rect>& crop = std::nullopt);

// The edit over a whole picture at its pixel size, on black, at render scale 1; a look that
// fails is left out. Nothing when the picture has no bitmap or none can be made.
std::shared_ptr<const ui::Image> renderPresetImage(const PresetParams& params,
                                                   const ui::Image& picture);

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
