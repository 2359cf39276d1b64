#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "render/video/VideoEffect.h"

namespace mirvok {

// Rounded-rectangle masks by size and radius, the last eight kept: white inside, black outside,
// W × H pixels from (0, 0).
class RoundedMaskCache {
 public:
  // The mask of max(width, 1) × max(height, 1) with the radius held to 0…half the short side;
  // none when drawing fails.
  std::optional<ci::Image> mask(std::int64_t width, std::int64_t height, std::int64_t radius);
  // "<W>x<H>r<radius>", as the cache keys a mask.
  static std::string key(std::int64_t width, std::int64_t height, std::int64_t radius);

 private:
  std::mutex mutex_;
  std::list<std::pair<std::string, ci::Image>> entries_;  // most recent first
};

// A rounded picture inside a border: the frame inset by round(min(w, h) × 0.05 × e), its
// corners rounded by round(min(inner) × 0.1 × e), e = 0.2 + 0.8 × the edge inset held to 0…1;
// outside it opaque white ("Rounded II") or clear ("Rounded I"). On only for rounded frame rows.
class VideoRoundedFrameClipEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  // The inner rectangle and corner radius of a frame of `extent` at edge inset `inset`; none
  // when the rectangle is 1 pixel or less.
  struct Geometry {
    cg::Rect inner;
    std::int64_t radius = 0;
  };
  static std::optional<Geometry> geometry(const cg::Rect& extent, float inset);

 private:
  RoundedMaskCache masks_;
};

}  // namespace mirvok
