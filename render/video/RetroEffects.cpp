/*
 * Draws the worn-video looks: signal faults, colour fringes, softness, block artefacts, film
 * noise, dropouts and interlace combing. The functions in `retro` keep no state: each checks its
 * row id and strength, derives its sizes from the frame's extent and runs a shared kernel or a
 * filter chain. They take their variation from the seed or the time, and give the frame back when
 * there is nothing to draw. The interlace effect differs in that it holds a rendered copy of the
 * previous frame under a lock, so its result depends on the order in which frames arrive.
 */
#include "render/video/RetroEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Value.h"
#include "platform/graphics/ColorSpace.h"
#include "render/photo/RenderContext.h"
#include "render/video/FrameOverlay.h"
#include "render/video/VideoKernelHealth.h"

namespace mirvok {
namespace {

// Odd, so adding it again and again runs through all 64-bit states before one repeats.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// An empty or infinite extent gives no usable width or height to derive sizes from.
bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

// Strengths held to at most 1; NaN counts as 1.
float upToOne(float v) { return std::isnan(v) ? 1.0f : std::min(v, 1.0f); }

// Tells the renderer which input an output rectangle needs. A negative inset widens it: with d =
// 3, x from 10 to 20 asks for 7 to 23. Too small a margin would leave the kernel's sideways reads
// without pixels at tile borders.
ci::RegionOfInterest widen(double d) {
  return [d](int, const cg::Rect& r) { return r.insetBy(-d, 0); };
}
// The same margin on all four sides, for kernels that need input above and below too.
ci::RegionOfInterest grow(double d) {
  return [d](int, const cg::Rect& r) { return r.insetBy(-d, -d); };
}
cg::Rect sameRect(int, const cg::Rect& r) { return r; }

// The kernel over the frame's extent, cropped to it unless `crop` is false; the frame when the
// kernel gives nothing.
ci::Image run(const std::shared_ptr<ci::Kernel>& kernel, const ci::Image& image,
              const ci::RegionOfInterest& roi, const std::vector<ci::KernelArgument>& args,
              bool crop = true) {
  const auto out = kernel->apply(image.extent(), roi, args);
  if (!out) return image;
  return crop ? out->cropped(image.extent()) : *out;
}

// Halves go away from zero: 2.5 becomes 3.
double roundHalfAway(double v) { return std::round(v); }

// Each step can be undone, so different states give different outputs.
std::uint64_t splitMixOutput(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct SplitMix64 {
  std::uint64_t state;
  // The shift keeps the top 24 bits, which a float holds exactly; scaled by 2^-24 they give 0 up
  // to just below 1, so 1 is not drawn.
  float draw() {
    state += kGolden;
    return static_cast<float>(splitMixOutput(state) >> 40) * 0x1p-24f;
  }
};

// Times without a finite value count as 0, which keeps NaN out of the kernels.
double secondsOf(av::Time time) {
  if (!time.isNumeric()) return 0;
  const double s = time.seconds();
  return std::isfinite(s) ? s : 0;
}

using VideoKernelHealth::sharedKernel;

}  // namespace

namespace retro {

// Uses the low 16 bits: 65535 gives 1 and 65536 starts again at 0.
float seedFraction(std::uint64_t seed) { return static_cast<float>(seed & 0xFFFF) / 65535; }

ci::Image vhsSignal(const ci::Image& image, std::uint64_t seed, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("vhsSignal");
  // Written as !(x > limit) so that a NaN strength also returns the frame; x <= limit would be
  // false for NaN and let it through.
  if (!drawable(image.extent()) || !kernel || v.displayID != 2 || !(v.displayIntensity > 0.001f))
    return image;
  // Clamping repeats the edge pixels outward, so sideways reads beyond the frame find colour and
  // not transparency.
  return run(kernel, image, widen(3),
             {image.clampedToExtent(), upToOne(v.displayIntensity), seedFraction(seed)});
}

ci::Image oldCamcorder(const ci::Image& image, std::uint64_t seed, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("oldCamcorder");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.displayID != 7 || !(v.displayIntensity > 0.001f)) return image;
  const double w = e.width(), h = e.height();
  // A frame 1920 × 1080 gives a fringe of 4.8 and a margin of 10.6; the two rounded sizes below
  // become 1 (from 1.35) and 3 (from 2.7).
  const double fringe = std::max(w / 400, 1.0);
  return run(kernel, image, widen(2 * fringe + 1),
             {image.clampedToExtent(), upToOne(v.displayIntensity), seedFraction(seed),
              float(std::max(roundHalfAway(h / 800), 1.0)),
              float(std::max(roundHalfAway(std::min(w, h) / 400), 1.0)), float(fringe)});
}

ci::Image rainbow(const ci::Image& image, av::Time time, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("rainbowBanding");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.displayID != 8 || !(v.displayIntensity > 0.001f)) return image;
  const double w = e.width(), h = e.height();
  // At a width of 1920 this is about 3.5 pixels and the margin about 15; the floor of 0.5 takes
  // over below roughly 271 pixels. The margin is derived from `shift`, so the two must change
  // together.
  const double shift = std::max(w / 380 * 0.7, 0.5);
  // This look reads the glow saturation as its chroma. NaN is tested first because `std::clamp`
  // would hand it on.
  const float chroma =
      std::isnan(v.glowSaturation) ? 1.0f : std::clamp(v.glowSaturation, 0.0f, 1.0f);
  return run(kernel, image, widen(1 + 4 * shift),
             {image.clampedToExtent(), upToOne(v.displayIntensity), float(secondsOf(time)),
              float(std::max(h / 12, 4.0)), float(std::max(roundHalfAway(h / 36), 2.0)),
              float(shift), float(std::max(w / 3, 1.0)), chroma,
              ci::Vector(e.minX(), e.maxX())});
}

// Blurs a half-size copy more strongly towards the corners, flattens its contrast and colour,
// spreads red and blue apart, then scales up and crops to the frame.
ci::Image softness(const ci::Image& image, const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (v.displayID != 5 || !(v.displayIntensity > 0) || !drawable(e)) return image;
  const double t = std::min(double(v.displayIntensity), 1.0);
  // Blur radii are meant for a short side of 1080 and scale with it.
  double k = std::min(e.width(), e.height()) / 1080;
  ci::Image work = image.applyingFilter("CILanczosScaleTransform",
                                        {{"inputScale", 0.5}, {"inputAspectRatio", 1.0}});
  if (work.isEmpty()) {
    work = image;
  } else {
    // Halved only when the picture was, so that the blur covers the same share of the frame: at
    // 1080 and full strength the radii are 1.5 and 4.5 on the half-size copy.
    k /= 2;
  }
  const cg::Rect r = work.extent();
  const ci::Image c = work.clampedToExtent();
  const ci::Image base = c.applyingFilter("CIGaussianBlur", {{"inputRadius", 3 * t * k}});
  const ci::Image corner = c.applyingFilter("CIGaussianBlur", {{"inputRadius", 9 * t * k}});
  ci::Image out = base;
  const double d = std::hypot(r.width(), r.height());
  std::optional<ci::Image> mask;
  if (const auto gradient = ci::Filter::make("CIRadialGradient")) {
    gradient->setValue(ci::Vector(r.midX(), r.midY()), "inputCenter");
    // The mask is white out to 55 % of the half diagonal and fades to clear at the corners, so the
    // light blur holds the middle and the strong one the corners.
    gradient->setValue(d * 0.5 * 0.55, "inputRadius0");
    gradient->setValue(d * 0.5, "inputRadius1");
    gradient->setValue(ci::Color{1, 1, 1, 1}, "inputColor0");
    gradient->setValue(ci::Color{0, 0, 0, 0}, "inputColor1");
    mask = gradient->outputImage();
  }
  if (mask && !base.isEmpty() && !corner.isEmpty()) {
    const ci::Image blended = base.applyingFilter(
        "CIBlendWithMask",
        {{"inputBackgroundImage", corner}, {"inputMaskImage", mask->cropped(r)}});
    if (!blended.isEmpty()) out = blended;
  }
  if (out.isEmpty()) return image;
  const ci::Image graded = out.applyingFilter("CIColorControls",
                                              {{"inputContrast", 1 - 0.1 * t},
                                               {"inputSaturation", 1 - 0.06 * t},
                                               {"inputBrightness", 0.0}});
  if (!graded.isEmpty()) out = graded;
  const double chroma = 0.004 * t;
  if (chroma > 0) {
    // Clamped because the shrunken blue picture would otherwise leave a gap along the edges.
    const ci::Image src = out.clampedToExtent();
    const double cx = r.midX(), cy = r.midY();
    // Moves the centre to the origin, scales and moves back; a plain scale would also shift the
    // picture. At full strength a point 480 pixels from the centre moves by 1.92.
    auto about = [&](double f) {
      return cg::AffineTransform::translation(-cx, -cy)
          .concatenating(cg::AffineTransform::scale(f, f))
          .concatenating(cg::AffineTransform::translation(cx, cy));
    };
    // Keeps one colour channel and alpha; the comparisons turn into 1 or 0 in the matrix.
    auto channel = [&](const ci::Image& in, int c) {
      const ci::Image m = in.applyingFilter(
          "CIColorMatrix", {{"inputRVector", ci::Vector(c == 0, 0, 0, 0)},
                            {"inputGVector", ci::Vector(0, c == 1, 0, 0)},
                            {"inputBVector", ci::Vector(0, 0, c == 2, 0)},
                            {"inputAVector", ci::Vector(0, 0, 0, 1)},
                            {"inputBiasVector", ci::Vector(0, 0, 0, 0)}});
      return m.isEmpty() ? src : m;
    };
    const ci::Image red = channel(src.transformed(about(1 + chroma)), 0);
    const ci::Image green = channel(src, 1);
    const ci::Image blue = channel(src.transformed(about(1 - chroma)), 2);
    // Each picture is black in the other two channels, so the maximum joins them, and alpha stays
    // at 1 where a sum would exceed it.
    ci::Image rg = red.applyingFilter("CIMaximumCompositing", {{"inputBackgroundImage", green}});
    if (rg.isEmpty()) rg = red;
    const ci::Image rgb = blue.applyingFilter("CIMaximumCompositing", {{"inputBackgroundImage", rg}});
    out = rgb.isEmpty() ? rg : rgb;
  }
  const ci::Image up =
      out.applyingFilter("CILanczosScaleTransform", {{"inputScale", 2.0}, {"inputAspectRatio", 1.0}});
  return (up.isEmpty() ? out : up).cropped(e);
}

ci::Image dvDetails(const ci::Image& image, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("dvDetails");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.displayID != 4 || !(v.displayIntensity > 0)) return image;
  // About 12 pixels at strength 1 and a width of 1920. The strength isn't capped here, but the
  // margin grows from the same radius and keeps pace.
  const double radius = v.displayIntensity * 0.0063 * e.width();
  return run(kernel, image, grow(radius + 2),
             {image.clampedToExtent(), v.displayIntensity, float(radius)});
}

