#pragma once

#include "render/video/ToneEffects.h"

namespace mirvok::hsl {

// Per-band hue, saturation and lightness through the shared HSL kernel, band vectors (hue / 100,
// saturation / 100, lightness / 100); the frame itself when every value is neutral.
ci::Image effect(const ci::Image& image, const VideoEffectValues& values);
// The red band's hue turned by the skin tone (in turns, not divided); off at 0.
ci::Image skinTone(const ci::Image& image, const VideoEffectValues& values);

}  // namespace mirvok::hsl

namespace mirvok {
using VideoHSLEffect = VideoStatelessEffect<hsl::effect>;
using VideoSkinToneEffect = VideoStatelessEffect<hsl::skinTone>;
}  // namespace mirvok
