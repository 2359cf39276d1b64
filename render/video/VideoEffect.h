#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/av/Time.h"
#include "platform/coreimage/Image.h"

namespace mirvok {

class VideoFilterApplying;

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

  float skinTone = 0;  // hue shift of the red band, in turns
  // Per band red, orange, yellow, green, aqua, blue, purple, magenta: hue shift (hundredths of
  // a turn), saturation and lightness (percent).
  std::array<float, 24> hsl = neutralHSL();

  float filmBlur = 0;
  float focus = 0;
  float smearRadius = 10;
  float smearIntensity = 0;
  float halationSpread = 25;
  float halationAmount = 0;
  // The colour left in the halation glow, the rainbow bands and the archive clip: 0 for the
  // black-and-white looks, else the saturation held to at most 1.
  float glowSaturation = 1;

  float shoulder = 0;
  float exposurePulse = 0;
  float loRes = 0;  // resolution level 0…6
  float chromatic = 0;
  int chromaticID = 1;

  // Overlay rows by category and id, and their strengths.
  int frameID = 0;
  float edgeInset = 1;
  int archiveID = 0;
  float archiveIntensity = 0.5f;
  int distortionID = 0;
  float distortionIntensity = 0.5f;
  int displayID = 0;
  float displayIntensity = 0.5f;

  // The frame's look and its intensity, which the frame overlay grades its pictures with; the
  // pipeline fills them from the holder's look.
  std::shared_ptr<const VideoFilterApplying> overlayLook;
  float overlayLookIntensity = 1;

  static constexpr std::array<float, 24> neutralHSL() {
    std::array<float, 24> v{};
    for (std::size_t i = 0; i < 24; ++i) v[i] = i % 3 == 0 ? 0.0f : 100.0f;
    return v;
  }

  friend bool operator==(const VideoEffectValues&, const VideoEffectValues&) = default;
};

// One per-frame effect. Effects keep their caches between frames behind their own lock; their
// input values come with each call.
class VideoEffect {
 public:
  virtual ~VideoEffect() = default;

  // Still renders (edited thumbnails, lite previews) pass seed 0; the frame time is zero unless
  // an effect says otherwise.
  virtual ci::Image apply(const ci::Image& image, std::uint64_t seed,
                          const VideoEffectValues& values) {
    return apply(image, seed, av::Time(0, 600), values);
  }
  // A composition frame: its seed and composition time.
  virtual ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                          const VideoEffectValues& values) = 0;
  // Makes ahead what full-size frames of `extent` share, so that the first of them does not
  // wait for it; nothing for most effects.
  virtual void prepare(const cg::Rect& /*extent*/, const VideoEffectValues& /*values*/) {}
};

}  // namespace mirvok