ci::Image compression(const ci::Image& image, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("compressionMacroblock");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.archiveID != 4 || !(v.archiveIntensity > 0.001f)) return image;
  // At a width of 1920 this is 5.05, giving 20.2 and a smear of 10.1; below 190 pixels the floors
  // of 2 and 1 take over.
  const float px = float(e.width()) / 380;
  const float smear = std::max(2 * px, 1.0f);
  return run(kernel, image, grow(smear),
             {image, ci::Vector(e.width(), e.height()), v.archiveIntensity,
              std::max(4 * px, 2.0f), smear},
             false);
}

// The product wraps at 64 bits, which scatters neighbouring seeds; its top 24 bits are then held
// below 16000000, where a float is still exact. Seed 1 gives 10368889, seed 0 gives 0.
float noiseSeed(std::uint64_t seed) {
  return static_cast<float>(((seed * kGolden) >> 40) % 16000000);
}

ci::Image filmNoise(const ci::Image& image, std::uint64_t seed, av::Time time,
                    const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("filmNoise");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.archiveID != 5 || !(v.archiveIntensity > 0.001f)) return image;
  const float t = upToOne(v.archiveIntensity);
  // The amounts start above zero (the first runs from 0.1 to 0.45), so it is the strength check
  // above that turns the look off.
  return run(kernel, image, sameRect,
             {image, 0.1f + 0.35f * t, 0.22f, 0.03f + 0.05f * t, noiseSeed(seed),
              float(secondsOf(time)), float(e.width()) / 380, 0.3f + 0.2f * t});
}

