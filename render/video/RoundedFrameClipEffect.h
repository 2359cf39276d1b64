#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "render/video/VideoEffect.h"

namespace mirvok {

// Generated pictures by key; the most recently used `capacity` are kept.
class PictureCache {
 public:
  explicit PictureCache(std::size_t capacity) : capacity_(capacity) {}
  // The picture of `key`, made by `make` when it is not kept; a picture `make` fails to give
  // is not kept.
  std::optional<ci::Image> get(const std::string& key,
                               const std::function<std::optional<ci::Image>()>& make);

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::list<std::pair<std::string, ci::Image>> entries_;  // most recent first
};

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
  PictureCache pictures_{8};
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
