/*
 * Renders one complete video edit over a still image by building a chain of Core Image steps and
 * drawing it into a bitmap. The look comes first and is flattened under a lock, then the main
 * effects run over the whole frame, then the optional crop, then the finishing effects over the
 * cut. Effect objects are made anew for each render and their values come from a private edit
 * state, so the lock is the only thing renders share here, apart from the render context.
 */
#include "video/VideoLitePresetRenderer.h"

#include <mutex>

#include "render/photo/RenderContext.h"
#include "render/video/BlurGlowEffects.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/FilmGrainEffect.h"
#include "render/video/FrameOverlayEffect.h"
#include "render/video/HSLEffects.h"
#include "render/video/RetroEffects.h"
#include "render/video/RoundedFrameClipEffect.h"
#include "render/video/ShoulderEffects.h"
#include "render/video/SourceTimecodeEffect.h"
#include "render/video/ToneEffects.h"
#include "render/video/VideoEditState.h"
#include "render/video/VideoFramePipeline.h"
#include "video/VideoEditMapping.h"

namespace mirvok {
namespace {

std::mutex& lookLock() {
  // Allocated once and never destroyed, so a thread still rendering while the process exits can
  // lock it.
  static auto* lock = new std::mutex();
  return *lock;
}

// An empty or infinite extent cannot be drawn into a bitmap.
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
  // Starting from the untouched image means a failed look leaves the still as it was, and the
  // later effects still run.
  LitePresetResult out{image, false};
  cg::Rect extent = image.extent();
  if (auto look = videoFilter(params.selectedFilter)) {
    // Held to the end of this block, which takes in the drawing into the bitmap; Core Image
    // evaluates lazily, so the look's real work happens there.
    std::lock_guard lock(lookLock());
    const ci::Image looked = look->applyToVideoFrame(image);
    const cg::Rect e = looked.extent();
    cg::ImageRef bitmap = usable(e) ? RenderContext::sharedContext()->createCGImage(looked, e) : nullptr;
    if (!bitmap) {
      out.lookFailed = true;
    } else {
      ci::Image flat = ci::Image::fromCGImage(bitmap);
      // An image made from a bitmap starts at 0, 0. A look whose extent began at 10, 20 is moved
      // back there, or the blend would be out of line with the frame.
      if (e.origin.x != 0 || e.origin.y != 0)
        flat = flat.transformed(cg::AffineTransform::translation(e.origin.x, e.origin.y));
      out.image = applyVideoLook(RenderedLook(flat), image, params.filterIntensity);
    }
  }
  const VideoEffectValues values = videoEffectValues(params);
  const LiteEffects effects = makeVideoEffects();
  // Each effect takes the previous one's output, and cropping each time stops effects that spread
  // past the edges from growing the frame.
  for (const auto& effect : effects.main)
    out.image = effect->apply(out.image, 0, values).cropped(extent);
  if (crop) {
    out.image = out.image.cropped(*crop).transformed(
        cg::AffineTransform::translation(-crop->origin.x, -crop->origin.y));
    // From here the frame is the cut itself: a crop of 300 by 200 at 100, 50 becomes 0, 0, 300,
    // 200, and the finishing effects are held to that.
    extent = cg::Rect(0, 0, crop->width(), crop->height());
  }
  for (const auto& effect : effects.finishing)
    out.image = effect->apply(out.image, 0, values).cropped(extent);
  return out;
}

std::shared_ptr<const ui::Image> renderPresetImage(const PresetParams& params,
                                                   const ui::Image& picture) {
  const cg::ImageRef bitmap = picture.cgImage();
  if (!bitmap) return nullptr;
  const ci::Image source = ci::Image::fromCGImage(bitmap);
  // Must be in place before the effects are built, and lasts until the function returns, so the
  // final drawing also runs at scale 1.
  RenderScaleScope scale(1);
  const ci::Image rendered = applyLitePreset(params, source).image;
  // Falls back to the source's extent, so the bitmap has a finite size.
  const cg::Rect e = usable(rendered.extent()) ? rendered.extent() : source.extent();
  // Transparent pixels come out black.
  const ci::Image over =
      rendered.composited(ci::Image::constantColor(ci::Color::black()).cropped(e));
  const cg::ImageRef out = RenderContext::sharedContext()->createCGImage(over, e);
  return out ? ui::Image::make(*out, 1, ui::Image::Orientation::up) : nullptr;
}

LiteEffects makeVideoEffects() {
  LiteEffects e;
  // The order of the list is the order of application, so moving an entry changes the picture.
  e.main = {
      std::make_shared<VideoDVDetailsEffect>(),       std::make_shared<VideoHSLEffect>(),
      std::make_shared<VideoSkinToneEffect>(),        std::make_shared<VideoExposureEffect>(),
      std::make_shared<VideoContrastEffect>(),        std::make_shared<VideoSaturationEffect>(),
      std::make_shared<VideoVibranceEffect>(),        std::make_shared<VideoWhiteBalanceEffect>(),
      std::make_shared<VideoHighlightShadowEffect>(), std::make_shared<VideoSharpenEffect>(),
      std::make_shared<VideoColorToneEffect>(),       std::make_shared<VideoFilmBlurEffect>(),
      std::make_shared<VideoNoFocusEffect>(),         std::make_shared<VideoSoftnessEffect>(),
      std::make_shared<VideoChromaticEffect>(),       std::make_shared<VideoVignetteEffect>(),
      std::make_shared<VideoVintageGlowEffect>(),     std::make_shared<VideoHalationEffect>(),
      std::make_shared<VideoShoulderEffect>(),        std::make_shared<VideoExposurePulseEffect>(),
      std::make_shared<VideoLowResEffectV2>(),        std::make_shared<VideoCompressionEffect>(),
      std::make_shared<VideoOldCamcorderEffect>(),    std::make_shared<VideoNoiseEffect>()};
  e.finishing = {VideoFrameOverlayEffect::make(VideoFrameOverlayEffect::Role::frame),
                 std::make_shared<VideoGrainEffect>(),
                 std::make_shared<VideoRoundedFrameClipEffect>(),
                 std::make_shared<VideoSRCTCEffect>()};
  return e;
}

RenderScaleScope::RenderScaleScope(float scale) : previous_(RenderContext::currentScale()) {
  // The old scale was saved in the initialiser list, before this line overwrites it, so nested
  // scopes unwind correctly on one thread.
  RenderContext::setCurrentScale(scale);
}

RenderScaleScope::~RenderScaleScope() { RenderContext::setCurrentScale(previous_); }

cg::Rect aspectFillRect(const cg::Rect& extent, cg::Size size) {
  const double a = size.width / size.height;
  const double r = extent.size.width / extent.size.height;
  cg::Rect out = extent;
  // A target narrower than the extent keeps the full height: a square in 1920 by 1080 gives 1080
  // by 1080 at x 420. A wider one keeps the full width: a square in 1080 by 1920 sits at y 420.
  // Equal ratios return the extent unchanged.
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
