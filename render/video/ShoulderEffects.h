#pragma once

#include <mutex>
#include <optional>

#include "render/video/ToneEffects.h"

namespace mirvok {

namespace shoulder {
// A soft roll-off of the highlights ("shoulderRolloff"); off for strength ≤ 0.
ci::Image effect(const ci::Image& image, const VideoEffectValues& values);
// The frame downsampled so that its shorter side is the level's length (1 → 1080, 2 → 720,
// 3 → 576, 4 → 480, 5 → 360, 6 and above → 240) and scaled back up; unchanged when the frame is
// not larger than that.
ci::Image lowResolution(const ci::Image& image, const VideoEffectValues& values);
// The length of a level after rounding half away from zero; none below 1.
std::optional<double> lowResolutionLength(float level);
}  // namespace shoulder

using VideoShoulderEffect = VideoStatelessEffect<shoulder::effect>;
using VideoLowResEffectV2 = VideoStatelessEffect<shoulder::lowResolution>;

// Frame-to-frame brightness pulsing, stronger at the top or bottom of the frame, from the seed;
// the offsets are smoothed over frames and restart after a jump of 601 seed units or more.
class VideoExposurePulseEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  struct Offsets {
    float top = 0, bottom = 0;
  };
  // The unsmoothed offsets of a seed at strength s (0…1).
  static Offsets rawOffsets(std::uint64_t seed, float s);
  // The smoothed offsets the last frame used.
  Offsets lastOffsets() const;

 private:
  mutable std::mutex mutex_;  // guards the smoothing state
  Offsets last_;
  std::optional<std::uint64_t> lastSeed_;
};

}  // namespace mirvok
