#pragma once

#include <array>
#include <mutex>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "render/video/VideoEffect.h"

namespace mirvok {

// Film grain: one large grain picture (the base) per size, colour, frame extent and render
// scale, rotated and moved per frame by the seed, soft-light blended at the grain amount.
class VideoGrainEffect final : public VideoEffect {
 public:
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  // u2, u3, u4 of the seed: SplitMix64 mixing of seed + k × 0x9E3779B97F4A7C15 (k = 2, 3, 4),
  // without the final xor-shift, top 24 bits over 2^24.
  static std::array<float, 3> placementNumbers(std::uint64_t seed);
  // The grain unit of a frame `width` pixels wide at render scale `scale`.
  static double grainUnit(double width, float scale);

  void prepare(const cg::Rect& extent, const VideoEffectValues& values) override;

 private:
  struct CacheKey {
    int size = 0, color = 0;
    cg::Rect extent;
    float renderScale = 1;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
  };
  // The grain picture of `key`, made unless it is the one kept.
  std::optional<ci::Image> base(const CacheKey& key);

  std::mutex mutex_;  // guards the cache; one composition at a time is expected
  std::optional<CacheKey> cacheKey_;
  std::optional<ci::Image> cachedBase_;
};

}  // namespace mirvok
