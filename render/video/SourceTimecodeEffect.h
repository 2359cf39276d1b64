#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "render/video/VideoEffect.h"

namespace mirvok {

// A running source timecode burned in as a broadcast window dub shows it: a black box with
// white monospaced digits near the bottom centre, "SRC TC: HH:MM:SS:hh" from a random start
// minute of the first hour chosen on the first frame after it is switched on. On for the frames
// row "Broadcast" (id 7); its opacity is the edge inset.
class VideoSRCTCEffect final : public VideoEffect {
 public:
  // A uniformly random minute 0…59 from the system's random source.
  static std::int64_t randomMinute();
  explicit VideoSRCTCEffect(std::function<std::int64_t()> pickMinute = randomMinute)
      : pickMinute_(std::move(pickMinute)) {}

  // A still render shows the time the seed stands for at 600 a second.
  ci::Image apply(const ci::Image& image, std::uint64_t seed,
                  const VideoEffectValues& values) override {
    return apply(image, seed, av::Time(static_cast<std::int64_t>(seed), 600), values);
  }
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  // "SRC TC: %02d:%02d:%02d:%02d" of the start minute plus `seconds`, the last field in
  // hundredths of a second; hours wrap at 100.
  static std::string timecodeText(std::int64_t startMinute, double seconds);
  // The start minute of the current run; none while off.
  std::optional<std::int64_t> startMinute() const;

 private:
  static bool isOn(const VideoEffectValues& values);

  std::function<std::int64_t()> pickMinute_;
  mutable std::mutex mutex_;  // guards the fields below
  bool enabled_ = false;
  std::optional<std::int64_t> startMM_;
  std::optional<ci::Image> cachedOverlay_;
  cg::Rect cachedExtent_ = cg::Rect::null();
  std::optional<std::string> cachedDisplayString_;
};

}  // namespace mirvok
