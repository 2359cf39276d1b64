/*
 * Lays one dust picture over a frame, or none, as decided by hashing the seed. The effect checks
 * the settings, loads the picture list on first use, asks for a placement and passes frame,
 * picture and position to a shared kernel. The time is not used, so equal seeds, settings and
 * frames give equal dust.
 */
#include "render/video/DustParticlesEffect.h"

#include <algorithm>
#include <string>

#include "platform/coreimage/Vector.h"
#include "platform/foundation/Bundle.h"
#include "render/video/VideoKernelHealth.h"

namespace mirvok {
namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// Unsigned arithmetic wraps at 64 bits, which the mixing relies on. Changing a shift or a factor
// moves the dust of every seed.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::vector<ci::Image> load(const std::string& prefix, const std::string& suffix) {
  std::vector<ci::Image> images;
  for (int n = 1; n <= 6; ++n) {
    const auto path = fnd::Bundle::main().path(prefix + std::to_string(n) + suffix, "png", "Frames");
    // A skipped picture shortens the list, and since the index is the hash modulo its length, the
    // same seed may then pick another picture.
    if (!path) continue;
    if (auto image = ci::Image::fromURL(path->string())) images.push_back(*image);
  }
  return images;
}

// The orientations a dust picture is shown in, by three bits of the seed.
constexpr int kOrientations[8] = {1, 2, 3, 4, 8, 5, 6, 7};

}  // namespace

const std::vector<ci::Image>& VideoDustParticlesEffect::lightImages() {
  // Filled on the first call, with initialization that is safe across threads, and kept until the
  // program ends.
  static const std::vector<ci::Image> images = load("dust-light-", "");
  return images;
}

const std::vector<ci::Image>& VideoDustParticlesEffect::darkImages() {
  static const std::vector<ci::Image> images = load("dust-", "-black");
  return images;
}

VideoDustParticlesEffect::Placement VideoDustParticlesEffect::placement(std::uint64_t s, float t) {
  Placement p;
  const double u0 = static_cast<double>((s * kGolden) >> 48) / 65536;
  // The chance grows with the square of the strength: below 0.5 at t = 1 but below 0.125 at t =
  // 0.5. Seeds 1, 2 and 3 give u0 of about 0.618, 0.236 and 0.854, so at full strength only seed 2
  // of these shows dust.
  p.shows = u0 < 0.5 * t * t;
  p.pictureHash = mix(s + 2 * kGolden);
  p.orientation = kOrientations[(p.pictureHash >> 32) & 7];
  const std::uint64_t m2 = mix(s + 3 * kGolden);
  // Two separate 16-bit pieces of one hash give the two offsets, each from 0 to just under 1.
  p.u1 = static_cast<double>(m2 & 0xFFFF) / 65536;
  p.u2 = static_cast<double>((m2 >> 16) & 0xFFFF) / 65536;
  return p;
}

ci::Image VideoDustParticlesEffect::apply(const ci::Image& image, std::uint64_t seed, av::Time,
                                          const VideoEffectValues& v) {
  const auto& kernel = VideoKernelHealth::sharedKernel("dustParticles");
  const cg::Rect e = image.extent();
  const bool on = v.archiveID == 1 || v.archiveID == 2;
  // An empty or infinite frame has no usable side length, so it is turned away before the division
  // below.
  if (e.isEmpty() || e.isInfinite() || !kernel || !on || !(v.archiveIntensity > 0.001f))
    return image;
  const bool dark = v.archiveID == 2;
  const auto& list = dark ? darkImages() : lightImages();
  if (list.empty()) return image;
  const Placement p = placement(seed, std::clamp(v.archiveIntensity, 0.0f, 1.0f));
  if (!p.shows) return image;
  const ci::Image picture = list[p.pictureHash % list.size()]
                                .oriented(p.orientation)
                                .cropped(cg::Rect(0, 0, 2048, 2048))
                                .samplingLinear();
  // Both offsets use the short side: in a 1920 × 1080 frame, u1 = 0.5 moves the position 540
  // pixels from the left edge. The minimum of 1 bounds 1 / side.
  const double side = std::max(std::min(e.width(), e.height()), 1.0);
  const cg::Rect pictureExtent = picture.extent();
  // Input 1 is the dust picture, needed whole whichever part of the frame is drawn; the frame
  // itself is read only at the output rectangle.
  const auto roi = [pictureExtent](int index, const cg::Rect& r) {
    return index == 1 ? pictureExtent : r;
  };
  const auto out = kernel->apply(
      e, roi,
      {image.clampedToExtent(), picture, 1.0f,
       ci::Vector(e.minX() + side * p.u1, e.minY() + side * p.u2), float(1 / side), 2048.0f,
       dark ? 1.0f : 0.0f});
  return out ? out->cropped(e) : image;
}

}  // namespace mirvok
