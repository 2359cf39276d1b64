#include "video/VideoLitePresetRenderer.h"

#include <mutex>

#include "render/photo/RenderContext.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoEffectChain.h"
#include "render/video/VideoFramePipeline.h"
#include "video/VideoEditMapping.h"

namespace mirvok {
namespace {

std::mutex& lookLock() {
  static auto* lock = new std::mutex();
  return *lock;
}

bool usable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

// A look already rendered: the blend of the pipeline puts it over the frame.
class RenderedLook final : public VideoFilterApplying {
 public:
  explicit RenderedLook(ci::Image image) : image_(std::move(image)) {}
  ci::Image applyToVideoFrame(const ci::Image&) const override { return image_; }

 private:
  ci::Image image_;
};

}  // namespace

VideoEffectValues videoEffectValues(const PresetParams& params) {
  // A state of its own, observed by no one, so any thread may build it.
  VideoEditState state;
  VideoEditMapping::applyPresetParams(state, params);
  return state.effectValues();
}

LitePresetResult applyLitePreset(const PresetParams& params, const ci::Image& image,
                                 const std::optional<cg::Rect>& crop) {
  LitePresetResult out{image, false};
  cg::Rect extent = image.extent();
  if (auto look = videoFilter(params.selectedFilter)) {
    std::lock_guard lock(lookLock());
    const ci::Image looked = look->applyToVideoFrame(image);
    const cg::Rect e = looked.extent();
    cg::ImageRef bitmap = usable(e) ? RenderContext::sharedContext()->createCGImage(looked, e) : nullptr;
    if (!bitmap) {
      out.lookFailed = true;
    } else {
      ci::Image flat = ci::Image::fromCGImage(bitmap);
      if (e.origin.x != 0 || e.origin.y != 0)
        flat = flat.transformed(cg::AffineTransform::translation(e.origin.x, e.origin.y));
      out.image = applyVideoLook(RenderedLook(flat), image, params.filterIntensity);
    }
  }
  const VideoEffectValues values = videoEffectValues(params);
  for (const auto& effect : VideoEffectChain::makeEffects())
    out.image = effect->apply(out.image, 0, values).cropped(extent);
  if (crop) {
    out.image = out.image.cropped(*crop).transformed(
        cg::AffineTransform::translation(-crop->origin.x, -crop->origin.y));
  }
  return out;
}

RenderScaleScope::RenderScaleScope(float scale) : previous_(RenderContext::currentScale()) {
  RenderContext::setCurrentScale(scale);
}

RenderScaleScope::~RenderScaleScope() { RenderContext::setCurrentScale(previous_); }

cg::Rect aspectFillRect(const cg::Rect& extent, cg::Size size) {
  const double a = size.width / size.height;
  const double r = extent.size.width / extent.size.height;
  cg::Rect out = extent;
  if (a < r) {
    out.size.width = a * extent.size.height;
    out.origin.x += (extent.size.width - out.size.width) / 2;
  } else if (a > r) {
    out.size.height = extent.size.width / a;
    out.origin.y += (extent.size.height - out.size.height) / 2;
  }
  return out;
}

}  // namespace mirvok
