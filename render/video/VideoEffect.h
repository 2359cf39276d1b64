#pragma once

#include <cstdint>

#include "platform/av/Time.h"
#include "platform/coreimage/Image.h"

namespace mirvok {

// The input values of every per-frame effect, as one plain value: a frame reads one copy of it
// from the holder's snapshot, so no frame mixes old and new values.
struct VideoEffectValues {
  // Grain: opacity, size 0…2, colour 0…2.
  float grainAmount = 0;
  int grainSize = 1;
  int grainColor = 0;

  float brightness = 0;
  float contrast = 1;
  float saturation = 1;
  float vibrance = 0;
  float highlight = 1;
  float shadow = 0;
  float sharpen = 0;
  float vignette = 0;
  float whiteBalance = 6500;  // kelvin
  float tint = 0;
  int colorToneID = 0;
  float colorToneIntensity = 1;

  friend bool operator==(const VideoEffectValues&, const VideoEffectValues&) = default;
};

// One per-frame effect. Effects keep their caches between frames behind their own lock; their
// input values come with each call.
class VideoEffect {
 public:
  virtual ~VideoEffect() = default;

  // Still renders (edited thumbnails, lite previews) pass seed 0.
  ci::Image apply(const ci::Image& image, std::uint64_t seed, const VideoEffectValues& values) {
    return apply(image, seed, av::Time(0, 600), values);
  }
  // A composition frame: its seed and composition time.
  virtual ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                          const VideoEffectValues& values) = 0;
};

}  // namespace mirvok