// The slot alone seeds the stream, so a slot repeats its pattern for the same extent and strength.
// The order of draws is part of the result: one draw added or moved changes all that follow.
DropoutPattern dropoutPattern(std::int64_t slot, const cg::Rect& e, float t) {
  DropoutPattern p;
  p.rects.reserve(60);
  p.params.reserve(60);
  SplitMix64 stream{static_cast<std::uint64_t>(slot) + kGolden};
  // Counts hits in 80 trials at a chance of 0.75 · t, on average 30 at t = 0.5 and 60 at t = 1.
  // The count is then capped at the 60 entries that are passed on.
  int n = 0;
  for (int i = 0; i < 80; ++i)
    if (stream.draw() < t * 60 / 80) ++n;
  p.count = std::min(n, 60);
  const float a = 0.6f + 0.8f * t;
  const float px = float(e.width()) / 380;
  for (int j = 0; j < p.count; ++j) {
    // Declared one after the other, so r1 is drawn before r2; as arguments of one call their order
    // would be left open.
    const float r1 = stream.draw(), r2 = stream.draw();
    float widthFactor, heightFactor = 1, tilt = 0, alpha;
    // About half the marks are faint specks 1 to 3 units wide. The rest are streaks: at t = 1,
    // where `a` is 1.4, one in twenty is 28 to 70 units wide and the others 2.8 to 28.
    if (r1 < 0.5f) {
      widthFactor = 1 + 2 * r2;
      alpha = 0.01f + 0.03f * stream.draw();
    } else {
      const float r3 = stream.draw();
      if (r2 < 0.05f) {
        widthFactor = 20 * a + 30 * a * r3;
      } else {
        widthFactor = 2 * a + 18 * a * r3;
        if (stream.draw() < 0.2f) heightFactor = 1 + stream.draw();
      }
      // One streak in ten leans by 1 to 3 degrees to either side, converted to radians: 2 degrees
      // is 0.035.
      if (stream.draw() < 0.1f) {
        const float deg = stream.draw(), sign = stream.draw();
        tilt = (1 + 2 * deg) * (sign < 0.5f ? -1.0f : 1.0f) * 0.01745329f;
      }
      alpha = 0.05f + 0.15f * stream.draw();
    }
    const float w = px * widthFactor, h = std::max(px * heightFactor, 1.0f);
    // The floor at 0 pins a streak wider than the frame to the left edge. At t = 1 the widest
    // takes 70 of the frame's 380 units, so it matters only for larger values.
    const float x = float(e.minX()) + std::max(float(e.width()) - w, 0.0f) * stream.draw();
    const float y = float(e.minY()) + (float(e.height()) - h) * stream.draw();
    // The fourth component is the opacity, not the height; the height travels first in `params`,
    // next to the tilt.
    p.rects.emplace_back(x, y, w, alpha);
    p.params.emplace_back(h, tilt, 0, 0);
  }
  // Pads both lists to 60, since the kernel gets the same number of arguments whatever the count.
  p.rects.resize(60, ci::Vector(0, 0, 0, 0));
  p.params.resize(60, ci::Vector(0, 0, 0, 0));
  return p;
}

