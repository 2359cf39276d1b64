#pragma once

#include "render/video/ToneEffects.h"

namespace mirvok::blur {

// The blur and glow effects. Radii follow the thread's render scale s, so a preview looks like
// the export; each returns the frame when its amount is not positive or a step gives no output.

// The colour-directed blur at half size, radius round(filmBlur × s × 0.5), over the frame.
ci::Image filmBlur(const ci::Image& image, const VideoEffectValues& values);
// A Gaussian blur of radius round(focus × s) over the frame.
ci::Image noFocus(const ci::Image& image, const VideoEffectValues& values);
// A bloom and its blur (radius round(smearRadius × s)) screened over the frame at the smear
// intensity.
ci::Image vintageGlow(const ci::Image& image, const VideoEffectValues& values);
// The parts brighter than 0.7 in weighted luminance, tinted red-orange, blurred by
// round(spread × s), desaturated to the glow saturation and screened over the frame at the
// halation amount.
ci::Image halation(const ci::Image& image, const VideoEffectValues& values);

// A radius scaled by the render scale, rounded half away from zero, never negative.
double scaledRadius(double radius, float scale);

}  // namespace mirvok::blur

namespace mirvok {
using VideoFilmBlurEffect = VideoStatelessEffect<blur::filmBlur>;
using VideoNoFocusEffect = VideoStatelessEffect<blur::noFocus>;
using VideoVintageGlowEffect = VideoStatelessEffect<blur::vintageGlow>;
using VideoHalationEffect = VideoStatelessEffect<blur::halation>;
}  // namespace mirvok
