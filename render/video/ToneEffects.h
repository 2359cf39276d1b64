#pragma once

#include "render/video/VideoEffect.h"

namespace mirvok {

// An effect without state between frames: a function of the frame and the values.
template <ci::Image (*Body)(const ci::Image&, const VideoEffectValues&)>
class VideoStatelessEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t, av::Time,
                  const VideoEffectValues& values) override {
    return Body(image, values);
  }
};

namespace tone {

// The tone and colour effects: one built-in filter each (colour tone three). Each returns the
// frame unchanged at its neutral values and when the filter gives no output.

// Gain 1 + b / 1.5 for brightness b ≥ 0, 1 + b / 4 below; neutral at 0.
ci::Image exposure(const ci::Image& image, const VideoEffectValues& values);
float exposureGain(float brightness);
ci::Image contrast(const ci::Image& image, const VideoEffectValues& values);      // neutral 1
ci::Image saturation(const ci::Image& image, const VideoEffectValues& values);    // neutral 1
ci::Image vibrance(const ci::Image& image, const VideoEffectValues& values);      // neutral 0
// Neutral at highlight 1 and shadow 0.
ci::Image highlightShadow(const ci::Image& image, const VideoEffectValues& values);
ci::Image sharpen(const ci::Image& image, const VideoEffectValues& values);       // neutral 0
// Intensity v and radius 4 v; off for v ≤ 0.
ci::Image vignette(const ci::Image& image, const VideoEffectValues& values);
// The frame's neutral taken as (kelvin, tint), towards the filter's default target; neutral at
// (6500, 0).
ci::Image whiteBalance(const ci::Image& image, const VideoEffectValues& values);
// A tone colour at the intensity (held to 0…1) as opacity, soft-light blended over the frame;
// off for id 0.
ci::Image colorTone(const ci::Image& image, const VideoEffectValues& values);
// The tone colour of an id, sRGB; black for ids other than 1…4.
ci::Color colorToneColor(int id);

}  // namespace tone

using VideoExposureEffect = VideoStatelessEffect<tone::exposure>;
using VideoContrastEffect = VideoStatelessEffect<tone::contrast>;
using VideoSaturationEffect = VideoStatelessEffect<tone::saturation>;
using VideoVibranceEffect = VideoStatelessEffect<tone::vibrance>;
using VideoHighlightShadowEffect = VideoStatelessEffect<tone::highlightShadow>;
using VideoSharpenEffect = VideoStatelessEffect<tone::sharpen>;
using VideoVignetteEffect = VideoStatelessEffect<tone::vignette>;
using VideoWhiteBalanceEffect = VideoStatelessEffect<tone::whiteBalance>;
using VideoColorToneEffect = VideoStatelessEffect<tone::colorTone>;

}  // namespace mirvok