ci::Image dvDropout(const ci::Image& image, av::Time time, const VideoEffectValues& v) {
  const auto& kernel = sharedKernel("dvDropout");
  const cg::Rect e = image.extent();
  if (!drawable(e) || !kernel || v.archiveID != 3 || !(v.archiveIntensity > 0.001f)) return image;
  const double seconds = time.seconds();
  // An unusable time returns the frame; counted as 0 it would show the marks of slot 0.
  if (!std::isfinite(seconds) || seconds < 0) return image;
  const auto slot = static_cast<std::int64_t>(std::floor(seconds * 12));
  // Marks show for the first 1/30 s of each 1/12 s slot. At 1.18 s the slot is 14, which began
  // 0.013 s before, so they are drawn; at 1.21 s it is 0.043 s old and they are not.
  if (!(seconds - slot / 12.0 < 1.0 / 30)) return image;
  const DropoutPattern p = dropoutPattern(slot, e, upToOne(v.archiveIntensity));
  if (p.count < 1) return image;
  std::vector<ci::KernelArgument> args{image, ci::Vector(e.width(), e.height()), float(p.count)};
  args.insert(args.end(), p.rects.begin(), p.rects.end());
  args.insert(args.end(), p.params.begin(), p.params.end());
  return run(kernel, image, sameRect, args, false);
}

}  // namespace retro

