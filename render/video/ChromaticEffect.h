#pragma once

#include "render/video/ToneEffects.h"

namespace mirvok::chromatic {

// The three chromatic styles, each one kernel of the library. Each gives the input when the
// blur is not positive or its kernel is off; the result of a kernel is not cropped.

// Fringes growing towards the edges ("chromaticAberration"); reads 2.25 × blur around.
ci::Image transverse(const ci::Image& image, double blur, double falloff = 0.2);
// Chroma smeared along the rows as on tape ("chromaticVHSBleed"); reads blur to either side.
ci::Image vhsBleed(const ci::Image& image, double blur);
// Red and blue pulled apart along the rows ("chromaticRedBlueFringe").
ci::Image redBlueFringe(const ci::Image& image, double blur);

// The effect: style 3 red-blue fringe and 2 VHS bleed at round(chromatic × 0.2 × s), any other
// id the transverse aberration at round(chromatic × s); off for chromatic ≤ 0.
ci::Image effect(const ci::Image& image, const VideoEffectValues& values);

}  // namespace mirvok::chromatic

namespace mirvok {
using VideoChromaticEffect = VideoStatelessEffect<chromatic::effect>;
}  // namespace mirvok
