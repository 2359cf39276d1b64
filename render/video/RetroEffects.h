#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <vector>

#include "platform/coreimage/Vector.h"
#include "platform/graphics/PixelBuffer.h"
#include "render/video/ToneEffects.h"

namespace mirvok {

// The analogue and digital retro effects. Each runs one kernel of the library (softness only
// built-in filters) and gives its input unchanged when the frame is empty or infinite, the
// kernel is off, or it is not selected or its strength is not above 0.001 (DV details and
// softness: not above 0). Display choices: 2 VHS signal, 4 DV details, 5 softness, 7 old
// camcorder, 8 rainbow banding; archive choices: 3 DV dropout, 4 compression, 5 film noise;
// the distortion rows of kind interlace and interlaceVertical select the interlace comb.
namespace retro {

// (seed & 0xFFFF) / 65535.
float seedFraction(std::uint64_t seed);

// Reads at most 3 pixels to either side.
ci::Image vhsSignal(const ci::Image& image, std::uint64_t seed, const VideoEffectValues& values);
ci::Image oldCamcorder(const ci::Image& image, std::uint64_t seed,
                       const VideoEffectValues& values);
// Rolling rainbow bands at the frame's time in seconds (0 when not numeric).
ci::Image rainbow(const ci::Image& image, av::Time time, const VideoEffectValues& values);
// A soft consumer lens at half size: blur growing towards the corners, less contrast and
// saturation, and a slight split of the colour channels.
ci::Image softness(const ci::Image& image, const VideoEffectValues& values);

ci::Image dvDetails(const ci::Image& image, const VideoEffectValues& values);
ci::Image compression(const ci::Image& image, const VideoEffectValues& values);
ci::Image filmNoise(const ci::Image& image, std::uint64_t seed, av::Time time,
                    const VideoEffectValues& values);
// Up to 60 rectangular dropouts in the first 1/30 s of each twelfth of a second, drawn from
// the slot alone.
ci::Image dvDropout(const ci::Image& image, av::Time time, const VideoEffectValues& values);

// The dropout pattern of a slot for a frame of `extent` at strength t (0…1): the live count
// and the 60 rect (x, y, w, alpha) and param (h, tilt) vectors.
struct DropoutPattern {
  int count = 0;
  std::vector<ci::Vector> rects, params;
};
DropoutPattern dropoutPattern(std::int64_t slot, const cg::Rect& extent, float t);
// ((seed × 0x9E3779B97F4A7C15) >> 40) mod 16 000 000.
float noiseSeed(std::uint64_t seed);

}  // namespace retro

// Seeded or timed retro effects answer the still render with time zero.
template <ci::Image (*Body)(const ci::Image&, std::uint64_t, const VideoEffectValues&)>
class VideoSeededEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time,
                  const VideoEffectValues& values) override {
    return Body(image, seed, values);
  }
};

template <ci::Image (*Body)(const ci::Image&, av::Time, const VideoEffectValues&)>
class VideoTimedEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t, av::Time time,
                  const VideoEffectValues& values) override {
    return Body(image, time, values);
  }
};

class VideoNoiseEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override {
    return retro::filmNoise(image, seed, time, values);
  }
};

using VideoVHSSignalEffect = VideoSeededEffect<retro::vhsSignal>;
using VideoOldCamcorderEffect = VideoSeededEffect<retro::oldCamcorder>;
using VideoRainbowEffect = VideoTimedEffect<retro::rainbow>;
using VideoSoftnessEffect = VideoStatelessEffect<retro::softness>;
using VideoDVDetailsEffect = VideoStatelessEffect<retro::dvDetails>;
using VideoCompressionEffect = VideoStatelessEffect<retro::compression>;
using VideoDVDropoutEffect = VideoTimedEffect<retro::dvDropout>;

// The interlace comb: every second band of lines of the frame mixed with the previous frame,
// rows for "Interlace I", columns for "Interlace II". The first frame, and a frame of another
// extent, shows the frame alone; running off drops the previous frame.
class VideoInterlaceEffect final : public VideoEffect {
 public:
  enum class Orientation { horizontal, vertical };
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  // The orientation a distortion row selects; none when it selects no comb.
  static std::optional<Orientation> orientation(int distortionID);
  // Lines per band for a frame of `extent`: max(round(length / 480), 1) of its height (rows)
  // or width (columns).
  static double lineSize(const cg::Rect& extent, Orientation orientation);

 private:
  std::mutex mutex_;  // guards the previous frame
  std::optional<ci::Image> previousImage_;
  std::shared_ptr<cg::PixelBuffer> previousPixelBuffer_;
};

}  // namespace mirvok
