/*
 * Applies a highlight shoulder, a low-resolution look and a flickering exposure. The first two
 * depend on their arguments alone, while the exposure pulse blends each frame's offsets with those
 * of earlier calls under a mutex, so its result depends on call order. When a kernel is
 * unavailable or gives no output, the image passes through.
 */
#include "render/video/ShoulderEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "render/video/VideoKernelHealth.h"

namespace mirvok {
namespace {

bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

// Tells the kernel that an output area needs just the same area of input; a kernel reading
// neighbouring pixels would need a larger one.
cg::Rect sameRect(int, const cg::Rect& r) { return r; }

float fract(float v) { return v - std::floor(v); }

}  // namespace

namespace shoulder {

ci::Image effect(const ci::Image& image, const VideoEffectValues& v) {
  const auto& kernel = VideoKernelHealth::sharedKernel("shoulderRolloff");
  const cg::Rect e = image.extent();
  // Written as a negated comparison so that NaN also counts as off.
  if (!(v.shoulder > 0) || !kernel || !drawable(e)) return image;
  const auto out = kernel->apply(e, sameRect, {image.clampedToExtent(), v.shoulder});
  return (out ? *out : image).cropped(e);
}

std::optional<double> lowResolutionLength(float amount) {
  // 0.5 rounds up to level 1 (1080), 2.4 gives 720, and anything above 6 is held to 240. The check
  // below also rejects NaN before the cast to an index.
  const float level = std::round(amount);
  if (!(level >= 1)) return std::nullopt;
  static constexpr double kLengths[] = {1080, 720, 576, 480, 360, 240};
  return kLengths[static_cast<int>(std::min(level, 6.0f)) - 1];
}

ci::Image lowResolution(const ci::Image& image, const VideoEffectValues& v) {
  const auto target = lowResolutionLength(v.loRes);
  const cg::Rect e = image.extent();
  if (!target || !drawable(e)) return image;
  const double shortSide = std::min(e.width(), e.height());
  // Only shrinks: a 1080-line frame at level 1 is returned as it is.
  if (!(*target + 0.5 < shortSide)) return image;
  const ci::Image small = image.applyingFilter(
      "CILanczosScaleTransform", {{"inputScale", *target / shortSide}, {"inputAspectRatio", 1.0}});
  if (small.isEmpty()) return image;
  // The small frame's size is rounded to whole pixels: its edges are extended so the scaled-up
  // frame still covers every pixel of the original.
  const double up = shortSide / *target;
  return small.clampedToExtent()
      .samplingLinear()
      .transformed(cg::AffineTransform::scale(up, up))
      .cropped(e);
}

}  // namespace shoulder

VideoExposurePulseEffect::Offsets VideoExposurePulseEffect::rawOffsets(std::uint64_t seed,
                                                                       float s) {
  // Only the low 24 bits of the seed count. Seed 0 makes every h() zero, so both rare jumps fire
  // and top is (-0.05 - 0.1 - 0.2) × s = -0.35 s, the largest size it can reach.
  const float w = static_cast<float>(seed & 0xFFFFFF) * 0.0001f;
  auto h = [w](float k) { return fract(std::sin(w * k) * 43758.547f); };
  float top = (h(3.71f) - 0.5f) * 2 * 0.05f * s;
  if (h(5.13f) < 0.15f * s) top += s * (h(7.19f) - 0.5f) * 2 * 0.1f;
  if (h(11.37f) < 0.03f * s) top += s * (h(13.71f) - 0.5f) * 2 * 0.2f;
  const float bottom = s * (fract(std::sin(w * 17.39f + 100) * 43758.547f) - 0.5f) * 2 * 0.08f;
  return {top, bottom};
}

VideoExposurePulseEffect::Offsets VideoExposurePulseEffect::lastOffsets() const {
  std::lock_guard lock(mutex_);
  return last_;
}

ci::Image VideoExposurePulseEffect::apply(const ci::Image& image, std::uint64_t seed, av::Time,
                                          const VideoEffectValues& v) {
  const auto& kernel = VideoKernelHealth::sharedKernel("exposureFlicker");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel) return image;
  const float s = std::isnan(v.exposurePulse) ? 0.0f : std::clamp(v.exposurePulse, 0.0f, 1.0f);
  Offsets o;
  {
    std::lock_guard lock(mutex_);
    // Switching off clears the history, so the pulse later restarts from zero offsets.
    if (s <= 0.001f) {
      last_ = {};
      lastSeed_.reset();
      return image;
    }
    // Subtracting the smaller seed from the larger avoids unsigned wrap-around. A jump of 601 or
    // more in either direction drops the history; 600 keeps it.
    if (lastSeed_ && (seed > *lastSeed_ ? seed - *lastSeed_ : *lastSeed_ - seed) >= 601)
      last_ = {};
    const Offsets raw = rawOffsets(seed, s);
    // From zero history, seed 0 at s = 1 gives a top of -0.21, and the same seed again gives -0.21
    // - 0.084 = -0.294.
    last_ = {0.6f * raw.top + 0.4f * last_.top, 0.6f * raw.bottom + 0.4f * last_.bottom};
    lastSeed_ = seed;
    // Copied under the lock so that the kernel runs outside it with offsets from this call.
    o = last_;
  }
  const auto out = kernel->apply(e, sameRect,
                                 {image, s, o.top, o.bottom, 0.3f, float(e.minY()),
                                  float(e.height())});
  return out ? *out : image;
}

}  // namespace mirvok