// None for rows that don't interlace, which `apply` treats as switched off.
std::optional<VideoInterlaceEffect::Orientation> VideoInterlaceEffect::orientation(
    int distortionID) {
  const auto row = FrameOverlay::find(FrameOverlayCategory::distortion, distortionID);
  if (!row) return std::nullopt;
  if (row->kind == FrameOverlayKind::interlace) return Orientation::horizontal;
  if (row->kind == FrameOverlayKind::interlaceVertical) return Orientation::vertical;
  return std::nullopt;
}

// One line per 480th of the side the lines are stacked along, at least 1 pixel: a height of 1080
// gives 2, a width of 1920 gives 4.
double VideoInterlaceEffect::lineSize(const cg::Rect& e, Orientation o) {
  return std::max(std::round((o == Orientation::horizontal ? e.height() : e.width()) / 480), 1.0);
}

ci::Image VideoInterlaceEffect::apply(const ci::Image& image, std::uint64_t, av::Time,
                                      const VideoEffectValues& v) {
  const cg::Rect e = image.extent();
  if (!drawable(e)) return image;
  const auto o = orientation(v.distortionID);
  const auto& kernel = sharedKernel(o == Orientation::vertical ? "interlaceCombVertical"
                                                               : "interlaceComb");
  if (!kernel) return image;
  // Held to the end, so reading the previous frame and replacing it count as one step.
  std::lock_guard lock(mutex_);
  if (!o || !(v.distortionIntensity > 0.001f)) {
    // Forgets the history while off, so switching on again doesn't comb with a stale picture.
    previousImage_.reset();
    previousPixelBuffer_.reset();
    return image;
  }
  // A copy of the frame, so the next frame combs with these pixels and not its own recipe;
  // on whole pixels, the extent's origin rounded to the nearest.
  const double w = std::round(e.width()), h = std::round(e.height());
  const cg::Rect grid(std::round(e.minX()), std::round(e.minY()), w, h);
  if (!(w > 0) || !(h > 0)) return image;
  const auto space = cg::ColorSpace::linearSRGB();
  // Half floats keep linear values outside 0…1 that an 8-bit buffer would cut off.
  auto buffer = cg::PixelBuffer::make(size_t(w), size_t(h), cg::PixelBuffer::Format::RGBAHalf64,
                                      space);
  if (!buffer) return image;
  RenderContext::sharedContext()->render(image, *buffer, grid, space);
  // The buffer's picture starts at the origin, so it is moved back to where the frame lay.
  const ci::Image snapshot =
      ci::Image::fromPixelBuffer(*buffer, space)
          .transformed(cg::AffineTransform::translation(grid.minX(), grid.minY()))
          .cropped(e);
  ci::Image result = snapshot;
  // The first frame, or one whose extent changed, has no matching partner and is shown as its
  // snapshot alone.
  if (previousImage_ && previousImage_->extent() == e) {
    const auto out = kernel->apply(
        e, sameRect,
        {snapshot.clampedToExtent(), previousImage_->clampedToExtent(), float(lineSize(e, *o)),
         std::clamp(v.distortionIntensity, 0.0f, 1.0f)});
    if (out) result = out->cropped(e);
  }
  // Stores the plain snapshot and not the combed result, which would feed old lines into each
  // later frame.
  previousImage_ = snapshot;
  previousPixelBuffer_ = std::move(buffer);
  return result;
}

}  // namespace mirvok
