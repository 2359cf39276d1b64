#pragma once

#include <cstdint>
#include <vector>

#include "render/video/ToneEffects.h"

namespace mirvok {

// One of the bundle's dust pictures over some frames, light (archive choice 1) or dark (2):
// whether a frame gets dust, which picture, its orientation and place follow from the seed.
class VideoDustParticlesEffect final : public VideoEffect {
 public:
  enum class Mode { light, dark };
  using VideoEffect::apply;
  ci::Image apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                  const VideoEffectValues& values) override;

  struct Placement {
    bool shows = false;
    std::uint64_t pictureHash = 0;  // index = hash mod count; orientation from bits 32…34
    int orientation = 1;            // EXIF orientation
    double u1 = 0, u2 = 0;          // offset over the short side
  };
  // Where the dust of a seed goes at strength t (0…1).
  static Placement placement(std::uint64_t seed, float t);

  // The bundle pictures "dust-light-1" … "-6" and "dust-1-black" … "dust-6-black" in Frames,
  // loaded once; missing ones are skipped.
  static const std::vector<ci::Image>& lightImages();
  static const std::vector<ci::Image>& darkImages();
};

}  // namespace mirvok
